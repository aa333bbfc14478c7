/*
 * Compares the two shrinking routines: where the sizes divide exactly, the whole-ratio routine
 * must give the same bytes as the general one, on fixed sizes, random sizes and pictures, and on a
 * block whose channel sums pass 32 bits. hasWholeRatio decides which sizes qualify and is asserted
 * before the whole-ratio routine runs.
 */
#include "snapshot/ShrinkPaths.h"
#include "snapshot/ManipulateBitmaps.h"

#include "tests/snapshot/BitmapTestHelpers.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

using test::pixelsOf;
using test::randomBitmap;

void expectSameBytes(const Bitmap32& source, int width, int height)
{
    // The two destinations start with different fills, so a pixel that either routine leaves
    // unwritten shows up as a mismatch.
    Bitmap32 general(width, height, 0x11111111);
    Bitmap32 fast(width, height, 0x22222222);
    ASSERT_TRUE(shrink::hasWholeRatio(source, general));
    shrink::shrinkGeneral(source, general);
    shrink::shrinkWholeRatio(source, fast);
    ASSERT_EQ(pixelsOf(fast), pixelsOf(general))
        << source.width() << " x " << source.height() << " to " << width << " x " << height;
}

TEST(ShrinkPaths, WholeRatioPathMatchesTheGeneralPathOnTheDefaultSizes)
{
    std::mt19937 random(1);
    // Ratios of 4, 8 and 1 on both sides; each size is tried with all 256 channel levels and with
    // only two.
    const struct {
        int sourceWidth, sourceHeight, width, height;
    } sizes[] = {{800, 600, 200, 150}, {1280, 1024, 160, 128}, {800, 600, 800, 600}};
    for (const auto& size : sizes)
        for (const unsigned levels : {256u, 2u})
            expectSameBytes(randomBitmap(size.sourceWidth, size.sourceHeight, random, levels),
                size.width, size.height);
}

// Few channel levels make means that fall exactly on .5 common, where the
// rounding of the two paths would part first.
TEST(ShrinkPaths, WholeRatioPathMatchesTheGeneralPathOnRandomSizesAndPictures)
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> ratio(1, 9);
    std::uniform_int_distribution<int> size(1, 24);
    std::uniform_int_distribution<int> levelChoice(0, 3);
    const unsigned levels[] = {256, 2, 3, 4};
    // Sources come out at 1 to 216 pixels a side, from sizes of 1 to 24 times ratios of 1 to 9.
    for (int round = 0; round < 400; ++round) {
        const int width = size(random);
        const int height = size(random);
        const int ratioX = ratio(random);
        const int ratioY = ratio(random);
        expectSameBytes(
            randomBitmap(width * ratioX, height * ratioY, random, levels[levelChoice(random)]),
            width, height);
    }
}

// 255 x 16,843,010 rows passes 2^32. One column keeps the source at 64 MiB.
TEST(ShrinkPaths, WholeRatioSumsABlockTallerThan32BitsHold)
{
    const int height = 16'843'010;
    const Bitmap32 source(1, height, 0x000180FF);
    Bitmap32 destination(1, 1, 0);
    ASSERT_TRUE(shrink::hasWholeRatio(source, destination));
    ShrinkBitmap(source, destination);
    // Every source pixel is the same, so the block's mean, and thus the result, must equal that
    // pixel however large the sum grew.
    EXPECT_EQ(destination.pixel(0, 0), 0x000180FFu);
}

TEST(ShrinkPaths, WholeRatioNeedsBothSidesToDivide)
{
    const Bitmap32 source(800, 600);
    // 600 x 450 and 300 x 150 leave a remainder against 800, 149 does not divide 600, and 1600 x
    // 1200 is an enlargement, so none of those qualify.
    const struct {
        int width, height;
        bool whole;
    } cases[] = {{200, 150, true}, {800, 600, true}, {1, 1, true}, {600, 450, false},
        {200, 149, false}, {300, 150, false}, {1600, 1200, false}};
    for (const auto& c : cases)
        EXPECT_EQ(shrink::hasWholeRatio(source, Bitmap32(c.width, c.height)), c.whole)
            << c.width << " x " << c.height;
}

} // namespace
} // namespace lumivane
