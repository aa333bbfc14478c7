/*
 * Builds a bitmap's pixel storage only after refusing negative or oversized dimensions, turning
 * each refusal and any allocation failure into an Error that shows the requested size, and unpacks
 * one row into packed 3-byte RGB.
 */
#include "snapshot/Bitmap32.h"

#include "platform/Error.h"

#include <new>
#include <string>

namespace lumivane {

namespace {

// 1 GiB of pixels: far beyond any viewport or thumbnail, and refused before
// any allocation is attempted.
constexpr long long maxPixels = 1LL << 28;

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

Bitmap32::Bitmap32(int width, int height, std::uint32_t fill)
{
    if (width < 0 || height < 0)
        throw Error(
            "Cannot create a bitmap of " + sizeText(width, height) + " pixels: a size is negative");
    // The product is taken in long long so large sides cannot overflow int: 20000 x 20000 gives
    // 400,000,000, above 268,435,456, and is refused.
    if (static_cast<long long>(width) * height > maxPixels)
        throw Error("Cannot create a bitmap of " + sizeText(width, height)
            + " pixels: too large for memory");
    try {
        m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    } catch (const std::bad_alloc&) {
        throw Error(
            "Cannot create a bitmap of " + sizeText(width, height) + " pixels: out of memory");
    }
    m_width = width;
    m_height = height;
}

void Bitmap32::rgbLine(int y, std::uint8_t* rgb) const
{
    const std::uint32_t* line = scanLine(y);
    for (int x = 0; x < m_width; ++x, rgb += 3) {
        // The top byte is dropped: 0x00FF8040 becomes the bytes FF, 80, 40. The caller must pass y
        // below height().
        rgb[0] = static_cast<std::uint8_t>(line[x] >> 16);
        rgb[1] = static_cast<std::uint8_t>(line[x] >> 8);
        rgb[2] = static_cast<std::uint8_t>(line[x]);
    }
}

} // namespace lumivane
