/*
 * Tests the thumbnail fingerprint: hashes that differ in at most similarBits bits mark look-alike
 * pages, blank detection ignores specks, and hashes print as sixteen hex digits and parse back.
 */
#include "tools/lumivane-batch/ThumbnailPrint.h"

#include "snapshot/Bitmap32.h"

#include <gtest/gtest.h>

#include <bit>

namespace lumivane::batch {
namespace {

// A white thumbnail with a dark block, optionally with a few pixels of noise.
Bitmap32 picture(int blockX, int blockWidth, int noise = 0)
{
    // Rows 30 to 89 of the block are dark; noise pixel i sits at (7i mod 200, 13i mod 150), so i =
    // 3 lands at (21, 39).
    Bitmap32 bitmap(200, 150, 0x00FFFFFF);
    for (int y = 30; y < 90; ++y)
        for (int x = blockX; x < blockX + blockWidth; ++x)
            bitmap.setPixel(x, y, 0x00202020);
    for (int i = 0; i < noise; ++i)
        bitmap.setPixel(7 * i % 200, 13 * i % 150, 0x00000000);
    return bitmap;
}

TEST(ThumbnailPrint, LookAlikesHaveCloseHashesOthersDistantOnes)
{
    const auto base = thumbnailPrint(picture(20, 80)).hash;
    const auto shifted = thumbnailPrint(picture(24, 80, 20)).hash;
    const auto other = thumbnailPrint(picture(120, 60)).hash;
    // Distance is the count of differing bits, the popcount of the XOR.
    EXPECT_LE(std::popcount(base ^ shifted), similarBits);
    EXPECT_GT(std::popcount(base ^ other), similarBits);
    EXPECT_EQ(thumbnailPrint(picture(20, 80)).hash, base) << "the same picture, the same hash";
}

TEST(ThumbnailPrint, BlankIsNearlyOneColourOfAnyColour)
{
    EXPECT_TRUE(thumbnailPrint(Bitmap32(200, 150, 0x00FFFFFF)).blank);
    EXPECT_TRUE(thumbnailPrint(Bitmap32(200, 150, 0x00336699)).blank);
    Bitmap32 speck(200, 150, 0x00FFFFFF);
    speck.setPixel(3, 3, 0);
    EXPECT_TRUE(thumbnailPrint(speck).blank) << "one dark pixel leaves a page blank";
    EXPECT_FALSE(thumbnailPrint(picture(20, 80)).blank);
    EXPECT_FALSE(thumbnailPrint(picture(0, 2)).blank) << "a thin line is drawn content";
}

TEST(ThumbnailPrint, HashTextHasSixteenDigitsAndReadsBack)
{
    EXPECT_EQ(hashText(0), "0000000000000000");
    EXPECT_EQ(hashText(0xFEDCBA9876543210), "fedcba9876543210");
    EXPECT_EQ(parseHash("fedcba9876543210"), 0xFEDCBA9876543210);
    // Rejected: empty, too short, seventeen digits, a non-hex digit and a leading sign.
    for (const char* bad : {"", "123", "fedcba98765432100", "fedcba987654321g", "+edcba9876543210"})
        EXPECT_FALSE(parseHash(bad)) << bad;
}

} // namespace
} // namespace lumivane::batch
