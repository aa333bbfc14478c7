/*
 * Checks that a wait given as text on the command line becomes milliseconds, and that a limit
 * replaces only the connect and read timeouts of the default network timing.
 */
#include "online/NetworkTiming.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

using namespace std::chrono_literals;

TEST(NetworkTiming, WaitSecondsFromTheCommandLine)
{
    // Only plain decimals above zero and up to 3600 seconds are accepted. 0.0004 falls below one
    // millisecond and is refused, as are exponents, suffixes, leading blanks, nan and inf.
    const struct {
        const char* text;
        std::optional<std::chrono::milliseconds> wait;
    } cases[] = {
        {"30", 30s},
        {"0.5", 500ms},
        {"3600", 3600s},
        {"0.001", 1ms},
        {"0.0004", std::nullopt},
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"3600.5", std::nullopt},
        {"", std::nullopt},
        {"1e3", std::nullopt},
        {"5s", std::nullopt},
        {" 5", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseWaitSeconds(c.text), c.wait) << c.text;
}

TEST(NetworkTiming, ALimitShortensTheConnectAndReadWaitsOnly)
{
    const NetworkTiming defaults;
    EXPECT_EQ(defaults.connectTimeout, 120s);
    EXPECT_EQ(defaults.readTimeout, 60s);
    const NetworkTiming limited = timingWithLimit(2s);
    EXPECT_EQ(limited.connectTimeout, 2s);
    EXPECT_EQ(limited.readTimeout, 2s);
    // readSlice and readProgress keep their default values under a limit.
    EXPECT_EQ(limited.readSlice, defaults.readSlice);
    EXPECT_EQ(limited.readProgress, defaults.readProgress);
}

} // namespace
} // namespace lumivane
