#pragma once

#include "platform/ChromiumFlags.h"

#include <string>
#include <vector>

namespace lumivane::batch {

/// Sets up Qt and Qt WebEngine for a run without a display before the
/// application object exists: the offscreen platform unless the user chose
/// one, no GPU, the engine's own needs (sandbox as root, paint holding), and a
/// private runtime folder when XDG_RUNTIME_DIR is unset; Qt's own messages
/// only when they are critical. `flags` are the run's own engine switches;
/// `scale` the device pixels per CSS pixel of every page, whatever scale the
/// user's environment asks of Qt. Removes the runtime folder when it goes.
class HeadlessEnvironment {
public:
    HeadlessEnvironment(std::vector<ChromiumFlag> flags, int scale);
    ~HeadlessEnvironment();
    HeadlessEnvironment(const HeadlessEnvironment&) = delete;
    HeadlessEnvironment& operator=(const HeadlessEnvironment&) = delete;

private:
    std::string m_runtimeFolder;
};

} // namespace lumivane::batch
