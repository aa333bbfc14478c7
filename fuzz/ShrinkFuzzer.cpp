// The downscaler and the thumbnail writers with fuzzed sizes and pixels. Both shrink paths
// give the same bytes on whole ratios; every result pixel lies within the source's range;
// each writer's file holds the picture it was given.
#include "fuzz/FuzzCheck.h"
#include "snapshot/BmpWriter.h"
#include "snapshot/GifWriter.h"
#include "snapshot/JpegWriter.h"
#include "snapshot/ManipulateBitmaps.h"
#include "snapshot/ShrinkPaths.h"
#include "tests/support/TempDir.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <gif_lib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <jpeglib.h>

namespace lumivane::fuzz {
namespace {

// Consumes one 32-bit value per pixel, row by row. Once the input runs out, FuzzedDataProvider
// yields 0, so large bitmaps still fill.
Bitmap32 fuzzedBitmap(FuzzedDataProvider& input, int width, int height)
{
    Bitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, input.ConsumeIntegral<std::uint32_t>());
    return bitmap;
}

// Compares a's width entries on each of a's rows, so both bitmaps must have the same size.
bool samePixels(const Bitmap32& a, const Bitmap32& b)
{
    for (int y = 0; y < a.height(); ++y)
        if (!std::equal(a.scanLine(y), a.scanLine(y) + a.width(), b.scanLine(y)))
            return false;
    return true;
}

void checkWholeRatio(FuzzedDataProvider& input)
{
    const int width = input.ConsumeIntegralInRange(1, 16);
    const int height = input.ConsumeIntegralInRange(1, 16);
    // Each source side is a whole multiple of the target side: a target width of 3 with factor 4
    // gives a source width of 12.
    const Bitmap32 source = fuzzedBitmap(input, width * input.ConsumeIntegralInRange(1, 8),
        height * input.ConsumeIntegralInRange(1, 8));
    // The two targets start with different fills, so a pixel that either path leaves unwritten
    // shows up as a mismatch.
    Bitmap32 general(width, height, 0x11111111);
    Bitmap32 whole(width, height, 0x22222222);
    shrink::shrinkGeneral(source, general);
    shrink::shrinkWholeRatio(source, whole);
    require(samePixels(general, whole), "both shrink paths agree on whole ratios");
}

void checkRange(const Bitmap32& source, const Bitmap32& result)
{
    // Checks the three low channels one at a time. Each scaled channel must stay between the
    // smallest and largest value of that channel in the source.
    for (const int shift : {0, 8, 16}) {
        // The bounds start inverted, so the first source pixel sets both.
        unsigned low = 255, high = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const unsigned value = source.pixel(x, y) >> shift & 0xFF;
                low = std::min(low, value);
                high = std::max(high, value);
            }
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x) {
                const std::uint32_t pixel = result.pixel(x, y);
                require(pixel >> 24 == 0, "a scaled pixel has bits 24-31 clear");
                const unsigned value = pixel >> shift & 0xFF;
                require(value >= low && value <= high, "a scaled channel lies within the source's");
            }
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Assembles four bytes from the highest address down; bytes 10 00 00 00 give 16.
std::uint32_t littleEndian(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void checkBmp(const test::TempDir& folder, const Bitmap32& picture)
{
    const std::string path = folder.file("t.bmp");
    writeBmp(path, picture);
    const std::string bytes = readFile(path);
    const auto pixels = static_cast<std::size_t>(picture.width()) * picture.height();
    // 54 bytes of file and info headers come before the pixels. At 4 bytes a pixel no row needs
    // padding, so a 3 by 2 picture makes a 78-byte file.
    require(bytes.size() == 54 + 4 * pixels && bytes.compare(0, 2, "BM") == 0,
        "a BMP file is its headers and 4 bytes a pixel");
    require(littleEndian(bytes, 18) == static_cast<std::uint32_t>(picture.width())
            && littleEndian(bytes, 22) == static_cast<std::uint32_t>(picture.height()),
        "a BMP file has the picture's size");
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Rows are stored bottom-up: with height 3, row y = 0 starts at 54 + 4 * (2 * width).
            const std::size_t at = 54
                + 4 * (static_cast<std::size_t>(picture.height() - 1 - y) * picture.width() + x);
            // Comparing four bytes with the pixel's low 24 bits also requires each pixel's fourth
            // byte in the file to be 0.
            require(littleEndian(bytes, at) == (picture.pixel(x, y) & 0xFFFFFF),
                "a BMP file holds each pixel, bottom row first");
        }
}

void checkGif(const test::TempDir& folder, const Bitmap32& picture)
{
    const std::string path = folder.file("t.gif");
    writeGif(path, picture);
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    // DGifSlurp loads every image, and the writer must have produced exactly one.
    require(gif && DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1, "a GIF file reads back");
    const SavedImage& image = gif->SavedImages[0];
    require(image.ImageDesc.Width == picture.width() && image.ImageDesc.Height == picture.height(),
        "a GIF file has the picture's size");
    const std::vector<std::uint8_t> expected = reduceToWebPalette(picture);
    // Each palette index from reduceToWebPalette is compared with the decoded raster, entry by
    // entry, in order.
    require(std::equal(expected.begin(), expected.end(), image.RasterBits),
        "a GIF file holds each pixel's palette index");
    DGifCloseFile(gif, &error);
}

void checkJpeg(const test::TempDir& folder, const Bitmap32& picture)
{
    const std::string path = folder.file("t.jpg");
    writeJpeg(path, picture);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    require(file != nullptr, "a JPEG file is written");
    jpeg_decompress_struct reader {};
    jpeg_error_mgr errors {};
    reader.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&reader);
    jpeg_stdio_src(&reader, file);
    // Only the header is read; no pixel is compared, since JPEG does not keep exact values.
    require(jpeg_read_header(&reader, TRUE) == JPEG_HEADER_OK, "a JPEG file reads back");
    require(reader.image_width == static_cast<JDIMENSION>(picture.width())
            && reader.image_height == static_cast<JDIMENSION>(picture.height()),
        "a JPEG file has the picture's size");
    // The decompressor is destroyed before its source file is closed.
    jpeg_destroy_decompress(&reader);
    std::fclose(file);
}

} // namespace
} // namespace lumivane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumivane;
    static const test::TempDir folder;
    FuzzedDataProvider input(data, size);
    // The whole-ratio check consumes the start of the input, and the sizes below come from what
    // remains.
    fuzz::checkWholeRatio(input);

    const int width = input.ConsumeIntegralInRange(1, 40);
    const int height = input.ConsumeIntegralInRange(1, 40);
    // The target size is drawn apart from the source size, so the target may be smaller or larger
    // on either side.
    Bitmap32 result(input.ConsumeIntegralInRange(1, 40), input.ConsumeIntegralInRange(1, 40));
    const Bitmap32 source = fuzz::fuzzedBitmap(input, width, height);
    ShrinkBitmap(source, result);
    fuzz::checkRange(source, result);
    // All three writers get the scaled result, so the file checks also see pixels that passed the
    // range check.
    fuzz::checkBmp(folder, result);
    fuzz::checkGif(folder, result);
    fuzz::checkJpeg(folder, result);
    return 0;
}
