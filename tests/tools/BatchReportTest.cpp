// lumivane-batch's outputs for review: PNG and WebP thumbnails, CSV and JSON
// Lines reports and the HTML gallery, opened in Qt WebEngine as a user would.
#include "tests/snapshot/LoopbackServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "tests/tools/BmpFile.h"
#include "tests/tools/ProgramOutput.h"
#include "tests/tools/ProgramRun.h"

#include "snapshot/ManipulateBitmaps.h"
#include "tools/lumivane-batch/GalleryReport.h"
#include "tools/lumivane-batch/ReportSinks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <png.h>
#include <webp/decode.h>

namespace lumivane::test {
namespace {

// Runs lumivane-batch against a loopback site and checks what it writes. Thumbnails are decoded
// with libpng and libwebp and compared with a shrunken copy of the full-page BMP. The JPEG quality
// is read back from its quantisation table. The CSV and JSON Lines reports are cross-checked
// column by column, and bad options must fail before any output folder appears. GalleryTest opens
// gallery HTML in a shown QWebEngineView and drives it with JavaScript, waiting for each script's
// result before the next check.
batch::PageFacts pageFacts(std::optional<int> httpStatus, const std::string& finalUrl,
    const std::string& title, std::optional<long long> captureMillis = {})
{
    batch::PageFacts facts;
    facts.httpStatus = httpStatus;
    facts.finalUrl = finalUrl;
    facts.title = title;
    // Leaving captureMillis at its default gives a row with no capture time, which the reports
    // show as an empty CSV cell or a JSON null.
    facts.captureMillis = captureMillis;
    return facts;
}

// The background fills the whole viewport and only the heading text changes, so every colour page
// has the same layout and differs only in hue; the gallery tests rely on this when thumbnails fold
// together as similar.
std::string colourPage(const std::string& colour, const std::string& title)
{
    return "<!DOCTYPE html><html><head><title>" + title
        + "</title><style>html,body{margin:0;height:100%;background:#" + colour
        + "}h1{margin:0;padding:30px;font:30px sans-serif;color:#fff}</style></head><body><h1>Page "
        + colour + "</h1></body></html>";
}

// Colour pages whose titles hold markup, a redirect and a missing page.
class ReviewSite : public LoopbackServer {
public:
    // Every route is registered before start() so that no request can arrive before its handler
    // exists.
    ReviewSite()
    {
        // The title holds entity-escaped markup and quotes, so a report that carries the title as
        // the browser read it shows literal <b> and quote characters, not the entities.
        server().Get(R"(/page/([0-9a-f]{6}))",
            [](const httplib::Request& request, httplib::Response& response) {
                response.set_content(
                    colourPage(request.matches[1],
                        "Page &lt;b&gt;\"" + std::string(request.matches[1]) + "\""),
                    "text/html");
            });
        // Serves a normal page with status 203, so a report can only show 203 if it records the
        // status the server actually sent.
        server().Get(R"(/non-authoritative/([0-9a-f]{6}))",
            [](const httplib::Request& request, httplib::Response& response) {
                response.status = 203;
                response.set_content(colourPage(request.matches[1], "203"), "text/html");
            });
        // The redirect target is a colour page, so the row for /moved succeeds and its final_url
        // differs from the requested address.
        server().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/page/00ff00");
        });
        // A 404 gives the single Error row in the gallery tests and the nonzero exit code of the
        // runs that include it.
        server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html><body>not here</body></html>", "text/html");
        });
        start();
    }
};

Bitmap32 readPng(const std::string& path)
{
    // libpng's simplified API needs a zeroed png_image whose version field is set before
    // begin_read.
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    // A file that cannot be opened or is not a PNG yields an empty bitmap, so the caller's size
    // assertions fail instead of reading garbage.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // The decoder is asked for BGRA and writes straight into the bitmap's rows; a row stride of 0
    // lets libpng use the packed width.
    image.format = PNG_FORMAT_BGRA;
    Bitmap32 bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, bitmap.scanLine(0), 0, nullptr))
        return {};
    // Clearing the top byte drops alpha, so the comparison with the BMP and the WebP decode, which
    // also leaves that byte at zero, sees colour channels only.
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(x, y, bitmap.pixel(x, y) & 0x00FFFFFF);
    return bitmap;
}

Bitmap32 readWebp(const std::string& path)
{
    const std::string bytes = readFile(path);
    int width = 0;
    int height = 0;
    // WebPDecodeRGB returns three packed bytes per pixel and sets width and height; on bad data it
    // returns null and an empty bitmap comes back.
    std::uint8_t* rgb = WebPDecodeRGB(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &width, &height);
    if (!rgb)
        return {};
    Bitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
            // Each pixel is packed as 0x00RRGGBB, the same layout readPng leaves after masking, so
            // difference() compares like with like.
            bitmap.setPixel(x, y, static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
        }
    // The buffer comes from libwebp and must be released with WebPFree.
    WebPFree(rgb);
    return bitmap;
}

// The largest and the mean difference of any channel.
std::pair<int, double> difference(const Bitmap32& a, const Bitmap32& b)
{
    // The sizes of a are used for both images, so callers check b's size first, as the format test
    // does before calling.
    int largest = 0;
    long long total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(static_cast<int>(a.pixel(x, y) >> shift & 255)
                    - static_cast<int>(b.pixel(x, y) >> shift & 255));
                largest = std::max(largest, d);
                total += d;
            }
    return {largest, static_cast<double>(total) / (3.0 * a.width() * a.height())};
}

std::string onlyFile(const std::string& folder, const std::string& extension)
{
    // The directory iterator's order is unspecified, so this is only meaningful when one file has
    // the extension; an empty string means none was found.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == extension)
            return entry.path().string();
    return {};
}

TEST(BatchFormats, PngAndWebpDecodeToTheSamePixelsAsTheBmpOfThePage)
{
    const ReviewSite site;
    const TempDir dir;
    writeFile(dir.file("list.txt"), site.url("/page/ff8000") + "\n");
    const struct {
        const char* format;
        const char* quality;
        double meanLimit;
    } cases[] = {{"png", "90", 0}, {"webp", "90", 3.0}, {"webp", "100", 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.quality);
        // Each case writes to its own folder, so onlyFile finds exactly the thumbnail and page
        // image of that run.
        const std::string out = dir.file(std::string("out-") + c.format + c.quality);
        const ProgramResult result = runBatch({"--folder", out, "--format", c.format, "--quality",
            c.quality, "--page-images", out + "/pages", "--quiet", dir.file("list.txt")});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Bitmap32 page = readBmp32(onlyFile(out + "/pages", ".bmp"));
        ASSERT_EQ(page.width(), 800);
        // The expected thumbnail is the 800-wide page image shrunk to 200 by 150, so any
        // difference comes from the encoder and not from the capture.
        Bitmap32 expected(200, 150);
        ShrinkBitmap(page, expected);
        const std::string file = onlyFile(out, std::string(".") + c.format);
        const Bitmap32 thumbnail = c.format == std::string("png") ? readPng(file) : readWebp(file);
        ASSERT_EQ(thumbnail.width(), 200);
        ASSERT_EQ(thumbnail.height(), 150);
        const auto [largest, mean] = difference(thumbnail, expected);
        if (c.meanLimit == 0)
            EXPECT_EQ(largest, 0) << "PNG is lossless";
        else
            EXPECT_LT(mean, c.meanLimit);
    }
}

TEST(BatchFormats, QualityReachesTheJpegEncoder)
{
    const ReviewSite site;
    const TempDir dir;
    writeFile(dir.file("list.txt"), site.url("/page/336699") + "\n");
    const ProgramResult result = runBatch(
        {"--folder", dir.file("out"), "--quality", "40", "--quiet", dir.file("list.txt")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string jpeg = readFile(onlyFile(dir.file("out"), ".jpg"));
    // The first quantisation table follows its marker, length and table number;
    // quality 40 scales the standard table's 16 to 20.
    const auto table = jpeg.find("\xFF\xDB");
    // The byte at table + 5 is the first entry: two marker bytes, two length bytes and the
    // precision/table-number byte come before it. Quality 40 is below 50, so the scale is 5000 /
    // 40 = 125 percent, and 16 × 1.25 = 20.
    ASSERT_NE(table, std::string::npos);
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(jpeg[table + 5])), 20);
}

TEST(BatchReports, JsonLinesParseAndMatchTheCsvWhateverTheTextHolds)
{
    using batch::RowResult;
    // The texts hold a comma, quotes, a newline, a tab, a backslash and a control byte, and the
    // last row has no page facts and zero attempts, so both sinks must escape every case and
    // handle empty facts.
    const RowResult rows[] = {
        {"1", "a", "http://h/?q=<script>\"x\",y</script>", "Success", "out/a.png", 12, "",
            pageFacts(200, "http://h/final", "Title, \"quoted\"\nsecond line\ttab", 9), 1},
        {"2", "b", "http://h/b", "Error", "", 30, "HTTP 404 \\ back\x01slash",
            pageFacts(404, "http://h/b", ""), 1},
        {"3", "c", "file:///x", "Pending", "", 0, "interrupted", {}, 0},
    };
    std::ostringstream csvText;
    std::ostringstream jsonText;
    batch::CsvReport csv(csvText);
    batch::JsonLinesReport json(jsonText);
    for (const RowResult& row : rows) {
        csv.write(row);
        json.write(row);
    }
    const auto table = readCsv(csvText.str());
    // One header row plus three data rows; a newline inside a field that was not quoted would have
    // split a row and changed this count.
    ASSERT_EQ(table.size(), 4u);
    std::istringstream lines(jsonText.str());
    std::string line;
    for (std::size_t i = 1; i < table.size(); ++i) {
        ASSERT_TRUE(std::getline(lines, line));
        QJsonParseError error;
        const QJsonObject object
            = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        const Fields& row = table[i];
        ASSERT_EQ(row.size(), table[0].size());
        for (std::size_t column = 0; column < row.size(); ++column) {
            // Each CSV column is looked up in the JSON object by its header name. Strings compare
            // as they are, null stands for an empty cell, and anything else is read as an integer,
            // so a key missing from the JSON would compare as 0.
            const QJsonValue value = object[QString::fromStdString(table[0][column])];
            const std::string text = value.isString() ? value.toString().toStdString()
                : value.isNull()                      ? std::string()
                                                      : std::to_string(value.toInteger());
            EXPECT_EQ(text, row[column]) << table[0][column] << " of row " << i;
        }
    }
    // Exactly one JSON line per row: the newline in the first title must be escaped inside its
    // JSON string.
    EXPECT_FALSE(std::getline(lines, line));
}

TEST(BatchReports, InvalidUtf8BecomesReplacementCharactersInJson)
{
    std::ostringstream text;
    batch::JsonLinesReport json(text);
    // A lone 0xE9 byte is not valid UTF-8, nor are 0xFF and 0xFE, so the URL gains one replacement
    // character and the title two.
    json.write({"1", "a", "http://h/caf\xE9", "Success", "", 1, "",
        pageFacts(200, "", "\xFF\xFEtitle", 1), 1});
    QJsonParseError error;
    const QJsonObject object
        = QJsonDocument::fromJson(QByteArray::fromStdString(text.str()), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text.str();
    EXPECT_EQ(object["url"].toString(), QString::fromUtf8("http://h/caf\uFFFD"));
    EXPECT_EQ(object["title"].toString(), QString::fromUtf8("\uFFFD\uFFFDtitle"));
}

TEST(BatchReports, BadReportOrGalleryOptionsStopBeforeAnyPageLoads)
{
    const TempDir dir;
    // Port 1 on the loopback address is not expected to answer, but no case should get as far as
    // loading it.
    writeFile(dir.file("list.txt"), "http://127.0.0.1:1/\n");
    const std::string out = dir.file("out");
    const struct {
        Fields args;
        const char* message;
    } cases[] = {
        {{"--gallery", dir.file("no/such/g.html")}, "cannot create the gallery"},
        {{"--report", dir.file("r.txt")}, "--report takes a file ending in .csv (CSV) or .jsonl"},
        {{"--quality", "0"}, "--quality takes a whole number from 1 to 100"},
        {{"--quality", "101"}, "--quality takes a whole number from 1 to 100"},
    };
    for (const auto& c : cases) {
        Fields args {"--folder", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(dir.file("list.txt"));
        const ProgramResult result = runBatch(args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Each bad option must be rejected before the output folder is created.
        EXPECT_FALSE(std::filesystem::exists(out)) << "the run started: " << c.message;
    }
}

class GalleryTest : public ::testing::Test {
protected:
    // runJavaScript is asynchronous, so the result is captured in the callback and polled for up
    // to 30 seconds; on timeout the failure is recorded and an invalid QVariant is returned.
    QVariant evaluate(QWebEnginePage& page, const QString& script)
    {
        QVariant value;
        bool done = false;
        page.runJavaScript(script, [&](const QVariant& result) {
            value = result;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }, 30000)) << script.toStdString();
        return value;
    }

    // The view is given a real size and shown so that the gallery lays out and scrolls as it would
    // on screen; the scroll-driven test depends on this.
    void openShown(QWebEngineView& view, const std::string& file)
    {
        view.resize(1200, 900);
        view.show();
        open(view, file);
    }

    void open(QWebEngineView& view, const std::string& file)
    {
        bool loaded = false;
        // loadFinished fires whether or not the load succeeded; only its arrival is awaited here.
        QObject::connect(view.page(), &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        view.load(QUrl::fromLocalFile(QString::fromStdString(file)));
        ASSERT_TRUE(waitFor([&] { return loaded; }, 60000));
    }

    // Tiles folded behind a similar group or filtered out carry the hidden attribute, so only
    // tiles a reviewer would see are counted.
    int visibleTiles(QWebEnginePage& page)
    {
        return evaluate(page, "document.querySelectorAll('main .tile:not([hidden])').length")
            .toInt();
    }

    // The server starts in ReviewSite's constructor, so every fixture test has the site running
    // before its body executes.
    const ReviewSite m_site;
    const TempDir m_dir;
};

// Added to one page address so that the reports and the gallery must carry a script element as
// plain text.
const char* const scriptQuery = "?q=<script>alert(1)</script>";

TEST_F(GalleryTest, ShowsEveryRowFiltersByStatusAndKeepsMarkupAsText)
{
    const std::string list = m_dir.file("list.txt");
    writeFile(list,
        m_site.url("/page/ff0000") + "\n" + m_site.url("/moved") + "\n" + m_site.url("/missing")
            + "\n" + m_site.url("/page/0000ff") + scriptQuery + "\n"
            + m_site.url("/non-authoritative/ffff00") + "\n" + m_site.url("/page/00ffff") + "\n");
    const std::string gallery = m_dir.file("review/gallery.html");
    std::filesystem::create_directories(m_dir.file("review"));
    // Two jobs run at once, yet the report rows below must still come out in list order. The exit
    // code is 1 because the /missing row fails.
    const ProgramResult csvRun = runBatch({"--folder", m_dir.file("out"), "--format", "png",
        "--jobs", "2", "--report", m_dir.file("r.csv"), "--gallery", gallery, "--quiet", list});
    ASSERT_EQ(csvRun.exitCode, 1) << csvRun.err;
    // The second run reuses the first run's folder with --no-skip and writes only a JSON Lines
    // report, so its rows can be compared with the CSV rows.
    const ProgramResult jsonRun = runBatch({"--folder", m_dir.file("out"), "--format", "png",
        "--no-skip", "--report", m_dir.file("r.jsonl"), "--quiet", list});
    ASSERT_EQ(jsonRun.exitCode, 1) << jsonRun.err;

    // Both reports tell the same rows; only the times differ between the runs.
    const auto csv = readCsv(readFile(m_dir.file("r.csv")));
    // A header plus one row for each of the six addresses in the list.
    ASSERT_EQ(csv.size(), 7u);
    EXPECT_EQ(csv[0],
        (Fields {"number", "id", "url", "status", "file", "millis", "error", "http_status",
            "final_url", "title", "capture_millis", "attempts", "load_millis", "settle_millis",
            "write_millis", "settled_by", "thumb_hash", "blank", "list", "shard", "warning"}));
    std::istringstream lines(readFile(m_dir.file("r.jsonl")));
    std::string line;
    for (std::size_t i = 1; i < csv.size(); ++i) {
        ASSERT_TRUE(std::getline(lines, line));
        QJsonParseError error;
        const QJsonObject json
            = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        const Fields& row = csv[i];
        SCOPED_TRACE(row[2]);
        // The JSON number must equal the row's place in the list, which shows the rows were
        // written in list order despite two jobs.
        EXPECT_EQ(json["number"].toInt(), static_cast<int>(i));
        EXPECT_EQ(std::to_string(json["number"].toInt()), row[0]);
        for (const auto& [key, column] : {std::pair {"id", 1}, {"url", 2}, {"status", 3},
                 {"file", 4}, {"error", 6}, {"final_url", 8}, {"title", 9}})
            EXPECT_EQ(json[key].toString().toStdString(), row[static_cast<std::size_t>(column)])
                << key;
        EXPECT_EQ(json["http_status"].isNull() ? "" : std::to_string(json["http_status"].toInt()),
            row[7]);
        // millis is checked only for being numeric, since timings differ between the two runs.
        EXPECT_TRUE(json["millis"].isDouble());
        EXPECT_EQ(json["capture_millis"].isNull(), row[10].empty());
    }
    EXPECT_FALSE(std::getline(lines, line));
    // Column 9 is the title: the entities in the served title arrive decoded.
    EXPECT_EQ(csv[1][9], "Page <b>\"ff0000\"");
    EXPECT_EQ(csv[1][7], "200");
    EXPECT_EQ(csv[2][8], m_site.url("/page/00ff00")) << "the address after the redirect";
    EXPECT_EQ(csv[3][3], "Error");
    EXPECT_EQ(csv[3][7], "404");
    // The 404 row has no capture time, while the first page's row has one.
    EXPECT_TRUE(csv[3][10].empty());
    EXPECT_FALSE(csv[1][10].empty());
    EXPECT_EQ(csv[5][7], "203") << "the status the server gave, not a guess";

    QWebEngineView view;
    openShown(view, gallery);
    QWebEnginePage& page = *view.page();
    // All six rows have tiles, including the failed one.
    EXPECT_EQ(evaluate(page, "document.querySelectorAll('main .tile').length").toInt(), 6);
    // The colour pages share one layout: their thumbnails fold behind the first of them.
    EXPECT_LT(visibleTiles(page), 6);
    // Each .similar button expands its folded group; after clicking all of them every tile is
    // visible.
    evaluate(page, "document.querySelectorAll('.similar').forEach(function (b) { b.click(); }); 0");
    EXPECT_EQ(visibleTiles(page), 6);
    evaluate(page,
        "var s = document.getElementById('status'); s.value = 'Error';"
        "s.dispatchEvent(new Event('change')); 0");
    // Only the /missing row has status Error, so one tile remains and the counter reads 1 of 6.
    EXPECT_EQ(visibleTiles(page), 1);
    EXPECT_EQ(evaluate(page, "document.querySelector('main .tile:not([hidden])').dataset.status")
                  .toString(),
        "Error");
    EXPECT_EQ(
        evaluate(page, "document.getElementById('count').textContent").toString(), "1 of 6 shown");
    // The status filter is cleared first so that the search is the only filter; the upper-case
    // query still matches the lower-case address of the 203 page.
    evaluate(page,
        "var s = document.getElementById('status'); s.value = '';"
        "s.dispatchEvent(new Event('change'));"
        "var q = document.getElementById('search'); q.value = 'FFFF00';"
        "q.dispatchEvent(new Event('input')); 0");
    EXPECT_EQ(visibleTiles(page), 1) << "the search finds the one page by its address";

    // The URL with a script element is shown as its text and runs nothing.
    EXPECT_EQ(evaluate(page, "document.querySelectorAll('main script').length").toInt(), 0);
    EXPECT_TRUE(evaluate(page,
        "Array.from(document.querySelectorAll('.url')).some(function (e) {"
        "return e.textContent.indexOf('<script>alert(1)</script>') >= 0; })")
                    .toBool());
    // The first thumbnail loads through its link relative to the page.
    EXPECT_TRUE(waitFor(
        [&] {
            // The gallery sits in review/ while the thumbnails are in out/, so a 200-pixel natural
            // width shows that the relative link resolves.
            return evaluate(page,
                "var i = document.querySelector('main img');"
                "i.complete && i.naturalWidth === 200")
                .toBool();
        },
        30000));

    // A run cut short leaves a page without its ending, which still works.
    const std::string text = readFile(gallery);
    // The search finds the first figure after the Error tile's start, which is the next tile.
    // Keeping 30 characters past it leaves that tile half written and drops the page's ending.
    const auto cut = text.find("<figure", text.find("<figure class=\"tile Error") + 1);
    ASSERT_NE(cut, std::string::npos);
    writeFile(m_dir.file("review/cut.html"), text.substr(0, cut + 30));
    open(view, m_dir.file("review/cut.html"));
    // At least the tiles up to and including the Error tile survive the cut.
    EXPECT_GE(evaluate(page, "document.querySelectorAll('main .tile').length").toInt(), 3);
    evaluate(page,
        "var s = document.getElementById('status'); s.value = 'Error';"
        "s.dispatchEvent(new Event('change')); 0");
    EXPECT_EQ(visibleTiles(page), 1);
}

// The rows are written straight through GalleryReport, so the hashes, blank flags and times are
// chosen exactly. Rows 1 and 2 differ in 3 bits, rows 2 and 6 in 8, rows 1 and 6 in 11, and rows 3
// and 5 in 2.
TEST_F(GalleryTest, FoldsSimilarThumbnailsFiltersBlankSortsAndMovesByKeys)
{
    // Hashes: rows 1, 2 and 6 are joined through row 2 although 1 and 6 are 11 bits apart;
    // rows 3 and 5 form a group; row 4 has no thumbnail.
    const struct {
        const char* status;
        std::uint64_t hash;
        bool blank;
        long long millis;
    } rows[] = {{"Success", 0x0, true, 300}, {"Success", 0x7, false, 100},
        {"Success", 0xFFFF0000FFFF0000, false, 900}, {"Error", 0, false, 50},
        {"Success", 0xFFFF0000FFFF0003, false, 200}, {"Success", 0xFF07, false, 400}};
    const std::string file = m_dir.file("g.html");
    {
        std::ofstream out(file, std::ios::binary);
        batch::GalleryReport gallery(out, file, 200, 150);
        int number = 0;
        for (const auto& row : rows) {
            batch::RowResult result;
            result.number = std::to_string(++number);
            result.url = "http://h/" + result.number;
            result.status = row.status;
            result.millis = row.millis;
            // Only successful rows get a file and a thumbnail print; row 4, an Error, has neither.
            if (result.status == "Success") {
                result.file = m_dir.file(result.number + ".png");
                result.page.thumbnail = batch::ThumbnailPrint {row.hash, row.blank};
            }
            gallery.write(result);
        }
        // finish is called before the stream closes at the end of the block, so the file is
        // complete when it is opened.
        gallery.finish();
    }
    QWebEngineView view;
    openShown(view, file);
    QWebEnginePage& page = *view.page();
    const auto shownNumbers = [&] {
        return evaluate(page,
            "Array.from(document.querySelectorAll('main .tile:not([hidden]) .meta'))"
            ".map(function (m) { return m.textContent.split(' ')[0]; }).join(' ')")
            .toString()
            .toStdString();
    };
    // Rows 2 and 6 fold behind row 1 and row 5 behind row 3, leaving 1, 3 and 4; the first button
    // counts the two rows folded behind row 1.
    EXPECT_EQ(shownNumbers(), "#1 #3 #4") << "similar thumbnails fold behind the first";
    EXPECT_EQ(
        evaluate(page, "document.querySelector('.similar').textContent").toString(), "2 similar");
    evaluate(page, "document.querySelector('.similar').click(); 0");
    // Clicking only the first .similar button expands row 1's group; row 5 stays folded behind row
    // 3.
    EXPECT_EQ(shownNumbers(), "#1 #2 #3 #4 #6");

    evaluate(page,
        "var s = document.getElementById('status'); s.value = 'Blank';"
        "s.dispatchEvent(new Event('change')); 0");
    // Row 1 is the only row marked blank.
    EXPECT_EQ(shownNumbers(), "#1");
    evaluate(page,
        "var s = document.getElementById('status'); s.value = '';"
        "s.dispatchEvent(new Event('change')); 0");

    const auto press = [&](const char* key) {
        evaluate(page,
            QString("document.dispatchEvent(new KeyboardEvent('keydown', {key: '%1', "
                    "bubbles: true, cancelable: true})); 0")
                .arg(key));
    };
    const auto selected = [&] {
        return evaluate(page,
            "var t = document.querySelector('.tile.sel');"
            "t ? t.querySelector('.meta').textContent.split(' ')[0] : ''")
            .toString()
            .toStdString();
    };
    // The first ArrowRight selects the first visible tile. With row 1's group open the order is 1,
    // 2, 3, so two more presses reach 3 and ArrowLeft returns to 2.
    press("ArrowRight");
    EXPECT_EQ(selected(), "#1");
    press("ArrowRight");
    press("ArrowRight");
    EXPECT_EQ(selected(), "#3");
    press("ArrowLeft");
    EXPECT_EQ(selected(), "#2");
    // The slash key moves focus to the search box.
    press("/");
    EXPECT_EQ(evaluate(page, "document.activeElement.id").toString(), "search");

    const auto sortBy = [&](const char* key) {
        evaluate(page,
            QString("var s = document.getElementById('sort'); s.value = '%1';"
                    "s.dispatchEvent(new Event('change')); 0")
                .arg(key));
        // Changing the sort may fold the groups again, so any button not already expanded is
        // clicked to make all six rows visible before their order is read.
        evaluate(page,
            "document.querySelectorAll('.similar').forEach(function (b) {"
            "if (b.getAttribute('aria-expanded') !== 'true') b.click(); }); 0");
    };
    sortBy("group");
    // The group of 1, 2 and 6 comes first, then 3 and 5, then 4 alone.
    EXPECT_EQ(shownNumbers(), "#1 #2 #6 #3 #5 #4") << "largest group first";
    sortBy("time");
    // Millis falls from 900 (#3) through 400, 300, 200 and 100 to 50 (#4).
    EXPECT_EQ(shownNumbers(), "#3 #6 #1 #5 #2 #4") << "slowest first";
    sortBy("status");
    // The one Error row leads, and the rest keep their list order.
    EXPECT_EQ(shownNumbers(), "#4 #1 #2 #3 #5 #6") << "errors first";
}

TEST_F(GalleryTest, ALargeRunAddsTilesAsTheReviewerScrollsAndFiltersThemAll)
{
    const int rowCount = 1500;
    const std::string file = m_dir.file("large.html");
    {
        std::ofstream out(file, std::ios::binary);
        batch::GalleryReport gallery(out, file, 200, 150);
        for (int i = 1; i <= rowCount; ++i) {
            batch::RowResult result;
            result.number = std::to_string(i);
            result.url = "http://h/" + result.number;
            // Every hundredth row is an Error, 15 in all; the rest are Skipped rows with no file
            // or thumbnail.
            result.status = i % 100 == 0 ? "Error" : "Skipped";
            gallery.write(result);
        }
        gallery.finish();
    }
    QWebEngineView view;
    openShown(view, file);
    QWebEnginePage& page = *view.page();
    EXPECT_EQ(evaluate(page, "document.getElementById('count').textContent").toString(),
        "1500 of 1500 shown");
    // Only the tiles near the window are in the document, yet the counter reports all 1500 rows.
    EXPECT_LT(evaluate(page, "document.querySelectorAll('main .tile').length").toInt(), rowCount)
        << "only the tiles near the window are laid out";
    // Each poll scrolls to the bottom again, since newly added tiles make the page taller, until
    // the last address appears.
    const auto lastTileIn = [&] {
        return evaluate(page,
            "window.scrollTo(0, document.body.scrollHeight);"
            "Array.from(document.querySelectorAll('main .url')).some(function (u) {"
            "return u.textContent === 'http://h/1500'; })")
            .toBool();
    };
    EXPECT_TRUE(waitFor(lastTileIn, 30000)) << "scrolling down reaches the last row";

    evaluate(page,
        "var s = document.getElementById('status'); s.value = 'Error';"
        "s.dispatchEvent(new Event('change')); 0");
    // All 15 Error rows are found, including those whose tiles were never added.
    EXPECT_EQ(visibleTiles(page), rowCount / 100) << "the filter sees rows never laid out";
    evaluate(page,
        "var s = document.getElementById('status'); s.value = '';"
        "s.dispatchEvent(new Event('change'));"
        "var q = document.getElementById('search'); q.value = 'h/1499';"
        "q.dispatchEvent(new Event('input')); 0");
    EXPECT_EQ(visibleTiles(page), 1);
}

} // namespace
} // namespace lumivane::test
