/*
 * Encodes a page-like picture to WebP at several qualities, decodes each with libwebp and measures
 * how far the decoded pixels stray, then checks that a failing encode raises an Error and leaves
 * the previous file untouched.
 */
#include "snapshot/WebpWriter.h"

#include "platform/Error.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <webp/decode.h>

namespace lumivane {
namespace {

// Flat colour blocks like a page's, with a soft gradient in one of them.
Bitmap32 pageLike()
{
    // The white fill is overwritten everywhere: a band in the top 16 rows, a flat colour in the
    // lower left half, and on the right a gradient whose green (96 to 190) and blue (48 to 189)
    // stay below 256, so neither spills into the next channel.
    Bitmap32 picture(96, 64, 0x00FFFFFF);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            if (y < 16)
                picture.setPixel(x, y, 0x00204080);
            else if (x < 48)
                picture.setPixel(x, y, 0x00E03020);
            else
                picture.setPixel(x, y, static_cast<std::uint32_t>((x * 2) << 8 | y * 3));
        }
    return picture;
}

struct Difference {
    int largest = 0;
    double mean = 0;
};

// Returns the largest and the mean absolute channel difference; a failed decode or a size mismatch
// returns a largest of 255 so the caller's bounds fail too.
Difference compare(const std::string& bytes, const Bitmap32& picture)
{
    int width = 0;
    int height = 0;
    std::uint8_t* rgb = WebPDecodeRGB(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &width, &height);
    EXPECT_TRUE(rgb);
    EXPECT_EQ(width, picture.width());
    EXPECT_EQ(height, picture.height());
    Difference difference;
    if (!rgb || width != picture.width() || height != picture.height()) {
        WebPFree(rgb);
        difference.largest = 255;
        return difference;
    }
    long long total = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                // Channel c = 0, 1, 2 shifts by 16, 8, 0, reading red, green and blue to match the
                // decoder's RGB byte order.
                const int want = static_cast<int>(picture.pixel(x, y) >> (16 - 8 * c) & 255);
                const int got = rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c];
                difference.largest = std::max(difference.largest, std::abs(want - got));
                total += std::abs(want - got);
            }
    WebPFree(rgb);
    difference.mean = static_cast<double>(total) / (width * height * 3);
    return difference;
}

TEST(WebpWriter, DecodesCloseToThePictureAndQualityTradesSizeForFidelity)
{
    const test::TempDir dir;
    const Bitmap32 picture = pageLike();
    struct Written {
        int quality;
        std::string bytes;
        Difference difference;
    };
    std::vector<Written> written;
    for (const int quality : {10, 90, 100}) {
        const std::string target = dir.file("q" + std::to_string(quality) + ".webp");
        writeWebp(target, picture, quality);
        const std::string bytes = test::readFile(target);
        ASSERT_EQ(bytes.substr(0, 4), "RIFF");
        ASSERT_EQ(bytes.substr(8, 4), "WEBP");
        written.push_back({quality, bytes, compare(bytes, picture)});
    }
    // Chroma subsampling blurs the sharp colour edges; elsewhere the pixels stay close.
    EXPECT_LT(written[1].difference.mean, 4.0);
    EXPECT_LT(written[1].difference.largest, 128);
    // Indices 0, 1 and 2 hold qualities 10, 90 and 100: the lowest must give a smaller file, and
    // the highest a mean difference no larger.
    EXPECT_LT(written[0].bytes.size(), written[2].bytes.size());
    EXPECT_LE(written[2].difference.mean, written[0].difference.mean);
}

TEST(WebpWriter, EncoderFailureRaisesAndKeepsTheOldFile)
{
    const test::TempDir dir;
    const std::string target = dir.file("t.webp");
    test::writeFile(target, "previous thumbnail");
    try {
        writeWebp(target, Bitmap32(0, 10), 90);
        ADD_FAILURE() << "an empty image was encoded";
    } catch (const Error& error) {
        // rfind with position 0 only tests whether the message starts with the prefix.
        EXPECT_EQ(std::string(error.what()).rfind("WebP error", 0), 0u) << error.what();
    }
    EXPECT_EQ(test::readFile(target), "previous thumbnail");
}

} // namespace
} // namespace lumivane
