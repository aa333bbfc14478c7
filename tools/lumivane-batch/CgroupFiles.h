#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace lumivane::batch {

/// Where this process's control group of one resource lies. Containers and
/// batch schedulers (Slurm, Kubernetes) limit CPU time and memory there,
/// often on a parent group, so the limits are looked for from `folder` up to
/// `top`.
struct CgroupFolder {
    std::filesystem::path folder; ///< the process's own group
    std::filesystem::path top; ///< the hierarchy's mount point
    bool unified = false; ///< cgroup v2
};

/// The group that holds `controller` ("cpu", "cpuacct", "memory"): the v1
/// hierarchy of that controller if one is mounted, else the unified (v2)
/// one. `root` is "/" on a real machine; /proc and the mount points are read
/// below it.
std::optional<CgroupFolder> findCgroup(
    const std::filesystem::path& root, const std::string& controller);

/// The tightest limit from a group up to the top, and the group that sets it:
/// the groups below it share it.
struct CgroupLimit {
    double value = 0;
    std::filesystem::path folder;
};

/// CPU quota in cores (quota over period), if any group sets one.
std::optional<CgroupLimit> cpuQuota(const CgroupFolder& group);
/// Memory limit in bytes, if any group sets one.
std::optional<CgroupLimit> memoryLimit(const CgroupFolder& group);

/// CPU time the processes of a group have used, in seconds.
std::optional<double> cpuUsageSeconds(const std::filesystem::path& folder, bool unified);
/// Memory a group holds that the kernel cannot simply drop: its usage less
/// the page cache not recently used (inactive_file), which is reclaimed
/// before anything is swapped or killed.
std::optional<std::int64_t> memoryInUse(const std::filesystem::path& folder, bool unified);

} // namespace lumivane::batch
