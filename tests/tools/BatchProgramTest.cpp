// lumivane-batch run as a program against pages served on 127.0.0.1.
#include "tests/support/TempDir.h"
#include "tests/tools/BmpFile.h"
#include "tests/tools/ProgramOutput.h"
#include "tests/tools/ProgramRun.h"
#include "tests/tools/TestSite.h"

#include "snapshot/ManipulateBitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace lumivane::test {
namespace {

// Ends every line with a newline, the last one included.
std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

class BatchProgramTest : public ::testing::Test {
protected:
    // Writes the lines as a list file in the test's own folder and returns its path.
    std::string writeList(
        const std::vector<std::string>& lines, const std::string& name = "list.txt")
    {
        const std::string path = m_dir.file(name);
        writeFile(path, joinLines(lines));
        return path;
    }
    std::string out() const { return m_dir.file("out"); }

    TestSite m_site;
    TempDir m_dir;
};

TEST(TestSite, StopsEvenRightAfterItStarted)
{
    // A test that ends at once must not hang in the site's destructor. The sites come and go
    // on a thread of their own, so a hang fails this test instead of holding up the suite.
    auto urls = std::make_shared<std::promise<std::vector<std::string>>>();
    std::future<std::vector<std::string>> stopped = urls->get_future();
    // The thread holds its own shared_ptr to the promise, so the promise outlives the test body if
    // the thread is still running when the wait gives up.
    std::thread([urls] {
        std::vector<std::string> seen;
        for (int i = 0; i < 20; ++i) {
            TestSite site;
            seen.push_back(site.url("/page/ff0000"));
        }
        urls->set_value(seen);
    }).detach();
    // 20 start-and-stop cycles get 60 seconds; a hang leaves the detached thread behind and fails
    // here instead of blocking the suite.
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    for (const std::string& url : stopped.get()) {
        httplib::Client client(url.substr(0, url.find('/', 7)));
        EXPECT_EQ(client.Get("/page/ff0000").error(), httplib::Error::Connection)
            << url << " still answers after its site stopped";
    }
}

TEST_F(BatchProgramTest, GoodPagesGetThumbnailsAndBadOnesAnErrorWithItsReason)
{
    // closedPort gives a port that nothing listens on, so the connection is refused.
    const std::string refused = "http://127.0.0.1:" + std::to_string(TestSite::closedPort()) + "/";
    const std::string list = writeList({m_site.url("/page/ff0000"), m_site.url("/missing"), refused,
        m_site.url("/hang"), m_site.url("/page/00ff00"), m_site.url("/alert"), "chrome://crash",
        m_site.url("/page/0000ff")});
    const std::string report = m_dir.file("report.csv");
    // A limit a good page meets on a busy machine, engine start included; the hanging page
    // ends at it while the other browser goes on with the rest.
    BatchProgram program({"--folder", out(), "--format", "bmp", "--timeout", "15", "--jobs", "2",
        "--report", report, "--list-format", "url", list});
    const ProgramResult result = program.wait();

    // The exit code is 1 when any row ends in an error.
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_LT(result.seconds, 90) << "the hanging page must end at its 15 s limit";
    EXPECT_EQ(lastLine(result.err), "Total: 8  Done: 8  Success: 4  Skipped: 0  Errors: 4");
    EXPECT_TRUE(program.leftovers().empty()) << "engine processes outlived the program";

    const auto rows = readReport(report);
    ASSERT_EQ(rows.size(), 9u) << readFile(report);
    // Later checks index rows by this order: 0 number, 1 id, 2 url, 3 status, 4 file, 6 error, 8
    // final_url, 9 title.
    EXPECT_EQ(rows[0],
        (Fields {"number", "id", "url", "status", "file", "millis", "error", "http_status",
            "final_url", "title", "capture_millis", "attempts", "load_millis", "settle_millis",
            "write_millis", "settled_by", "thumb_hash", "blank", "list", "shard", "warning"}));
    const struct {
        const char* status;
        const char* reason;
        std::uint32_t colour;
    } expected[] = {
        {"Success", "", 0xFF0000},
        {"Error", "HTTP 404", 0},
        {"Error", "CONNECTION_REFUSED", 0},
        {"Error", "timed out after 15 s", 0},
        {"Success", "", 0x00FF00},
        {"Success", "", 0x00FFFF}, // its dialogs are answered, nothing blocks
        {"Error", "renderer crashed", 0},
        {"Success", "", 0x0000FF},
    };
    // Rows are written in list order whichever job finished them, so data row i + 1 matches
    // expected[i].
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Fields& row = rows[i + 1];
        SCOPED_TRACE(row[2]);
        EXPECT_EQ(row[0], std::to_string(i + 1));
        EXPECT_EQ(row[3], expected[i].status);
        EXPECT_NE(row[6].find(expected[i].reason), std::string::npos) << row[6];
        // A failed row leaves an empty file column and no file on disk.
        if (row[3] != "Success") {
            EXPECT_EQ(row[4], "");
            EXPECT_FALSE(std::filesystem::exists(out() + "/" + row[1] + ".bmp"));
            continue;
        }
        EXPECT_EQ(row[4], out() + "/" + row[1] + ".bmp");
        const Bitmap32 thumbnail = readBmp32(row[4]);
        ASSERT_EQ(thumbnail.width(), 200);
        ASSERT_EQ(thumbnail.height(), 150);
        // Below the heading the page shows nothing but its own colour.
        EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 60, 200, 90), expected[i].colour))
            << std::hex << averageColour(thumbnail, 0, 60, 200, 90);
    }
}

// Hostile pages among ordinary ones: each hostile row ends "Error" with its reason and every
// ordinary row shows its own colour, whatever page ran before it in the same browser.
TEST_F(BatchProgramTest, HostilePagesNeverTouchAnotherRow)
{
    const char* colours[] = {"ff0000", "00ff00", "0000ff", "ffff00", "ff00ff", "00ffff"};
    std::vector<std::string> lines;
    std::vector<std::string> expected; // a colour, or the words of an error reason
    // After every third colour starting with the first comes a /spin page and after the next one a
    // /grow page, giving ten rows; each /spin page is given the next ordinary row's colour.
    for (std::size_t i = 0; i < std::size(colours); ++i) {
        lines.push_back(m_site.url(std::string("/page/") + colours[i]));
        expected.push_back(colours[i]);
        if (i % 3 == 0) {
            lines.push_back(m_site.url(std::string("/spin/") + colours[(i + 1) % 6]));
            expected.push_back("stopped answering");
        } else if (i % 3 == 1) {
            lines.push_back(m_site.url("/grow"));
            expected.push_back("MiB of memory");
        }
    }
    const std::string list = writeList(lines);
    // Runs once with one browser and once with four, so the hostile pages sit beside different
    // neighbours in the same engine.
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        std::filesystem::remove_all(out());
        const std::string report = m_dir.file(std::string("hostile") + jobs + ".csv");
        // The 400 MiB limit is what ends each /grow row with its memory reason.
        BatchProgram program({"--folder", out(), "--format", "bmp", "--timeout", "40", "--jobs",
            jobs, "--memory-limit", "400", "--report", report, list});
        const ProgramResult result = program.wait(std::chrono::seconds(400));
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_TRUE(program.leftovers().empty()) << "engine processes outlived the program";
        const auto rows = readReport(report);
        ASSERT_EQ(rows.size(), lines.size() + 1) << readFile(report);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Fields& row = rows[i + 1];
            SCOPED_TRACE(row[2]);
            // Colour entries are exactly six characters with no space; any other entry is an error
            // reason.
            if (expected[i].size() != 6 || expected[i].find(' ') != std::string::npos) {
                EXPECT_EQ(row[3], "Error");
                EXPECT_NE(row[6].find(expected[i]), std::string::npos) << row[6];
                continue;
            }
            ASSERT_EQ(row[3], "Success") << row[6];
            const Bitmap32 thumbnail = readBmp32(row[4]);
            ASSERT_EQ(thumbnail.width(), 200);
            // Reads the six hex digits as the 0xRRGGBB colour that closeColour compares with.
            const auto colour = static_cast<std::uint32_t>(std::stoul(expected[i], nullptr, 16));
            EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 60, 200, 90), colour))
                << std::hex << averageColour(thumbnail, 0, 60, 200, 90);
        }
    }
}

// Each row's picture, address and title are its own: an address that brings no document is
// its row's error, whatever the page before it did, and a page that follows a link the engine
// does not show is captured as it shows. No cookie or storage passes from row to row.
TEST_F(BatchProgramTest, EveryRowShowsItsOwnPageOrItsOwnError)
{
    const struct {
        std::string url;
        const char* status;
        const char* reason;
        std::uint32_t colour;
    } rows[] = {
        {m_site.url("/stops/ff0000"), "Success", "", 0xFF0000},
        {m_site.url("/download"), "Error", "the address is a download (application/zip)", 0},
        {m_site.url("/page/0000ff"), "Success", "", 0x0000FF},
        {m_site.url("/download?again"), "Error", "the address is a download (application/zip)", 0},
        {"mailto:someone@example.com", "Error", "the scheme mailto: is not shown", 0},
        {m_site.url("/clicks-mail"), "Success", "", 0x00FFFF},
        {m_site.url("/cookie/set"), "Success", "", 0xFF00FF},
        {m_site.url("/cookie/show"), "Success", "", 0x00FF00},
    };
    std::vector<std::string> lines;
    for (const auto& row : rows)
        lines.push_back(row.url);
    const std::string list = writeList(lines);
    // Runs with one job and with four; a row must come out the same whichever page ran before it
    // in its browser.
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        std::filesystem::remove_all(out());
        const std::string report = m_dir.file(std::string("own") + jobs + ".csv");
        BatchProgram program({"--folder", out(), "--format", "bmp", "--timeout", "20", "--jobs",
            jobs, "--report", report, "--list-format", "url", list});
        const ProgramResult result = program.wait();
        EXPECT_EQ(result.exitCode, 1) << result.err;
        const auto written = readReport(report);
        ASSERT_EQ(written.size(), std::size(rows) + 1) << readFile(report);
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const Fields& row = written[i + 1];
            SCOPED_TRACE(row[2]);
            EXPECT_EQ(row[3], rows[i].status) << row[6];
            EXPECT_EQ(row[6], rows[i].reason);
            // final_url is the row's own address even for the pages that move away or follow a
            // link.
            EXPECT_EQ(row[8], rows[i].url) << "final_url";
            // No page here has a title, so any title found would belong to another row.
            EXPECT_EQ(row[9], "") << "title";
            if (row[3] != "Success")
                continue;
            const Bitmap32 thumbnail = readBmp32(row[4]);
            ASSERT_EQ(thumbnail.width(), 200);
            EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 60, 200, 90), rows[i].colour))
                << std::hex << averageColour(thumbnail, 0, 60, 200, 90);
        }
    }
}

TEST_F(BatchProgramTest, FramesThatKeepNavigatingDoNotHoldUpTheDelay)
{
    // The pipe list format is "id|url", and the id names the thumbnail file; the 8 s limit fails
    // the row if the rotating frame kept the 500 ms delay from ending.
    const std::string list = writeList({"rotating|" + m_site.url("/rotating")});
    const ProgramResult result = runBatch({"--folder", out(), "--format", "bmp", "--list-format",
        "pipe", "--delay", "500", "--timeout", "8", "--quiet", list});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Bitmap32 thumbnail = readBmp32(out() + "/rotating.bmp");
    ASSERT_FALSE(thumbnail.empty());
    EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 60, 200, 90), 0xFFFF00))
        << std::hex << averageColour(thumbnail, 0, 60, 200, 90);
}

// The memory limit is the current row's: the previous page, still in its renderer while the
// next address is on its way, may grow without ending the next row.
TEST_F(BatchProgramTest, APageThatGrowsAfterItsCaptureDoesNotEndTheNextRow)
{
    // The first page grows after its capture, and the second answers only after 5000 ms, keeping
    // the first one's renderer around during the second row under a 300 MiB limit.
    const std::string list = writeList({"grows|" + m_site.url("/grows-later/ff0000"),
        "next|" + m_site.url("/slow/00ff00?ms=5000")});
    const std::string report = m_dir.file("grows.csv");
    const ProgramResult result
        = runBatch({"--folder", out(), "--format", "bmp", "--list-format", "pipe", "--jobs", "1",
            "--memory-limit", "300", "--timeout", "40", "--report", report, "--quiet", list});
    EXPECT_EQ(result.exitCode, 0) << readFile(report);
    for (const auto& [id, colour] : {std::pair {"grows", 0xFF0000u}, {"next", 0x00FF00u}}) {
        const Bitmap32 thumbnail = readBmp32(out() + "/" + id + ".bmp");
        ASSERT_FALSE(thumbnail.empty()) << id;
        EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 60, 200, 90), colour))
            << id << std::hex << averageColour(thumbnail, 0, 60, 200, 90);
    }
}

TEST_F(BatchProgramTest, APageThatMovesOnDuringTheDelayIsCapturedOnceTheNextPageIsReady)
{
    // The page moves on during the 1000 ms delay, and the thumbnail must show the green page it
    // moved to.
    const std::string list = writeList({"moves|" + m_site.url("/moves-on")});
    const ProgramResult result = runBatch({"--folder", out(), "--format", "bmp", "--list-format",
        "pipe", "--delay", "1000", "--timeout", "20", "--quiet", list});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Bitmap32 thumbnail = readBmp32(out() + "/moves.bmp");
    ASSERT_FALSE(thumbnail.empty());
    EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 60, 200, 90), 0x00FF00))
        << std::hex << averageColour(thumbnail, 0, 60, 200, 90);
}

TEST_F(BatchProgramTest, PageImageShrinksExactlyToTheThumbnail)
{
    const std::string list = writeList({m_site.url("/page/3366cc")});
    const std::string pages = m_dir.file("pages");
    // The page image and the thumbnail share a file name in two folders, so the thumbnail is found
    // by the page image's file name.
    const ProgramResult result = runBatch({"--folder", out(), "--format", "bmp", "--browser",
        "640x480", "--thumb", "150x", "--page-images", pages, "--ids", "url", "--quiet", list});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto files = std::vector<std::filesystem::path>(
        std::filesystem::directory_iterator(pages), std::filesystem::directory_iterator());
    ASSERT_EQ(files.size(), 1u);
    const Bitmap32 page = readBmp32(files[0].string());
    const Bitmap32 thumbnail = readBmp32(out() + "/" + files[0].filename().string());
    ASSERT_EQ(page.width(), 640);
    ASSERT_EQ(page.height(), 480);
    ASSERT_EQ(thumbnail.width(), 150);
    ASSERT_EQ(thumbnail.height(), 112); // 150 / 640 * 480 by the aspect formula
    // Shrinking the 640x480 page image with ShrinkBitmap must give the written thumbnail pixel for
    // pixel.
    Bitmap32 shrunk(150, 112);
    ShrinkBitmap(page, shrunk);
    int differing = 0;
    for (int y = 0; y < 112; ++y)
        for (int x = 0; x < 150; ++x)
            differing += shrunk.pixel(x, y) != thumbnail.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(closeColour(averageColour(page, 0, 200, 640, 280), 0x3366CC));
    EXPECT_EQ(lastLine(result.err), "Total: 1  Done: 1  Success: 1  Skipped: 0  Errors: 0");
}

TEST_F(BatchProgramTest, LaterRowOfADuplicateIdOverwritesTheFileAndSaysSo)
{
    const std::string list
        = writeList({"same|" + m_site.url("/page/ff0000"), "same|" + m_site.url("/page/0000ff")});
    const std::string report = m_dir.file("r.csv");
    const ProgramResult result = runBatch({"--folder", out(), "--format", "bmp", "--list-format",
        "pipe", "--jobs", "2", "--report", report, list});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Bitmap32 thumbnail = readBmp32(out() + "/same.bmp");
    ASSERT_FALSE(thumbnail.empty());
    EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 60, 200, 90), 0x0000FF));
    const auto rows = readReport(report);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][6], "");
    EXPECT_EQ(rows[2][6], "warning: same ID as row 1, whose thumbnail file this row replaced");
}

TEST_F(BatchProgramTest, TermFinishesThePagesInFlightThenReportsTheRestPending)
{
    const std::string list = writeList({m_site.url("/page/ff0000"), m_site.url("/hang"),
        m_site.url("/page/00ff00"), m_site.url("/page/0000ff")});
    const std::string report = m_dir.file("r.csv");
    BatchProgram program(
        {"--folder", out(), "--jobs", "1", "--timeout", "15", "--report", report, list});
    // Waits for the first row to succeed, so /hang is the row in flight when the signal arrives.
    ASSERT_TRUE(program.waitForError("1/4 Success"));
    program.signal(SIGTERM);
    const ProgramResult result = program.wait();
    // 143 is 128 plus SIGTERM's number 15; /hang runs on to its own 15 s limit and the two rows
    // not yet started are reported Pending.
    EXPECT_EQ(result.exitCode, 143) << result.err;
    EXPECT_EQ(lastLine(result.err), "Total: 4  Done: 2  Success: 1  Skipped: 0  Errors: 1");
    const auto rows = readReport(report);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2][3], "Error"); // ended at its own limit, as it would have
    EXPECT_EQ(rows[3][3], "Pending");
    EXPECT_EQ(rows[4][3], "Pending");
    EXPECT_TRUE(program.leftovers().empty());
}

TEST_F(BatchProgramTest, SecondInterruptStopsThePagesInFlightAtOnce)
{
    const std::string list = writeList({m_site.url("/page/ff0000"), m_site.url("/hang")});
    const std::string report = m_dir.file("r.csv");
    BatchProgram program(
        {"--folder", out(), "--jobs", "1", "--timeout", "60", "--report", report, list});
    ASSERT_TRUE(program.waitForError("1/2 Success"));
    program.signal(SIGINT);
    // The first SIGINT only asks the program to finish; the hint on stderr shows that it was
    // received before the second SIGINT is sent.
    ASSERT_TRUE(program.waitForError("interrupt again"));
    program.signal(SIGINT);
    const ProgramResult result = program.wait();
    // 130 is 128 plus SIGINT's number 2; the /hang row is stopped at once, well before its 60 s
    // limit, and reported Pending with "interrupted".
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_LT(result.seconds, 30);
    const auto rows = readReport(report);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][3], "Pending");
    EXPECT_EQ(rows[2][6], "interrupted");
    EXPECT_TRUE(program.leftovers().empty());
}

// Pages that each take a while to answer, counting how many are asked for at the same time.
class CountingSite : public LoopbackServer {
public:
    // Each request waits up to 3 s for company, that many requests in progress at once, so a
    // per-host limit is shown to be reached and not only kept.
    explicit CountingSite(int company)
        : m_company(company)
    {
        server().Get(
            R"(/held/(\d+))", [this](const httplib::Request&, httplib::Response& response) {
                {
                    std::unique_lock lock(m_mutex);
                    // Counts requests in progress and keeps the highest count seen, both under the
                    // mutex.
                    m_most = std::max(m_most, ++m_now);
                    m_changed.notify_all();
                    // Waits for company, so a limit is shown to be reached, not only kept.
                    m_changed.wait_for(
                        lock, std::chrono::seconds(3), [this] { return m_now >= m_company; });
                }
                // Keeps each answer open a while longer outside the lock, so requests that overlap
                // are counted together.
                waitUntilStopped(std::chrono::milliseconds(300));
                {
                    std::lock_guard lock(m_mutex);
                    // Drops the count before answering, so the next request from the same job does
                    // not count twice.
                    --m_now;
                }
                response.set_content("<html><body><h1>held</h1></body></html>", "text/html");
            });
        start();
    }
    int most()
    {
        std::lock_guard lock(m_mutex);
        return m_most;
    }

private:
    // m_now and m_most are shared between the server's request threads and the test, and are read
    // and written only under m_mutex.
    int m_company;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_now = 0;
    int m_most = 0;
};

TEST_F(BatchProgramTest, OneHostNeverHasMorePagesThanPerHostAllows)
{
    // Six jobs and a per-host limit of 2 against one host: the peak seen by the site must be
    // exactly 2, and the report must still keep list order.
    CountingSite site(2);
    std::vector<std::string> lines;
    for (int i = 1; i <= 12; ++i)
        lines.push_back(site.url("/held/" + std::to_string(i)));
    const std::string report = m_dir.file("r.csv");
    const ProgramResult result = runBatch({"--folder", out(), "--jobs", "6", "--per-host", "2",
        "--quiet", "--report", report, writeList(lines)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(site.most(), 2);
    const auto rows = readReport(report);
    ASSERT_EQ(rows.size(), lines.size() + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(rows[i + 1][2], lines[i]) << "list order";
        EXPECT_EQ(rows[i + 1][3], "Success") << rows[i + 1][6];
    }
}

} // namespace
} // namespace lumivane::test
