#pragma once

#include "platform/ChromiumFlags.h"

#include <vector>

namespace lumivane {

/// Qt WebEngine needs its sandbox off when running as root, Chromium's
/// paint holding shows blank pages for half a second after a load, and its
/// text must be drawn alike on screens of any scale. `flags`
/// are the caller's own needs; all are merged into the user's
/// QTWEBENGINE_CHROMIUM_FLAGS (see mergeChromiumFlags). Call before the
/// QApplication is created.
void prepareWebEngineEnvironment(const std::vector<ChromiumFlag>& flags = {});

} // namespace lumivane
