/*
 * Measures how busy the usable cores are and how much memory is left, by reading proc files and
 * control group files under a chosen root. The constructor fixes the core count once. It takes
 * that count from the affinity list or from the per-core lines, and lowers it to the CPU quota
 * when the quota is smaller. It also records where the group's CPU usage and memory limit are
 * found. Each sample() compares the CPU counters with those kept from the previous call, and
 * reports the smaller of the host's free memory and the room left under the group's limit.
 */
#include "tools/lumivane-batch/MachineMeter.h"

#include "tools/lumivane-batch/CgroupFiles.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <sched.h>
#include <sstream>
#include <string>

namespace lumivane::batch {

namespace fs = std::filesystem;

namespace {

// Lines "cpuN user nice system idle iowait irq softirq steal ..." of /proc/stat;
// `each` gets N and the line's fields after the name.
template <typename Each> void forEachCoreLine(const fs::path& root, Each each)
{
    std::ifstream in(root / "proc/stat");
    for (std::string line; std::getline(in, line);) {
        // This skips the summary "cpu " line, whose fourth character is a space, so that only
        // per-core lines reach `each`.
        if (line.size() < 4 || line.compare(0, 3, "cpu") != 0
            || !std::isdigit(static_cast<unsigned char>(line[3])))
            continue;
        std::istringstream fields(line.substr(3));
        int core = 0;
        fields >> core;
        each(core, fields);
    }
}

std::vector<int> allowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    // If the call fails the list is empty, and the constructor then counts every core line in
    // /proc/stat.
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &set))
            cores.push_back(core);
    }
    return cores;
}

} // namespace

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

MachineMeter::MachineMeter(fs::path root, std::vector<int> cpus, std::function<double()> clock)
    : m_root(std::move(root))
    , m_cpus(std::move(cpus))
    , m_clock(std::move(clock))
{
    double cores = static_cast<double>(m_cpus.size());
    if (m_cpus.empty())
        forEachCoreLine(m_root, [&cores](int, std::istream&) { ++cores; });
    if (const auto group = findCgroup(m_root, "cpu")) {
        const auto quota = cpuQuota(*group);
        // A quota replaces the core count only when it is smaller, or when no core was counted.
        // For example, 8 cores and a 2.5-core quota give 2.5, which is later rounded up to 3
        // usable cores.
        if (quota && (cores == 0 || quota->value < cores)) {
            cores = quota->value;
            // v1 may keep the CPU time in a hierarchy of its own, at the same path.
            const auto accounting = group->unified ? group : findCgroup(m_root, "cpuacct");
            if (accounting) {
                // The usage folder is the quota folder's path below the CPU hierarchy, rebuilt
                // under the accounting hierarchy's top.
                m_quota = Quota {quota->value,
                    accounting->top / quota->folder.lexically_relative(group->top),
                    accounting->unified};
            }
        }
    }
    m_usableCores = std::max(1, static_cast<int>(std::ceil(cores)));
    if (const auto group = findCgroup(m_root, "memory")) {
        if (const auto limit = memoryLimit(*group))
            m_memoryLimit = MemoryLimit {
                static_cast<std::int64_t>(limit->value), limit->folder, group->unified};
    }
}

MachineMeter MachineMeter::forThisProcess()
{
    return MachineMeter("/", allowedCores(), steadySeconds);
}

MachineSample MachineMeter::sample()
{
    MachineSample sample;
    sample.cpuBusy = busySinceLast();
    const auto host = hostAvailable();
    // Without a MemAvailable line the host counts as unlimited, so only a group limit can bound
    // the figure; usage above that limit gives 0, not a negative amount.
    sample.availableBytes = host.value_or(std::numeric_limits<std::int64_t>::max());
    if (m_memoryLimit) {
        const auto inUse = memoryInUse(m_memoryLimit->folder, m_memoryLimit->unified);
        if (inUse)
            sample.availableBytes = std::min(
                sample.availableBytes, std::max<std::int64_t>(0, m_memoryLimit->bytes - *inUse));
    }
    return sample;
}

double MachineMeter::busySinceLast()
{
    // If the group's usage cannot be read, this falls back to the tick counts of the allowed
    // cores.
    if (m_quota) {
        if (const auto busy = quotaBusy())
            return *busy;
    }
    const auto ticks = coreTicks();
    double busy = 0;
    // The share stays 0 on the first call, when /proc/stat cannot be read, or when the counters
    // went backwards. The new reading is kept in every case, so the next call compares against it.
    if (ticks && m_lastTicks && ticks->total > m_lastTicks->total
        && ticks->busy >= m_lastTicks->busy) {
        busy = static_cast<double>(ticks->busy - m_lastTicks->busy)
            / static_cast<double>(ticks->total - m_lastTicks->total);
    }
    m_lastTicks = ticks;
    return std::min(1.0, busy);
}

std::optional<double> MachineMeter::quotaBusy()
{
    const auto usage = cpuUsageSeconds(m_quota->usageFolder, m_quota->unified);
    if (!usage)
        return std::nullopt;
    const double seconds = m_clock();
    double busy = 0;
    if (m_lastUsage && seconds > m_lastSeconds && *usage >= *m_lastUsage)
        busy = (*usage - *m_lastUsage) / ((seconds - m_lastSeconds) * m_quota->cores);
    m_lastUsage = usage;
    m_lastSeconds = seconds;
    return std::min(1.0, busy);
}

// Busy and total ticks of the allowed cores; iowait counts as idle, as the
// core could run a page meanwhile.
std::optional<MachineMeter::Ticks> MachineMeter::coreTicks() const
{
    std::optional<Ticks> sum;
    forEachCoreLine(m_root, [this, &sum](int core, std::istream& fields) {
        if (!m_cpus.empty() && std::find(m_cpus.begin(), m_cpus.end(), core) == m_cpus.end())
            return;
        std::uint64_t value[8] = {};
        for (auto& field : value)
            fields >> field;
        if (!fields)
            return;
        if (!sum)
            sum = Ticks {};
        std::uint64_t total = 0;
        for (const auto field : value)
            total += field;
        sum->total += total;
        // Fields 3 and 4 are idle and iowait. A line with fewer than eight fields fails the read
        // above and is left out.
        sum->busy += total - value[3] - value[4];
    });
    return sum;
}

std::optional<std::int64_t> MachineMeter::hostAvailable() const
{
    std::ifstream in(m_root / "proc/meminfo");
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 13, "MemAvailable:") != 0)
            continue;
        std::int64_t kib = 0;
        // MemAvailable is given in KiB, so 2048 becomes 2097152 bytes.
        if (std::istringstream(line.substr(13)) >> kib)
            return kib * 1024;
    }
    return std::nullopt;
}

} // namespace lumivane::batch
