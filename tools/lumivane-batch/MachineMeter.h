#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace lumivane::batch {

/// What the machine looks like since the last sample.
struct MachineSample {
    double cpuBusy = 0; ///< share of the usable cores' time in use, by anyone, 0 to 1
    std::int64_t availableBytes = 0; ///< memory that can still be had without swapping
};

/// Seconds on the monotonic clock: the meter's, and the progress line's.
double steadySeconds();

/// Reads the machine as this process may use it: the cores its affinity
/// mask allows, cut to its control group's CPU quota, and the memory left
/// under its group's limit or, without one, the host's. Busy time is the
/// whole group's under a quota, else the allowed cores' from /proc/stat, so
/// processes that come and go (the engine's renderers) are counted while
/// they run and the work of other programs keeps the run from piling on.
class MachineMeter {
public:
    /// `root` holds proc/ and the control group mounts ("/" on a real
    /// machine); `cpus` are the numbers of the cores the affinity mask
    /// allows (empty: all of them); `clock` gives seconds.
    MachineMeter(std::filesystem::path root, std::vector<int> cpus, std::function<double()> clock);
    /// This process on this machine.
    static MachineMeter forThisProcess();

    /// Cores the run can keep busy, at least 1.
    int usableCores() const { return m_usableCores; }
    /// The first sample's CPU share is 0.
    MachineSample sample();

private:
    struct Quota {
        double cores = 0;
        std::filesystem::path usageFolder;
        bool unified = false;
    };
    struct MemoryLimit {
        std::int64_t bytes = 0;
        std::filesystem::path folder;
        bool unified = false;
    };
    struct Ticks {
        std::uint64_t busy = 0;
        std::uint64_t total = 0;
    };

    double busySinceLast();
    std::optional<double> quotaBusy();
    std::optional<Ticks> coreTicks() const;
    std::optional<std::int64_t> hostAvailable() const;

    std::filesystem::path m_root;
    std::vector<int> m_cpus;
    std::function<double()> m_clock;
    std::optional<Quota> m_quota;
    std::optional<MemoryLimit> m_memoryLimit;
    int m_usableCores = 1;
    std::optional<Ticks> m_lastTicks;
    std::optional<double> m_lastUsage;
    double m_lastSeconds = 0;
};

} // namespace lumivane::batch
