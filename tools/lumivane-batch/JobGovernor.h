#pragma once

#include <cstdint>

namespace lumivane::batch {

/// What the machine looks like over the last second.
struct MachineSample {
    double cpuBusy = 0; ///< share of all cores' time this run's processes used, 0 to 1
    std::int64_t availableBytes = 0; ///< memory that can still be had without swapping
};

/// How many pages the default --jobs keeps in flight. Pages spend most of
/// their time waiting (for the network, for the page to settle, for a
/// frame), so one page per core leaves cores idle: while the cores are not
/// busy, every page has a row and memory allows another page, one more page
/// is added; when memory runs short, a page is taken away. It starts at two
/// pages per core, which never overloaded the cores in the benchmarks, and
/// stays between 1 and `maxPages`.
class JobGovernor {
public:
    /// Busy share below which the cores count as idle.
    static constexpr double idleBelow = 0.85;
    /// Memory a page costs with its renderer, and what is always left free.
    static constexpr std::int64_t bytesPerPage = 200LL * 1024 * 1024;
    static constexpr std::int64_t reserveBytes = 512LL * 1024 * 1024;

    JobGovernor(int cores, int maxPages);

    int pages() const { return m_pages; }
    /// Adjusts pages() by at most one page; `inFlight` pages hold a row now.
    int adjust(const MachineSample& sample, int inFlight);

private:
    int m_pages;
    int m_maxPages;
};

/// Seconds on the monotonic clock: the meter's, and the progress line's.
double steadySeconds();

/// Samples the CPU time of this process and all its descendants (the
/// engine's helper and renderer processes) from /proc, and the memory
/// available from /proc/meminfo; the first sample's CPU share is 0.
class MachineMeter {
public:
    MachineMeter();
    MachineSample sample();

private:
    std::uint64_t m_ticks = 0;
    double m_seconds = 0;
    long m_ticksPerSecond;
    unsigned m_cores;
};

} // namespace lumivane::batch
