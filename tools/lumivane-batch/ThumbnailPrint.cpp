/*
 * Reduces a thumbnail to a 64-bit difference hash over a 9x8 grid of mean brightness, plus a blank
 * flag from the standard deviation of each channel. Hash and flag come from separate passes over
 * the pixels. hashText and parseHash convert the hash to and from 16 hex digits.
 */
#include "tools/lumivane-batch/ThumbnailPrint.h"

#include "snapshot/Bitmap32.h"

#include <array>
#include <charconv>
#include <cmath>

namespace lumivane::batch {

namespace {

constexpr int cellsAcross = 9;
constexpr int cellsDown = 8;

double brightness(std::uint32_t pixel)
{
    // Red is read from bits 16 to 23 and blue from the lowest byte, weighted 0.299, 0.587 and
    // 0.114.
    return 0.299 * (pixel >> 16 & 255) + 0.587 * (pixel >> 8 & 255) + 0.114 * (pixel & 255);
}

bool isBlank(const Bitmap32& thumbnail)
{
    std::array<double, 3> sum {};
    std::array<double, 3> squares {};
    for (int y = 0; y < thumbnail.height(); ++y) {
        const std::uint32_t* line = thumbnail.scanLine(y);
        for (int x = 0; x < thumbnail.width(); ++x)
            for (int channel = 0; channel < 3; ++channel) {
                // Channel 0 is the lowest byte, and the top byte never enters the test.
                const double value = line[x] >> (8 * channel) & 255;
                sum[channel] += value;
                squares[channel] += value * value;
            }
    }
    const double count = static_cast<double>(thumbnail.width()) * thumbnail.height();
    for (int channel = 0; channel < 3; ++channel) {
        const double mean = sum[channel] / count;
        // Variance is the mean of squares minus the squared mean, floored at 0 against rounding
        // below zero. A single channel at or above the limit means the thumbnail is not blank.
        if (std::sqrt(std::max(0.0, squares[channel] / count - mean * mean)) >= blankDeviation)
            return false;
    }
    return true;
}

} // namespace

ThumbnailPrint thumbnailPrint(const Bitmap32& thumbnail)
{
    if (thumbnail.empty())
        return {0, true};
    // Each pixel falls in the cell its centre lies in, so every size maps evenly.
    std::array<double, cellsAcross * cellsDown> total {};
    std::array<int, cellsAcross * cellsDown> count {};
    for (int y = 0; y < thumbnail.height(); ++y) {
        // In a 100-pixel-high thumbnail, rows 0 to 12 fall in cell row 0 (12 * 8 / 100 = 0) and
        // row 13 starts cell row 1.
        const int row = y * cellsDown / thumbnail.height();
        const std::uint32_t* line = thumbnail.scanLine(y);
        for (int x = 0; x < thumbnail.width(); ++x) {
            const int cell = row * cellsAcross + x * cellsAcross / thumbnail.width();
            total[cell] += brightness(line[x]);
            ++count[cell];
        }
    }
    // A cell with no pixels counts as 0. This happens when the thumbnail is narrower than 9 or
    // shorter than 8 pixels; a width of 5 leaves columns 2, 4, 6 and 8 empty.
    const auto mean = [&](int cell) { return count[cell] ? total[cell] / count[cell] : 0.0; };
    std::uint64_t hash = 0;
    for (int row = 0; row < cellsDown; ++row)
        for (int column = 0; column + 1 < cellsAcross; ++column) {
            const int cell = row * cellsAcross + column;
            hash = hash << 1 | (mean(cell) > mean(cell + 1) ? 1 : 0);
        }
    return {hash, isBlank(thumbnail)};
}

std::string hashText(std::uint64_t hash)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        text[static_cast<std::size_t>(i)] = digits[hash & 15];
    return text;
}

std::optional<std::uint64_t> parseHash(const std::string& text)
{
    std::uint64_t hash = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, hash, 16);
    // Exactly 16 characters are required, so "ff" is refused even though it parses; upper-case
    // digits are accepted.
    if (text.size() != 16 || error != std::errc() || stop != end)
        return std::nullopt;
    return hash;
}

} // namespace lumivane::batch
