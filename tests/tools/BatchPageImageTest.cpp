// lumivane-batch's page image: drawn at a scale, and as tall as the whole document.
#include "tests/snapshot/LoopbackServer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/BmpFile.h"
#include "tests/tools/ProgramOutput.h"
#include "tests/tools/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace lumivane::test {
namespace {

// Black lines half a CSS pixel wide, one a CSS pixel apart: whole device pixels only at scale 2.
std::string halfPixelLines()
{
    std::string path;
    // Each stroke is centred at x + 0.25 and is 0.5 wide, so it covers x to x + 0.5: one whole
    // device pixel at scale 2, and half a pixel blended to grey at scale 1.
    for (int x = 0; x < 200; ++x)
        path += "M" + std::to_string(x) + ".25 0v150";
    return "<svg width=200 height=150 style='display:block'><path d='" + path
        + "' stroke='#000' stroke-width='0.5'/></svg>";
}

const std::map<std::string, std::string>& pages()
{
    // A function-local static, so the map is built once; C++ makes that first build thread-safe
    // for the server's handler.
    static const std::map<std::string, std::string> bodies {
        {"/lines", halfPixelLines()},
        // 5,000 pixels: red, with a blue foot.
        {"/tall",
            "<div style='height:4000px;background:#ff0000'></div>"
            "<div style='height:1000px;background:#0000ff'></div>"},
        // Grows by a green block once its foot is in view, as endless pages do.
        {"/grows",
            "<div style='height:2000px;background:#ff0000'></div><div id=foot "
            "style='height:1px'></div><script>new IntersectionObserver(function (e, o) {"
            "if (!e[0].isIntersecting) return; o.disconnect(); var more = "
            "document.createElement('div'); more.style.cssText = 'height:1000px;"
            "background:#00ff00'; document.body.appendChild(more); })"
            ".observe(document.getElementById('foot'));</script>"},
    };
    return bodies;
}

class PageImageSite : public LoopbackServer {
public:
    PageImageSite()
    {
        // One route takes every path: unknown paths get 404, and known bodies are wrapped in a
        // page with zero margins so content starts at the top-left pixel.
        server().Get(".*", [](const httplib::Request& request, httplib::Response& response) {
            const auto page = pages().find(request.path);
            if (page == pages().end()) {
                response.status = 404;
                return;
            }
            response.set_content("<!DOCTYPE html><html><head><style>html,body{margin:0}"
                                 "</style></head><body>"
                    + page->second + "</body></html>",
                "text/html");
        });
        // Starts serving only after the route is in place.
        start();
    }
};

class BatchPageImageTest : public ::testing::Test {
protected:
    /// The thumbnail of `path` captured with `options`.
    Bitmap32 capture(const std::string& path, std::vector<std::string> options)
    {
        // The list holds one URL, so a good report has a header row and one data row.
        writeFile(m_dir.file("list.txt"), m_site.url(path) + "\n");
        const std::string report = m_dir.file("report.csv");
        // BMP is written so pixels read back exactly; --no-skip makes each call capture again over
        // the file left by the one before.
        std::vector<std::string> args {"--folder", m_dir.file("out"), "--format", "bmp", "--jobs",
            "1", "--quiet", "--no-skip", "--report", report};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(m_dir.file("list.txt"));
        const ProgramResult result = runBatch(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const auto rows = readReport(report);
        // Without exactly one data row there is no thumbnail to read, and the empty bitmap makes
        // the size checks that follow fail.
        if (rows.size() != 2)
            return {};
        // Columns 3, 4 and 6 of a report row are status, file and error.
        EXPECT_EQ(rows[1][3], "Success") << rows[1][6];
        return readBmp32(rows[1][4]);
    }

    PageImageSite m_site;
    TempDir m_dir;
};

// The largest step between neighbouring pixels of a row, in the green channel.
int largestStep(const Bitmap32& bitmap, int y)
{
    int largest = 0;
    for (int x = 1; x < bitmap.width(); ++x) {
        // The green channel is bits 8 to 15 of the packed pixel.
        const int left = (bitmap.pixel(x - 1, y) >> 8) & 0xFF;
        const int right = (bitmap.pixel(x, y) >> 8) & 0xFF;
        largest = std::max(largest, std::abs(left - right));
    }
    return largest;
}

TEST_F(BatchPageImageTest, AtScaleTwoTheLinesAScaleOneCaptureBlursAreSharp)
{
    // A thumbnail of twice the browser's size: one device pixel of scale 2 each.
    const std::vector<std::string> sizes {
        "--browser", "200x150", "--thumb", "400x300", "--no-keep-aspect"};
    std::vector<std::string> options = sizes;
    const Bitmap32 blurred = capture("/lines", options);
    options.insert(options.end(), {"--scale", "2"});
    const Bitmap32 sharp = capture("/lines", options);
    ASSERT_EQ(blurred.width(), 400);
    ASSERT_EQ(sharp.width(), 400);
    ASSERT_EQ(sharp.height(), 300);
    // At scale 1 the half-covered columns come out grey with small steps; at scale 2 they
    // alternate black and white.
    EXPECT_LT(largestStep(blurred, 150), 64) << "the half pixels are grey at scale 1";
    EXPECT_TRUE(closeColour(blurred.pixel(0, 150), 0x808080, 40))
        << std::hex << blurred.pixel(0, 150);
    EXPECT_GT(largestStep(sharp, 150), 200);
    EXPECT_TRUE(closeColour(sharp.pixel(0, 150), 0x000000, 40)) << std::hex << sharp.pixel(0, 150);
    EXPECT_TRUE(closeColour(sharp.pixel(1, 150), 0xFFFFFF, 40)) << std::hex << sharp.pixel(1, 150);
}

TEST_F(BatchPageImageTest, AFullPageThumbnailShowsTheWholeDocumentWithItsAspect)
{
    const std::vector<std::string> sizes {"--browser", "400x300", "--thumb", "100x75"};
    std::vector<std::string> options = sizes;
    options.push_back("--full-page");
    Bitmap32 thumbnail = capture("/tall", options);
    // 400 x 5000 becomes 100 x 1250.
    ASSERT_EQ(thumbnail.width(), 100);
    ASSERT_EQ(thumbnail.height(), 1250);
    // Red ends at thumb row 1000 (4000 / 4); the samples stay clear of that edge by 10 rows on
    // each side.
    EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 0, 100, 990), 0xFF0000));
    EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 1010, 100, 240), 0x0000FF))
        << "the document's foot: " << std::hex << averageColour(thumbnail, 0, 1010, 100, 240);

    // At scale 2 the maximum counts page image pixels: 2000 of them are 1000 CSS pixels.
    options.insert(options.end(), {"--full-page-max", "2000", "--scale", "2"});
    thumbnail = capture("/tall", options);
    ASSERT_EQ(thumbnail.width(), 100);
    ASSERT_EQ(thumbnail.height(), 250);
    EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 0, 100, 250), 0xFF0000));

    // Without --full-page the viewport is all.
    thumbnail = capture("/tall", sizes);
    EXPECT_EQ(thumbnail.height(), 75);
}

TEST_F(BatchPageImageTest, ADocumentThatGrowsWhenShownWholeIsFollowed)
{
    const Bitmap32 thumbnail
        = capture("/grows", {"--browser", "400x300", "--thumb", "100x75", "--full-page"});
    ASSERT_EQ(thumbnail.width(), 100);
    ASSERT_EQ(thumbnail.height(), 750);
    EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 520, 100, 220), 0x00FF00))
        << std::hex << averageColour(thumbnail, 0, 520, 100, 220);
}

} // namespace
} // namespace lumivane::test
