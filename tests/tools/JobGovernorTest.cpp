#include "tools/lumivane-batch/JobGovernor.h"

#include <gtest/gtest.h>

#include <ctime>

namespace lumivane::batch {
namespace {

constexpr std::int64_t plenty = 8LL * 1024 * 1024 * 1024;

TEST(JobGovernor, StartsAtTwoPagesPerCoreAndAtLeastTwoWithinTheMaximum)
{
    EXPECT_EQ(JobGovernor(0, 8).pages(), 2);
    EXPECT_EQ(JobGovernor(1, 8).pages(), 2);
    EXPECT_EQ(JobGovernor(6, 24).pages(), 12);
    EXPECT_EQ(JobGovernor(64, 8).pages(), 8);
    EXPECT_EQ(JobGovernor(4, 1).pages(), 1);
}

TEST(JobGovernor, AddsAPageOnlyWhileCoresIdleEveryPageHasARowAndMemoryAllows)
{
    const struct {
        const char* what;
        MachineSample sample;
        int inFlight;
        int pages;
    } cases[] = {
        {"idle cores, all pages busy", {0.5, plenty}, 4, 5},
        {"busy cores", {0.95, plenty}, 4, 4},
        {"a page without a row", {0.5, plenty}, 3, 4},
        {"room for no further page",
            {0.5, JobGovernor::reserveBytes + JobGovernor::bytesPerPage - 1}, 4, 4},
        {"memory short", {0.5, JobGovernor::reserveBytes - 1}, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JobGovernor governor(2, 8);
        ASSERT_EQ(governor.pages(), 4);
        EXPECT_EQ(governor.adjust(c.sample, c.inFlight), c.pages);
        EXPECT_EQ(governor.pages(), c.pages);
    }
}

TEST(JobGovernor, GrowsOneStepAtATimeUpToTheMaximumAndShrinksToOne)
{
    JobGovernor governor(2, 5);
    for (int i = 0; i < 10; ++i)
        governor.adjust({0.2, plenty}, governor.pages());
    EXPECT_EQ(governor.pages(), 5);
    for (int i = 0; i < 10; ++i)
        governor.adjust({0.2, 0}, governor.pages());
    EXPECT_EQ(governor.pages(), 1);
}

TEST(MachineMeter, CountsTheCpuTimeOfThisProcessAndTheAvailableMemory)
{
    MachineMeter meter;
    EXPECT_EQ(meter.sample().cpuBusy, 0.0);
    // A tenth of a second of CPU time in this process; the share counts it.
    const auto start = std::clock();
    volatile unsigned sink = 0;
    while (std::clock() - start < CLOCKS_PER_SEC / 10)
        sink = sink + 1;
    const MachineSample sample = meter.sample();
    EXPECT_GT(sample.cpuBusy, 0.0);
    EXPECT_LE(sample.cpuBusy, 1.0);
    EXPECT_GT(sample.availableBytes, 0);
}

} // namespace
} // namespace lumivane::batch
