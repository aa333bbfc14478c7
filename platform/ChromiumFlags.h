#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

/// One switch the program gives the engine: "--name" or "--name=value".
struct ChromiumFlag {
    std::string name; ///< with its dashes, "--proxy-server"
    std::string value; ///< empty for a bare switch
    /// A single-valued switch the user also set keeps the user's value, unless
    /// this one was asked for on our own command line (a proxy, a scheme).
    bool overridesUser = false;
};

/// The user's QTWEBENGINE_CHROMIUM_FLAGS with ours merged in. Chromium keeps
/// only the last of a repeated switch, so the list switches
/// (--enable-features, --disable-features, --blink-settings) become one each
/// holding every item of both sides; for a --blink-settings key set on both,
/// ours wins when it overrides the user. Every other switch of the user is
/// kept as written, in its place.
std::string mergeChromiumFlags(std::string_view userFlags, const std::vector<ChromiumFlag>& ours);

} // namespace lumivane
