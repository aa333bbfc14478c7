/*
 * Tests the batch tool's text helpers and gallery page: UTF-8 repair, JSON, HTML and URL escaping,
 * and how GalleryReport writes its head, one escaped tile per row, and closing markup only when
 * finished.
 */
#include "tools/lumivane-batch/ReportText.h"
#include "tools/lumivane-batch/GalleryReport.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumivane::batch {
namespace {

TEST(ReportText, InvalidUtf8BecomesTheReplacementCharacter)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"latin1 caf\xE9!", "latin1 caf\xEF\xBF\xBD!"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"too big \xF4\x90\x80\x80", "too big \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    // The expected outputs show one replacement character per rejected byte: two for the cut
    // sequence, two for the overlong pair, three for the surrogate and four for the too-big code
    // point.
    for (const auto& c : cases)
        EXPECT_EQ(validUtf8(c.in), c.out) << c.in;
}

TEST(ReportText, EscapesForJsonHtmlAndUrls)
{
    EXPECT_EQ(
        jsonString("say \"hi\"\\\n\r\t\x01\x7F"), "\"say \\\"hi\\\"\\\\\\n\\r\\t\\u0001\\u007f\"");
    EXPECT_EQ(jsonString("x\xFFy"), "\"x\xEF\xBF\xBDy\"");
    EXPECT_EQ(htmlText("<script>alert('x')</script> & \"q\""),
        "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
    // Space, #, ?, %, quote, < and each byte of multibyte UTF-8 are percent-encoded; slashes and
    // dots stay.
    EXPECT_EQ(urlPath("../out/a b#?%\"<\xC3\xA9.png"), "../out/a%20b%23%3F%25%22%3C%C3%A9.png");
}

RowResult row(const std::string& number, const std::string& status, const std::string& url,
    const std::string& file)
{
    // Builds a row with fixed values in its other fields; only number, status, address and
    // thumbnail file vary.
    return {number, "id" + number, url, status, file, 7, {}, {}, 1};
}

TEST(GalleryReport, AppendsEscapedTilesAsRowsEndAndLinksThumbnailsRelatively)
{
    const test::TempDir dir;
    std::ostringstream out;
    GalleryReport gallery(out, dir.file("pages/gallery.html"), 200, 150);
    // Everything written before the first row is the page head, so later checks look only at what
    // follows it.
    const std::string head = out.str();
    EXPECT_NE(head.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_EQ(head.find("<script src"), std::string::npos) << "the page must stand alone";
    EXPECT_EQ(head.find("http"), std::string::npos) << "nothing is fetched from elsewhere";

    RowResult first
        = row("1", "Success", "http://h/?q=<script>x()</script>", dir.file("thumbs/a b.png"));
    first.page.httpStatus = 200;
    first.page.finalUrl = "http://h/final";
    first.page.title = "Title <b>\"bold\"</b>\n\xFF";
    first.page.captureMillis = 5;
    gallery.write(first);
    const std::string tile = out.str().substr(head.size());
    EXPECT_NE(tile.find("data-status=\"Success\""), std::string::npos);
    // The page lies in pages/ and the thumbnail in thumbs/, so the link climbs one level and the
    // space becomes %20.
    EXPECT_NE(tile.find("src=\"../thumbs/a%20b.png\""), std::string::npos) << tile;
    EXPECT_NE(tile.find("loading=\"lazy\""), std::string::npos);
    EXPECT_NE(tile.find("http://h/?q=&lt;script&gt;x()&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(
        tile.find("Title &lt;b&gt;&quot;bold&quot;&lt;/b&gt;\n\xEF\xBF\xBD"), std::string::npos);
    EXPECT_NE(tile.find("HTTP 200"), std::string::npos);
    EXPECT_EQ(tile.find("<script"), std::string::npos);
    EXPECT_EQ(tile.find("</html>"), std::string::npos) << "closing markup waits for the end";

    RowResult failed = row("2", "Error", "http://h/missing", "");
    failed.error = "HTTP 404 <oops>";
    gallery.write(failed);
    EXPECT_NE(out.str().find("HTTP 404 &lt;oops&gt;"), std::string::npos);
    gallery.finish();
    EXPECT_EQ(out.str().substr(out.str().size() - 8), "</html>\n");
}

} // namespace
} // namespace lumivane::batch
