#pragma once

#include "tools/lumivane-batch/MachineMeter.h"

#include <cstdint>

namespace lumivane::batch {

/// How many pages the default --jobs keeps in flight. Pages spend most of
/// their time waiting (for the network, for the page to settle, for a
/// frame), so one page per core leaves cores idle: while the cores are not
/// busy, every page has a row and memory allows another page, one more page
/// is added; when memory runs short, a page is taken away, at most once per
/// page that ended since, as memory comes back only when a page ends. It
/// starts at two pages per usable core, which never overloaded the cores in
/// the benchmarks, as far as memory allows, and stays between 1 and
/// `maxPages`.
class JobGovernor {
public:
    /// Busy share below which the cores count as idle.
    static constexpr double idleBelow = 0.85;
    /// Memory a page costs with its renderer, and what is always left free.
    static constexpr std::int64_t bytesPerPage = 200LL * 1024 * 1024;
    static constexpr std::int64_t reserveBytes = 512LL * 1024 * 1024;

    JobGovernor(int cores, std::int64_t availableBytes, int maxPages);
    /// Up to four pages per usable core, within --jobs' range.
    static JobGovernor forMachine(int cores, std::int64_t availableBytes);

    int pages() const { return m_pages; }
    int maxPages() const { return m_maxPages; }
    /// Adjusts pages() by at most one page; `inFlight` pages hold a row now.
    int adjust(const MachineSample& sample, int inFlight);
    /// A page ended and gave back its memory.
    void pageEnded() { m_mayShrink = true; }

private:
    int m_pages;
    int m_maxPages;
    bool m_mayShrink = true;
};

} // namespace lumivane::batch
