/*
 * Drives SaveSnapshot through a FakeBrowser whose Document() returns a scripted page of one
 * colour. The tests cover five cases: no document writes nothing, and the page is drawn at page
 * size and shrunk to thumbnail size. An unknown extension writes nothing without throwing. A
 * caller's writeThumbnail takes over the thumbnail write while pageImageFile keeps the full page.
 * Bad sizes or paths throw Error.
 */
#include "snapshot/SaveSnapshot.h"
#include "tests/snapshot/FakeBrowser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lumivane::test {
namespace {

/// A page of one colour that covers `width` x `height` pixels.
class ColourDocument : public WebDocument {
public:
    void Draw(Bitmap32& page) override
    {
        ++draws;
        // The colour fills only the top-left width x height area, clamped to the page bitmap, so a
        // narrower document leaves the rest of the page as it was.
        for (int y = 0; y < std::min(height, page.height()); ++y)
            for (int x = 0; x < std::min(width, page.width()); ++x)
                page.setPixel(x, y, colour);
    }
    // In 0xRRGGBB this is pure red, the form bmpPixel returns.
    std::uint32_t colour = 0x00FF0000;
    int width = 1000;
    int height = 1000;
    int draws = 0;
};

class DocumentBrowser : public FakeBrowser {
public:
    WebDocument* Document() override { return document; }
    WebDocument* document = nullptr;
};

std::uint32_t bmpPixel(const std::string& bytes, int width, int height, int x, int y)
{
    // The 14-byte file header and 40-byte info header come before the pixels. Rows are stored
    // bottom-up at 4 bytes per pixel. For a 4x3 image, (3,2) lies at 54 + (0*4+3)*4 = 66.
    const auto offset = 54 + ((height - 1 - y) * width + x) * 4;
    std::uint32_t value = 0;
    // The bytes are stored blue, green, red, so byte i shifts into bits 8*i.
    for (int i = 0; i < 3; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i]))
            << (8 * i);
    return value;
}

TEST(SaveSnapshot, NoDocumentWritesNothing)
{
    TempDir out;
    DocumentBrowser browser;
    SaveSnapshot(browser, {800, 600, 200, 150}, out.file("a.jpg"));
    EXPECT_FALSE(std::filesystem::exists(out.file("a.jpg")));
}

TEST(SaveSnapshot, ShrinksThePageIntoTheThumbnailOfTheChosenFormat)
{
    TempDir out;
    ColourDocument document;
    // Only the left 400 of the 800 columns are red. In the 4x3 thumbnail, (0,0) is red and the
    // bottom-right corner (3,2) is white.
    document.width = 400; // the right half of the page stays white
    DocumentBrowser browser;
    browser.document = &document;
    SaveSnapshot(browser, {800, 600, 4, 3}, out.file("a.bmp"));
    const auto bytes = readFile(out.file("a.bmp"));
    // This is 14 + 40 header bytes plus 4 bytes for each of the 4x3 pixels, 102 in all.
    ASSERT_EQ(bytes.size(), 14u + 40u + 4u * 3u * 4u);
    EXPECT_EQ(bmpPixel(bytes, 4, 3, 0, 0), 0xFF0000u);
    EXPECT_EQ(bmpPixel(bytes, 4, 3, 3, 2), 0xFFFFFFu);

    // An unknown extension writes no file. This call is outside EXPECT_THROW, so it must not throw
    // either.
    SaveSnapshot(browser, {800, 600, 200, 150}, out.file("a.xyz"));
    EXPECT_FALSE(std::filesystem::exists(out.file("a.xyz")));
}

TEST(SaveSnapshot, TheCallerMayWriteTheThumbnailAndKeepThePageImage)
{
    TempDir out;
    ColourDocument document;
    DocumentBrowser browser;
    browser.document = &document;
    std::string written;
    SnapshotOutput output;
    output.pageImageFile = out.file("page.bmp");
    // The callback gets the target name and the shrunk bitmap, and SaveSnapshot itself then
    // creates no file at that name.
    output.writeThumbnail = [&](const std::string& fileName, const Bitmap32& thumbnail) {
        written = fileName;
        EXPECT_EQ(thumbnail.width(), 4);
        EXPECT_EQ(thumbnail.pixel(0, 0), 0xFF0000u);
    };
    SaveSnapshot(browser, {8, 6, 4, 3}, out.file("a.png"), output);
    EXPECT_EQ(written, out.file("a.png"));
    EXPECT_FALSE(std::filesystem::exists(out.file("a.png")));
    const auto page = readFile(out.file("page.bmp"));
    ASSERT_EQ(page.size(), 14u + 40u + 8u * 6u * 4u);
    // The 1000x1000 document covers the whole 8x6 page, so even its bottom-right pixel is red.
    EXPECT_EQ(bmpPixel(page, 8, 6, 7, 5), 0xFF0000u);
}

TEST(SaveSnapshot, FailuresRaise)
{
    TempDir out;
    ColourDocument document;
    DocumentBrowser browser;
    browser.document = &document;
    // A zero page width, a directory that does not exist and a 100000x100000 page each throw
    // Error, and none of them leaves a.jpg behind.
    EXPECT_THROW(SaveSnapshot(browser, {0, 600, 200, 150}, out.file("a.jpg")), Error);
    EXPECT_THROW(SaveSnapshot(browser, {800, 600, 200, 150}, out.file("missing/a.jpg")), Error);
    EXPECT_THROW(SaveSnapshot(browser, {100000, 100000, 200, 150}, out.file("a.jpg")), Error);
    EXPECT_FALSE(std::filesystem::exists(out.file("a.jpg")));
}

} // namespace
} // namespace lumivane::test
