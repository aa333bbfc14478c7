#include "tools/lumivane-batch/JobGovernor.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace lumivane::batch {

JobGovernor::JobGovernor(int cores, int maxPages)
    : m_maxPages(std::max(1, maxPages))
{
    m_pages = std::clamp(cores, 2, m_maxPages);
}

int JobGovernor::adjust(const MachineSample& sample, int inFlight)
{
    if (sample.availableBytes < reserveBytes && m_pages > 1)
        --m_pages;
    else if (sample.cpuBusy < idleBelow && inFlight >= m_pages && m_pages < m_maxPages
        && sample.availableBytes >= reserveBytes + bytesPerPage)
        ++m_pages;
    return m_pages;
}

MachineSample MachineMeter::sample()
{
    MachineSample sample;
    std::ifstream stat("/proc/stat");
    std::string cpu;
    std::uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0,
                  steal = 0;
    if (stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal
        && cpu == "cpu") {
        const std::uint64_t busy = user + nice + system + irq + softirq + steal;
        const std::uint64_t total = busy + idle + iowait;
        if (total > m_total)
            sample.cpuBusy
                = static_cast<double>(busy - m_busy) / static_cast<double>(total - m_total);
        m_busy = busy;
        m_total = total;
    }
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);) {
        if (line.compare(0, 13, "MemAvailable:") != 0)
            continue;
        std::istringstream(line.substr(13)) >> sample.availableBytes;
        sample.availableBytes *= 1024;
        break;
    }
    return sample;
}

} // namespace lumivane::batch
