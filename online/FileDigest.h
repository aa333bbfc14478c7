#pragma once

#include <string>

namespace lumivane {

/// SHA-256 of a file's contents as 64 lower-case hex digits; empty when it cannot be read.
std::string sha256OfFile(const std::string& path);

} // namespace lumivane
