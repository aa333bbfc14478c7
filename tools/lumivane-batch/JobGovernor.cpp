/*
 * Sets how many pages stay in flight: the constructor starts from the core count and the memory
 * free, and adjust() then moves the count by one page per sample, taking a page away at most once
 * between pageEnded() calls.
 */
#include "tools/lumivane-batch/JobGovernor.h"

#include "tools/lumivane-batch/BatchOptions.h"

#include <algorithm>

namespace lumivane::batch {

namespace {

// Pages that fit in the memory left, keeping the reserve free.
std::int64_t pagesThatFit(std::int64_t availableBytes)
{
    // For example, 1 GiB available leaves 512 MiB above the reserve, which is room for two 200 MiB
    // pages.
    return availableBytes <= JobGovernor::reserveBytes
        ? 0
        : (availableBytes - JobGovernor::reserveBytes) / JobGovernor::bytesPerPage;
}

} // namespace

JobGovernor::JobGovernor(int cores, std::int64_t availableBytes, int maxPages)
    : m_maxPages(std::max(1, maxPages))
{
    const std::int64_t wanted = std::max(2, 2 * cores);
    m_pages = static_cast<int>(
        std::clamp<std::int64_t>(std::min(wanted, pagesThatFit(availableBytes)), 1, m_maxPages));
}

JobGovernor JobGovernor::forMachine(int cores, std::int64_t availableBytes)
{
    return JobGovernor(cores, availableBytes, std::min(maxJobs, std::max(4, 4 * cores)));
}

int JobGovernor::adjust(const MachineSample& sample, int inFlight)
{
    if (sample.availableBytes < reserveBytes) {
        // After a page is taken away, no other is taken until pageEnded() reports memory given
        // back, because low memory stays low until some page finishes.
        if (m_pages > 1 && m_mayShrink) {
            --m_pages;
            m_mayShrink = false;
        }
    } else if (sample.cpuBusy < idleBelow && inFlight >= m_pages && m_pages < m_maxPages
        && sample.availableBytes >= reserveBytes + bytesPerPage) {
        ++m_pages;
    }
    return m_pages;
}

} // namespace lumivane::batch
