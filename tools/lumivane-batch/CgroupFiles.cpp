/*
 * Finds this process's control group for a resource and reads its limits and usage from the cgroup
 * files, for both v1 and unified v2 hierarchies. findCgroup matches the mounts in
 * proc/self/mountinfo against the group paths in proc/self/cgroup. Both files are read under a
 * given root, so another tree can stand in for "/". cpuQuota and memoryLimit then walk from that
 * folder up to the mount point through tightest and keep the smallest limit. cpuUsageSeconds and
 * memoryInUse read a single folder. A missing or unparsable file gives no value rather than an
 * error.
 */
#include "tools/lumivane-batch/CgroupFiles.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace lumivane::batch {

namespace fs = std::filesystem;

namespace {

// v1 reports "no limit" as the largest page-aligned 63-bit number.
constexpr std::int64_t unlimitedFrom = std::int64_t {1} << 62;

// Splits at every separator, so "a  b" gives "a", "" and "b"; a trailing separator adds no empty
// last part.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

bool contains(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Returns nullopt when the file cannot be opened or is empty.
std::optional<std::string> firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    return line;
}

// from_chars reads a leading integer and ignores what follows: "200000 100000" gives 200000.
// "max", leading spaces or an overflowing value give nullopt. A sign is accepted, so v1's -1 quota
// parses and is then rejected by quotaCores.
std::optional<std::int64_t> number(const std::string& text)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop == text.data())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> fileNumber(const fs::path& file)
{
    const auto line = firstLine(file);
    return line ? number(*line) : std::nullopt;
}

// A "key value" line of a flat-keyed file such as memory.stat.
std::optional<std::int64_t> keyedNumber(const fs::path& file, const std::string& key)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // The key must be followed by a space, so key "usage" does not match a "usage_usec 5"
        // line. The first matching line wins.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0
            && line[key.size()] == ' ')
            return number(line.substr(key.size() + 1));
    }
    return std::nullopt;
}

struct Mount {
    std::string root; ///< the folder of the hierarchy mounted there
    std::string point;
    std::string type;
    std::vector<std::string> options;
};

// "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory":
// optional fields may come before the " - ".
std::vector<Mount> cgroupMounts(const fs::path& root)
{
    std::vector<Mount> mounts;
    std::ifstream in(root / "proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        // The optional fields vary in number, so the fixed fields after the lone "-" are located
        // by searching for it.
        const auto fields = split(line, ' ');
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        // At least three fields must follow the "-" so that dash[3], the super options, exists;
        // for v1 these list the controller, such as "rw,memory". dash[1] is the filesystem type.
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4)
            continue;
        Mount mount {fields[3], fields[4], dash[1], split(dash[3], ',')};
        if (mount.type == "cgroup" || mount.type == "cgroup2")
            mounts.push_back(std::move(mount));
    }
    return mounts;
}

// The group's path for the controller in /proc/self/cgroup ("4:memory:/a/b";
// "0::/a/b" for the unified hierarchy).
std::optional<std::string> groupPath(const fs::path& root, const std::string& controller)
{
    std::ifstream in(root / "proc/self/cgroup");
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        // An empty controller matches only the unified line, whose controller list is empty.
        // Otherwise the comma list must contain the controller, so "cpu" matches
        // "3:cpu,cpuacct:/a".
        if (controller.empty() ? controllers.empty()
                               : contains(split(controllers, ','), controller))
            return line.substr(second + 1);
    }
    return std::nullopt;
}

// Inside a container the mount may show only the container's own part of the
// hierarchy: the group's path is then relative to the mount's root.
CgroupFolder folderOf(const fs::path& root, const Mount& mount, const std::string& path)
{
    const fs::path top = root / fs::path(mount.point).relative_path();
    std::string inside = path;
    // The prefix must end at a path boundary, so a mount root "/a" covers "/a/b" but not "/ab",
    // and a path outside the root becomes empty. Example: root "/docker/x" and path
    // "/docker/x/job" leave "/job", which gives top/job.
    if (mount.root != "/") {
        const bool below = path.compare(0, mount.root.size(), mount.root) == 0
            && (path.size() == mount.root.size() || path[mount.root.size()] == '/');
        inside = below ? path.substr(mount.root.size()) : std::string();
    }
    const fs::path relative = fs::path(inside).relative_path().lexically_normal();
    // An empty path, or one that climbs above the mount with "..", falls back to the mount point
    // itself.
    const bool within = !relative.empty() && *relative.begin() != "..";
    return {within ? top / relative : top, top, mount.type == "cgroup2"};
}

// Walks from the group up to the top; `read` gives a group's limit, if it sets one.
template <typename Read> std::optional<CgroupLimit> tightest(const CgroupFolder& group, Read read)
{
    std::optional<CgroupLimit> best;
    // Stops at top, or at the filesystem root when the folder is not below top. The strict < keeps
    // the lowest of equally tight groups.
    for (fs::path folder = group.folder;; folder = folder.parent_path()) {
        if (const auto value = read(folder); value && (!best || *value < best->value))
            best = CgroupLimit {*value, folder};
        if (folder == group.top || !folder.has_relative_path())
            break;
    }
    return best;
}

std::optional<double> quotaCores(std::int64_t quota, std::int64_t period)
{
    // Zero or negative values mean no quota, such as v1's -1. A quota of 200000 over a period of
    // 100000 gives 2 cores.
    if (quota <= 0 || period <= 0)
        return std::nullopt;
    return static_cast<double>(quota) / static_cast<double>(period);
}

} // namespace

std::optional<CgroupFolder> findCgroup(const fs::path& root, const std::string& controller)
{
    const auto mounts = cgroupMounts(root);
    // A v1 mount that lists the controller in its options is preferred. Otherwise the unified line
    // "0::" and the cgroup2 mount are used.
    if (const auto path = groupPath(root, controller)) {
        for (const Mount& mount : mounts) {
            if (mount.type == "cgroup" && contains(mount.options, controller))
                return folderOf(root, mount, *path);
        }
    }
    if (const auto path = groupPath(root, "")) {
        for (const Mount& mount : mounts) {
            if (mount.type == "cgroup2")
                return folderOf(root, mount, *path);
        }
    }
    return std::nullopt;
}

std::optional<CgroupLimit> cpuQuota(const CgroupFolder& group)
{
    return tightest(group, [&group](const fs::path& folder) -> std::optional<double> {
        if (!group.unified) {
            const auto quota = fileNumber(folder / "cpu.cfs_quota_us");
            const auto period = fileNumber(folder / "cpu.cfs_period_us");
            return quota && period ? quotaCores(*quota, *period) : std::nullopt;
        }
        // "max 100000" when unlimited, else "200000 100000".
        const auto line = firstLine(folder / "cpu.max");
        if (!line)
            return std::nullopt;
        const auto fields = split(*line, ' ');
        const auto quota = number(fields.front());
        const auto period = fields.size() > 1 ? number(fields[1]) : std::nullopt;
        return quota && period ? quotaCores(*quota, *period) : std::nullopt;
    });
}

std::optional<CgroupLimit> memoryLimit(const CgroupFolder& group)
{
    const char* file = group.unified ? "memory.max" : "memory.limit_in_bytes";
    return tightest(group, [file](const fs::path& folder) -> std::optional<double> {
        const auto bytes = fileNumber(folder / file);
        // v2 writes "max" when unlimited, which does not parse. v1 writes a number at or above
        // unlimitedFrom, which is dropped here; zero or below is dropped too.
        if (!bytes || *bytes <= 0 || *bytes >= unlimitedFrom)
            return std::nullopt;
        return static_cast<double>(*bytes);
    });
}

std::optional<double> cpuUsageSeconds(const fs::path& folder, bool unified)
{
    if (unified) {
        // v2 counts microseconds in cpu.stat and v1 nanoseconds in cpuacct.usage, so usage_usec
        // 2500000 gives 2.5 seconds.
        const auto micros = keyedNumber(folder / "cpu.stat", "usage_usec");
        return micros ? std::optional<double>(static_cast<double>(*micros) / 1e6) : std::nullopt;
    }
    const auto nanos = fileNumber(folder / "cpuacct.usage");
    return nanos ? std::optional<double>(static_cast<double>(*nanos) / 1e9) : std::nullopt;
}

std::optional<std::int64_t> memoryInUse(const fs::path& folder, bool unified)
{
    const auto usage = fileNumber(folder / (unified ? "memory.current" : "memory.usage_in_bytes"));
    if (!usage)
        return std::nullopt;
    const fs::path stat = folder / "memory.stat";
    // v1 counts the groups below in the "total_" lines.
    auto cache = unified ? keyedNumber(stat, "inactive_file") : std::nullopt;
    if (!unified) {
        // The total_ line is tried first, and the group's own inactive_file only when it is
        // absent.
        cache = keyedNumber(stat, "total_inactive_file");
        if (!cache)
            cache = keyedNumber(stat, "inactive_file");
    }
    // A missing cache count subtracts nothing, and a result below zero becomes 0. For example,
    // 1000 MB in use with 300 MB inactive gives 700 MB.
    return std::max<std::int64_t>(0, *usage - cache.value_or(0));
}

} // namespace lumivane::batch
