#pragma once

#include <cstdint>
#include <optional>

namespace lumivane {

/// The resident memory of a process in bytes (VmRSS in /proc), or nothing
/// when the process is gone or cannot be read.
std::optional<std::int64_t> residentBytes(std::int64_t pid);

} // namespace lumivane
