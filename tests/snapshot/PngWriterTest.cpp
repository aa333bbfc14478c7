/*
 * Checks that writePng writes an 8-bit RGB PNG whose pixels decode back exactly, using libpng's
 * simplified read API on the written bytes, and that a failed encode throws an Error whose message
 * starts with "PNG error: " while leaving the existing file as it was.
 */
#include "snapshot/PngWriter.h"

#include "platform/Error.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

#include <png.h>

namespace lumivane {
namespace {

// Every pixel different, odd sizes: a lost channel, row or column shows.
Bitmap32 patterned(int width, int height)
{
    // Red comes from x*7, green from y*11 and blue from x*y+3, each masked to a byte. For example,
    // (2,3) gives 0x0E2109, so a swapped or dropped channel changes the value.
    Bitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                static_cast<std::uint32_t>(
                    ((x * 7) & 255) << 16 | ((y * 11) & 255) << 8 | ((x * y + 3) & 255)));
    return picture;
}

TEST(PngWriter, WritesLossless8BitRgbThatDecodesToTheSamePixels)
{
    const test::TempDir dir;
    const Bitmap32 picture = patterned(37, 23);
    const std::string target = dir.file("t.png");
    writePng(target, picture);

    const std::string bytes = test::readFile(target);
    // The 8-byte signature comes first, then the IHDR chunk's length and type at 8 and 12, width
    // at 16 and height at 20. Bit depth is at 24 and colour type at 25, so 26 bytes are the fewest
    // these checks need.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(bytes[24], 8) << "bit depth";
    EXPECT_EQ(bytes[25], 2) << "colour type RGB";

    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    // Asking for PNG_FORMAT_RGB makes libpng deliver three bytes per pixel with no alpha. A stride
    // of 0 gives packed rows, which matches the (y*37+x)*3 indexing below.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, 37u);
    ASSERT_EQ(image.height, 23u);
    int different = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const unsigned char* p = &rgb[static_cast<std::size_t>((y * 37 + x) * 3)];
            // Each decoded triple is reassembled as 0xRRGGBB to compare with the stored pixel.
            // patterned never sets the top byte.
            different += (static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2])
                != picture.pixel(x, y));
        }
    EXPECT_EQ(different, 0);
}

TEST(PngWriter, EncoderFailureRaisesAndKeepsTheOldFile)
{
    const test::TempDir dir;
    const std::string target = dir.file("t.png");
    test::writeFile(target, "previous thumbnail");
    try {
        // A zero-width bitmap is expected to make the encoder fail.
        writePng(target, Bitmap32(0, 10));
        ADD_FAILURE() << "an empty image was encoded";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("PNG error: ", 0), 0u) << error.what();
    }
    // The earlier contents survive, and the directory holds exactly one entry, so the failed write
    // leaves no other file beside the target.
    EXPECT_EQ(test::readFile(target), "previous thumbnail");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                  std::filesystem::directory_iterator()),
        1);
}

} // namespace
} // namespace lumivane
