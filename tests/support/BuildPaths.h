#pragma once

#include <cstdlib>
#include <string>

namespace lumivane::test {

/// The source tree, as CTest passes it to the tests (LUMIVANE_SOURCE_DIR); empty without it.
inline std::string sourceDir()
{
    const char* value = std::getenv("LUMIVANE_SOURCE_DIR");
    return value ? value : "";
}

/// The folder the programs were built into (LUMIVANE_BIN_DIR); empty without it.
inline std::string binDir()
{
    const char* value = std::getenv("LUMIVANE_BIN_DIR");
    return value ? value : "";
}

} // namespace lumivane::test
