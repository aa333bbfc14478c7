#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace lumivane {

/// How long the HTTP client waits; the defaults are the program's, tools and tests
/// shorten them.
struct NetworkTiming {
    std::chrono::milliseconds connectTimeout {120000};
    std::chrono::milliseconds connectStep {125};
    std::chrono::milliseconds readSlice {250};
    /// Once a request is sent, every read period must bring readProgress bytes or the end
    /// of the reply; otherwise the request fails, so a server that falls silent or sends
    /// a byte now and then cannot hold the caller.
    std::chrono::milliseconds readTimeout {60000};
    std::size_t readProgress = 1024;
};

/// The default timing with both the connect limit and the read period set to limit.
NetworkTiming timingWithLimit(std::chrono::milliseconds limit);

/// A command-line wait in seconds ("30", "0.5"): above zero, at most an hour, whole
/// milliseconds; nullopt for anything else.
std::optional<std::chrono::milliseconds> parseWaitSeconds(std::string_view text);

/// The timing a tool's --timeout=SECONDS asks for: timingWithLimit of parseWaitSeconds(text);
/// nullopt when text is not such a wait (the tool then says timeoutOptionRule).
std::optional<NetworkTiming> timingForTimeoutOption(std::string_view text);
inline constexpr const char* timeoutOptionRule
    = "--timeout takes a number of seconds above 0, at most 3600";

} // namespace lumivane
