#pragma once

#include <algorithm>
#include <vector>

namespace lumivane::bench {

/// The middle of the values (the upper one of an even count): what a bench quotes, since one
/// slow run on a shared machine moves it little.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace lumivane::bench
