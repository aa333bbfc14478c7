#pragma once

#include <cstdint>

namespace lumivane {

/// The two colours (0xRRGGBB) the fence shows in the page's top-left corner,
/// side by side in squares of 2 x 2 CSS pixels. They differ from one
/// navigation to the next, so a frame that shows them is this navigation's
/// document and no earlier one's.
struct FenceMarker {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

FenceMarker fenceMarkerFor(std::uint64_t navigation);

/// Whether a frame's colour is the marker's, within what drawing may change.
bool sameMarkerColour(std::uint32_t shown, std::uint32_t marker);

} // namespace lumivane
