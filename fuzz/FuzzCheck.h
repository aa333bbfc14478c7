#pragma once

#include <cstdio>
#include <cstdlib>

namespace lumivane::fuzz {

/// Stops the run when a promised property does not hold, so libFuzzer keeps the input.
inline void require(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "Property broken: %s\n", property);
    std::abort();
}

} // namespace lumivane::fuzz
