#include "snapshot/FenceMarker.h"

#include <cstdlib>

namespace lumivane {

FenceMarker fenceMarkerFor(std::uint64_t navigation)
{
    // Consecutive navigations get colours far apart; the second is the first's
    // complement, so a page is most unlikely to show both on its own.
    const std::uint64_t mixed = (navigation + 1) * 0x9E3779B97F4A7C15ULL;
    const auto first = static_cast<std::uint32_t>(mixed >> 40) & 0xFFFFFFu;
    return {first, first ^ 0xFFFFFFu};
}

bool sameMarkerColour(std::uint32_t shown, std::uint32_t marker)
{
    constexpr int tolerance = 8;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((shown >> shift) & 0xFFu);
        const int b = static_cast<int>((marker >> shift) & 0xFFu);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

} // namespace lumivane
