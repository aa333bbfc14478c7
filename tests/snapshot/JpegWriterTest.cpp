/*
 * Encodes small bitmaps with writeJpeg and reads the files back with libjpeg through decode. The
 * checks cover the frame marker, JFIF marker, size, colours and first luminance quantiser. An
 * encoder error and a full disk must each raise an Error and leave the target as it was.
 */
#include "snapshot/JpegWriter.h"

#include "platform/Error.h"
#include "tests/support/SmallFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace lumivane {
namespace {

struct Decoded {
    int width = 0;
    int height = 0;
    int components = 0;
    // progressive starts true, so the baseline check passes only if the header really says
    // otherwise.
    bool progressive = true;
    bool jfif = false;
    int firstLuminanceQuantiser = 0;
    std::vector<unsigned char> rgb;
};

Decoded decode(const std::string& bytes)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    Decoded result;
    result.progressive = info.progressive_mode;
    result.jfif = info.saw_JFIF_marker;
    // Read after the header and before decompression starts; table 0 is the luminance table whose
    // first entry the quality scales.
    result.firstLuminanceQuantiser = info.quant_tbl_ptrs[0]->quantval[0];
    // Asking for RGB output gives three bytes per pixel in every scanline, which sizes rgb below.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    result.width = static_cast<int>(info.output_width);
    result.height = static_cast<int>(info.output_height);
    result.components = info.num_components;
    result.rgb.resize(static_cast<std::size_t>(result.width * result.height * 3));
    while (info.output_scanline < info.output_height) {
        // Rows are read one at a time into their place in rgb: row y starts at byte y * width * 3.
        JSAMPROW row = result.rgb.data() + info.output_scanline * result.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return result;
}

TEST(JpegWriter, WritesBaselineColourJfifAtQuality90)
{
    const test::TempDir dir;
    // Red on the left, blue on the right: a swapped channel order shows.
    Bitmap32 picture(200, 150, 0x000000FF);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 100; ++x)
            picture.setPixel(x, y, 0xFFFF0000);
    writeJpeg(dir.file("t.jpg"), picture);

    const std::string file = test::readFile(dir.file("t.jpg"));
    ASSERT_GT(file.size(), 4u);
    EXPECT_EQ(file.substr(0, 2), "\xFF\xD8");
    // Start of frame 0 is the baseline frame; 1 and 2 would be extended or progressive.
    EXPECT_NE(file.find("\xFF\xC0"), std::string::npos);
    EXPECT_EQ(file.find("\xFF\xC2"), std::string::npos);

    const Decoded decoded = decode(file);
    EXPECT_EQ(decoded.width, 200);
    EXPECT_EQ(decoded.height, 150);
    EXPECT_EQ(decoded.components, 3);
    EXPECT_FALSE(decoded.progressive);
    EXPECT_TRUE(decoded.jfif);
    // Quality 90 scales the standard luminance table, whose first entry is 16, to 20 %.
    EXPECT_EQ(decoded.firstLuminanceQuantiser, 3);
    const auto at = [&](int x, int y, int channel) {
        return static_cast<int>(decoded.rgb[static_cast<std::size_t>((y * 200 + x) * 3 + channel)]);
    };
    EXPECT_NEAR(at(20, 75, 0), 255, 8);
    EXPECT_NEAR(at(20, 75, 2), 0, 8);
    EXPECT_NEAR(at(180, 75, 0), 0, 8);
    EXPECT_NEAR(at(180, 75, 2), 255, 8);
}

TEST(JpegWriter, QualityScalesTheQuantisationTables)
{
    const test::TempDir dir;
    // The standard luminance table starts at 16: quality 50 keeps it, 100 makes it 1, 10 five times
    // it.
    const struct {
        int quality;
        int firstQuantiser;
    } cases[] = {{10, 80}, {50, 16}, {75, 8}, {100, 1}};
    for (const auto& c : cases) {
        const std::string target = dir.file("q" + std::to_string(c.quality) + ".jpg");
        writeJpeg(target, Bitmap32(16, 16), c.quality);
        EXPECT_EQ(decode(test::readFile(target)).firstLuminanceQuantiser, c.firstQuantiser)
            << "quality " << c.quality;
    }
}

TEST(JpegWriter, EncoderFailureRaisesItsNumberAndKeepsTheOldFile)
{
    const test::TempDir dir;
    const std::string target = dir.file("t.jpg");
    test::writeFile(target, "previous thumbnail");
    try {
        // A zero-width bitmap makes libjpeg fail with JERR_EMPTY_IMAGE, whose number the message
        // must carry.
        writeJpeg(target, Bitmap32(0, 150));
        ADD_FAILURE() << "an empty image was encoded";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "JPEG error #" + std::to_string(JERR_EMPTY_IMAGE));
    }
    EXPECT_EQ(test::readFile(target), "previous thumbnail");
    // One entry in the folder means the failed write left no temporary file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                  std::filesystem::directory_iterator()),
        1);
}

TEST(JpegWriter, AFullDiskSaysSoAndLeavesNoFile)
{
    const test::TempDir dir;
    // The folder is limited to 16 KiB; where such a folder cannot be made, the test is skipped
    // with the reason.
    const test::SmallFolder full(dir.path().string(), 16 * 1024);
    if (!full.made())
        GTEST_SKIP() << full.failure();
    // Noise does not compress: its JPEG is far larger than the disk.
    Bitmap32 noise(400, 400);
    std::uint32_t state = 1;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            // A linear congruential step gives the same noise on every run; state >> 8 keeps its
            // top 24 bits as the pixel.
            state = state * 1664525u + 1013904223u;
            noise.setPixel(x, y, state >> 8);
        }
    }
    const std::string target = dir.file("t.jpg");
    try {
        writeJpeg(target, noise);
        ADD_FAILURE() << "written to a full disk";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
            "Cannot create file \"" + target + "\". No space left on device");
    }
    // No partial or temporary file may remain after the write fails.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
} // namespace lumivane
