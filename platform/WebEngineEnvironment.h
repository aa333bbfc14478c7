#pragma once

#include "platform/ChromiumFlags.h"

#include <vector>

namespace lumivane {

/// Qt WebEngine needs its sandbox off when running as root, and Chromium's
/// paint holding shows blank pages for half a second after a load. `flags`
/// are the caller's own needs; all are merged into the user's
/// QTWEBENGINE_CHROMIUM_FLAGS (see mergeChromiumFlags). Call before the
/// QApplication is created.
void prepareWebEngineEnvironment(const std::vector<ChromiumFlag>& flags = {});

} // namespace lumivane
