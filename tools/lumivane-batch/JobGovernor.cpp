#include "tools/lumivane-batch/JobGovernor.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace lumivane::batch {

JobGovernor::JobGovernor(int cores, int maxPages)
    : m_maxPages(std::max(1, maxPages))
{
    m_pages = std::clamp(2 * cores, 2, m_maxPages);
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

namespace {

struct ProcessTimes {
    int parent = 0;
    std::uint64_t ticks = 0;
};

// User and system time of this process and every descendant still running.
std::uint64_t treeTicks()
{
    std::map<int, ProcessTimes> processes;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(it->path() / "stat");
        std::string text;
        std::getline(stat, text);
        // The command name in parentheses may hold blanks: fields follow its last ')'.
        const auto close = text.rfind(')');
        if (close == std::string::npos || close + 2 > text.size())
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string skip;
        ProcessTimes times;
        std::uint64_t user = 0, system = 0;
        fields >> skip >> times.parent;
        for (int i = 0; i < 9; ++i)
            fields >> skip;
        if (!(fields >> user >> system))
            continue;
        times.ticks = user + system;
        processes[std::stoi(name)] = times;
    }
    std::set<int> tree {getpid()};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, times] : processes) {
            if (tree.count(times.parent) && tree.insert(pid).second)
                grew = true;
        }
    }
    std::uint64_t ticks = 0;
    for (const int pid : tree) {
        const auto found = processes.find(pid);
        if (found != processes.end())
            ticks += found->second.ticks;
    }
    return ticks;
}

} // namespace

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

MachineMeter::MachineMeter()
    : m_ticksPerSecond(std::max(1L, sysconf(_SC_CLK_TCK)))
    , m_cores(std::max(1u, std::thread::hardware_concurrency()))
{
}

MachineSample MachineMeter::sample()
{
    MachineSample sample;
    const std::uint64_t ticks = treeTicks();
    const double seconds = steadySeconds();
    if (m_seconds > 0 && seconds > m_seconds && ticks >= m_ticks) {
        const double used
            = static_cast<double>(ticks - m_ticks) / static_cast<double>(m_ticksPerSecond);
        sample.cpuBusy = std::min(1.0, used / ((seconds - m_seconds) * m_cores));
    }
    m_ticks = ticks;
    m_seconds = seconds;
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
