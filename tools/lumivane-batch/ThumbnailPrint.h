#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumivane {
class Bitmap32;
}

namespace lumivane::batch {

/// A thumbnail is blank when the standard deviation of each of its colour
/// channels over all its pixels is below this (0 to 255 scale).
/// bench/check_thumbs.py reads this line: keep its form.
inline constexpr double blankDeviation = 2.0;

/// Thumbnails whose hashes differ in at most this many bits look alike.
inline constexpr int similarBits = 10;

/// What a thumbnail looks like, in a form reports can carry.
struct ThumbnailPrint {
    /// A difference hash: the thumbnail's brightness averaged down to 9x8 cells, one bit
    /// per pair of neighbours in a row (set when the left one is brighter), rows top to
    /// bottom, the first bit the highest.
    std::uint64_t hash = 0;
    bool blank = false; ///< nearly one colour (see blankDeviation)
};

ThumbnailPrint thumbnailPrint(const Bitmap32& thumbnail);

/// The hash as 16 lower-case hexadecimal digits (JSON numbers cannot hold 64 bits).
std::string hashText(std::uint64_t hash);
/// The hash of 16 hexadecimal digits; nothing for any other text.
std::optional<std::uint64_t> parseHash(const std::string& text);

} // namespace lumivane::batch
