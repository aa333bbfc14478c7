/*
 * Reads a process's resident memory from the VmRSS line of its /proc status file and turns the
 * kibibyte count into bytes, e.g. "VmRSS: 2048 kB" gives 2097152.
 */
#include "snapshot/ProcessMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace lumivane {

std::optional<std::int64_t> residentBytes(std::int64_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    // When the process is gone the stream fails to open, so the loop never runs and nothing is
    // returned.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") != 0)
            continue;
        std::istringstream fields(line.substr(6));
        std::int64_t kib = 0;
        if (fields >> kib)
            return kib * 1024;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace lumivane
