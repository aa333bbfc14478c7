/*
 * Turns a command-line number of seconds into a NetworkTiming whose connect limit and read period
 * both equal that wait. The poll steps and the progress threshold keep their defaults.
 */
#include "online/NetworkTiming.h"

#include <charconv>
#include <cmath>

namespace lumivane {

NetworkTiming timingWithLimit(std::chrono::milliseconds limit)
{
    NetworkTiming timing;
    timing.connectTimeout = limit;
    timing.readTimeout = limit;
    return timing;
}

std::optional<std::chrono::milliseconds> parseWaitSeconds(std::string_view text)
{
    double seconds = 0;
    const auto* end = text.data() + text.size();
    // With the fixed format, forms such as "1e3" or "inf" fail to parse. The parse must also reach
    // the end, so "30s" or a leading blank is refused.
    const auto result = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
    if (text.empty() || result.ec != std::errc {} || result.ptr != end || !(seconds > 0)
        || seconds > 3600)
        return std::nullopt;
    // Rounds to the nearest millisecond: "0.5" gives 500 ms, and "0.0001" rounds to 0 and is
    // refused below.
    const auto milliseconds = std::llround(seconds * 1000);
    if (milliseconds < 1)
        return std::nullopt;
    return std::chrono::milliseconds(milliseconds);
}

std::optional<NetworkTiming> timingForTimeoutOption(std::string_view text)
{
    const auto limit = parseWaitSeconds(text);
    if (!limit)
        return std::nullopt;
    return timingWithLimit(*limit);
}

} // namespace lumivane
