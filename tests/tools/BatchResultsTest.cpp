// What a run tells a reviewer beyond the thumbnails: retries of passing
// failures, the time of each phase, blank and look-alike pages, titles.
#include "tests/snapshot/LoopbackServer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ProgramOutput.h"
#include "tests/tools/ProgramRun.h"

#include "tools/lumivane-batch/ReportFields.h"
#include "tools/lumivane-batch/ReportReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <filesystem>
#include <map>
#include <mutex>

namespace lumivane::test {
namespace {

// Wraps a body in a full document whose html and body have no margin, fill the viewport and are
// white, so thumbnails differ only by what the body adds; head extras such as a title or script go
// just before </head>.
std::string page(const std::string& body, const std::string& head = {})
{
    return "<!DOCTYPE html><html><head><style>html,body{margin:0;height:100%;background:#fff}"
           "h1{margin:0;padding:30px;font:40px sans-serif}</style>"
        + head + "</head><body>" + body + "</body></html>";
}

// /flaky/KEY fails with 503 twice per key, then serves; /late-doc answers
// after lateMs; /late-image adds, once loaded, an image that comes after lateMs;
// /blank is white and empty; /text/WORD and /blocks are pages to tell apart.
class ResultsSite : public LoopbackServer {
public:
    // The one delay for both slow routes; the phase test expects at least two thirds of it, 1000
    // ms, to show up as growth.
    static constexpr int lateMs = 1500;

    ResultsSite()
    {
        // The counter is per captured key, and each test gets its own site. Traced for /flaky/a
        // with --retries 3: requests 1 and 2 get 503, request 3 gets the page titled Back, so the
        // row reports 3 attempts.
        server().Get(R"(/flaky/(\w+))",
            [this](const httplib::Request& request, httplib::Response& response) {
                // httplib may run handlers on several threads at once, and std::map is not safe to
                // change concurrently.
                std::lock_guard lock(m_mutex);
                if (++m_tries[request.matches[1]] <= 2) {
                    response.status = 503;
                    response.set_content("busy", "text/plain");
                    return;
                }
                response.set_content(page("<h1>Back</h1>", "<title>Back</title>"), "text/html");
            });
        // Counts requests so a test can check that a lasting 404 is fetched only once.
        server().Get("/missing", [this](const httplib::Request&, httplib::Response& response) {
            ++m_missing;
            response.status = 404;
            response.set_content("gone", "text/plain");
        });
        server().Get("/fast", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(page("<h1>Fast</h1>"), "text/html");
        });
        // The wait comes before any byte is sent, so the delay belongs to the main document and
        // the test expects it in load_millis.
        server().Get("/late-doc", [this](const httplib::Request&, httplib::Response& response) {
            waitUntilStopped(std::chrono::milliseconds(lateMs));
            response.set_content(page("<h1>Late</h1>"), "text/html");
        });
        // The document itself comes at once; only after onload does the script append an image
        // whose route is slow, so the extra time is expected in settle_millis, not load_millis.
        server().Get("/late-image", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(page("<h1>Image</h1>",
                                     "<script>onload = function () { var i = new Image();"
                                     "i.src = '/image.svg'; document.body.appendChild(i); };"
                                     "</script>"),
                "text/html");
        });
        server().Get("/image.svg", [this](const httplib::Request&, httplib::Response& response) {
            waitUntilStopped(std::chrono::milliseconds(lateMs));
            response.set_content("<svg xmlns='http://www.w3.org/2000/svg' width='50' "
                                 "height='50'><rect width='50' height='50' fill='red'/></svg>",
                "image/svg+xml");
        });
        // Only the shared white style and nothing else: the one page the hash test expects flagged
        // blank.
        server().Get("/blank", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(page(""), "text/html");
        });
        // Each WORD gives the same heading and paragraph with a different first word, so two such
        // pages should get thumbnail hashes only a few bits apart.
        server().Get(
            R"(/text/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
                response.set_content(
                    page("<h1>News of the day</h1><p style='font:24px serif;padding:0 30px'>"
                        + std::string(request.matches[1])
                        + " Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
                          "eiusmod "
                          "tempor incididunt ut labore et dolore magna aliqua.</p>"),
                    "text/html");
            });
        // A two-by-two grid filling the page with black and blue cells on a diagonal: a layout far
        // from the text pages.
        server().Get("/blocks", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(
                page("<div style='display:grid;grid-template-columns:1fr 1fr;height:100%'>"
                     "<div style='background:#000'></div><div></div><div></div>"
                     "<div style='background:#06c'></div></div>"),
                "text/html");
        });
        // Started only after every route is registered.
        start();
    }

    // Read on the test thread while a handler thread may increment it, hence the atomic.
    int missingRequests() const { return m_missing; }

private:
    std::mutex m_mutex;
    std::map<std::string, int> m_tries;
    std::atomic<int> m_missing {0};
};

// The report's rows as field name to value.
std::vector<std::map<std::string, std::string>> reportRows(const std::string& file)
{
    // The first table row is the header; data rows start at index 1, so a report with only a
    // header yields no rows.
    const auto table = readReport(file);
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t i = 1; i < table.size(); ++i) {
        std::map<std::string, std::string> row;
        // Cells past the shorter of header and row are dropped, so a short row just lacks keys.
        // rows[i]["x"] then reads an empty string, while .at() would throw.
        for (std::size_t column = 0; column < table[0].size() && column < table[i].size(); ++column)
            row[table[0][column]] = table[i][column];
        rows.push_back(std::move(row));
    }
    return rows;
}

// Records a non-fatal failure naming the field when it is missing or empty, and returns -1 so the
// caller's arithmetic can go on; std::stoll throws on text that is not a number.
long long number(const std::map<std::string, std::string>& row, const std::string& name)
{
    const auto found = row.find(name);
    EXPECT_TRUE(found != row.end() && !found->second.empty()) << name;
    return found == row.end() || found->second.empty() ? -1 : std::stoll(found->second);
}

class BatchResults : public ::testing::Test {
protected:
    // Each run writes its own report-N.csv, so an earlier run's report is never overwritten. The
    // runs share one output folder, and --no-skip keeps a repeat run from marking rows Skipped.
    // Extra options come before the list path, which must be last. A wrong exit code is reported,
    // not fatal, so the rows can still be checked.
    std::vector<std::map<std::string, std::string>> run(
        const std::vector<std::string>& paths, std::vector<std::string> options, int exitCode)
    {
        std::string list;
        for (const auto& path : paths)
            list += m_site.url(path) + "\n";
        writeFile(m_dir.file("list.txt"), list);
        const std::string report = m_dir.file("report-" + std::to_string(++m_runs) + ".csv");
        std::vector<std::string> args {"--folder", m_dir.file("out"), "--no-skip", "--quiet",
            "--report", report, "--timeout", "20"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(m_dir.file("list.txt"));
        const ProgramResult result = runBatch(args);
        EXPECT_EQ(result.exitCode, exitCode) << result.err;
        return reportRows(report);
    }

    ResultsSite m_site;
    const TempDir m_dir;
    int m_runs = 0;
};

// Exit code 1 because /missing ends in Error. With --retries 1, /flaky/b gets two 503s out of its
// two tries and ends as an Error that keeps the last status.
TEST_F(BatchResults, PassingFailuresAreTriedAgainAndLastingOnesOnce)
{
    auto rows = run({"/flaky/a", "/missing"}, {"--retries", "3"}, 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["status"], "Success") << rows[0]["error"];
    EXPECT_EQ(rows[0]["attempts"], "3");
    EXPECT_EQ(rows[0]["title"], "Back");
    EXPECT_EQ(rows[1]["status"], "Error");
    EXPECT_EQ(rows[1]["attempts"], "1");
    EXPECT_EQ(m_site.missingRequests(), 1) << "a missing page is asked for once";

    rows = run({"/flaky/b"}, {"--retries", "1"}, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["status"], "Error");
    EXPECT_EQ(rows[0]["http_status"], "503");
    EXPECT_EQ(rows[0]["attempts"], "2");
}

TEST_F(BatchResults, EachPhaseTimeGrowsWithItsCause)
{
    // The first page of a run also waits for the browser to start: the control comes later.
    const auto rows = run({"/fast", "/late-doc", "/late-image", "/fast"}, {"--jobs", "1"}, 0);
    ASSERT_EQ(rows.size(), 4u);
    // The last row is the control: with --jobs 1 the rows run one after another, and only the
    // first one also waits for the browser to start.
    const auto& fast = rows[3];
    // Holds for every row: writing takes zero or more ms, and loading plus settling fit inside the
    // whole capture time.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at("url"));
        EXPECT_GE(number(row, "write_millis"), 0);
        EXPECT_LE(number(row, "load_millis") + number(row, "settle_millis"),
            number(row, "capture_millis"));
    }
    // 1500 * 2 / 3 = 1000 ms, a margin under the real delay so scheduling noise cannot fail the
    // test.
    constexpr int grown = ResultsSite::lateMs * 2 / 3;
    EXPECT_GE(number(rows[1], "load_millis") - number(fast, "load_millis"), grown)
        << "a slow main document takes longer to load";
    // The late document's wait is counted in loading, not settling.
    EXPECT_LT(number(rows[1], "settle_millis"), number(rows[1], "load_millis"));
    EXPECT_GE(number(rows[2], "settle_millis") - number(fast, "settle_millis"), grown)
        << "an image the page adds once loaded is waited for while it settles";

    const auto delayed = run({"/fast", "/fast"}, {"--jobs", "1", "--delay", "1500"}, 0);
    ASSERT_EQ(delayed.size(), 2u);
    // Against the row's own settling: a control row of another run may settle
    // a hundred milliseconds slower on a busy machine.
    EXPECT_GE(number(delayed[1], "settle_millis"), 1400) << "the user's delay is part of settling";
    // The user's delay must not leak into loading: the load time stays within 1000 ms of the
    // control's.
    EXPECT_LT(number(delayed[1], "load_millis") - number(fast, "load_millis"), 1000);
}

TEST_F(BatchResults, BlankPagesAreFlaggedAndLookAlikesHaveCloseHashes)
{
    const auto rows = run({"/blank", "/text/Monday", "/text/Friday", "/blocks"}, {}, 0);
    ASSERT_EQ(rows.size(), 4u);
    std::vector<std::uint64_t> hashes;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at("url"));
        // Sixteen hex digits make one 64-bit hash, parsed base 16 for the bit comparison.
        ASSERT_EQ(row.at("thumb_hash").size(), 16u);
        hashes.push_back(std::stoull(row.at("thumb_hash"), nullptr, 16));
    }
    EXPECT_EQ(rows[0].at("blank"), "true");
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].at("blank"), "false") << rows[i].at("url");
    // Hamming distance: the count of differing bits out of 64; 10 is the line between look-alikes
    // and different layouts.
    const auto distance = [&hashes](int a, int b) { return std::popcount(hashes[a] ^ hashes[b]); };
    EXPECT_LE(distance(1, 2), 10) << "two pages that differ in one word";
    EXPECT_GT(distance(1, 3), 10) << "a page of another layout";
    EXPECT_GT(distance(2, 3), 10);
}

TEST_F(BatchResults, GalleryMayLiveInTheOutputFolderAndTitlesAreThePagesOwn)
{
    writeFile(m_dir.file("list.txt"), m_site.url("/fast") + "\n" + m_site.url("/flaky/t") + "\n");
    // The folder does not exist yet, and the gallery and report are put inside it.
    const std::string out = m_dir.file("new/out");
    const ProgramResult result = runBatch({"--folder", out, "--gallery", out + "/index.html",
        "--report", out + "/report.csv", "--retries", "2", "--quiet", m_dir.file("list.txt")});
    // /flaky/t fails twice and succeeds on its third try, allowed by --retries 2, so the run exits
    // 0.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto rows = reportRows(out + "/report.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("title"), "") << "a page without a title has none, not its address";
    EXPECT_EQ(rows[1].at("title"), "Back");
    const std::string gallery = readFile(out + "/index.html");
    // Only the file name: a gallery in the same folder must refer to its thumbnails by bare name.
    const std::string thumbnail = std::filesystem::path(rows[0].at("file")).filename().string();
    EXPECT_NE(gallery.find("src=\"" + thumbnail + "\""), std::string::npos)
        << "thumbnails link relative to the gallery";
    // find equals rfind only when the marker occurs at most once.
    EXPECT_EQ(gallery.find("class=\"title\""), gallery.rfind("class=\"title\""))
        << "only the page with a title shows one";
}

// Every field of the report as text, times left out.
std::vector<std::map<std::string, std::string>> withoutTimes(const std::string& file)
{
    // batch::readReport reads the report itself, with rows and scopes indexed together, so both
    // must have the same length. reportFields joins a row with its scope into named text fields,
    // and the time fields are dropped because they vary from run to run.
    std::vector<std::map<std::string, std::string>> rows;
    const batch::ReadReport report = batch::readReport(file);
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        std::map<std::string, std::string> fields;
        for (const batch::ReportField& field :
            batch::reportFields(report.rows[i], report.scopes[i]))
            fields[field.name] = field.value;
        for (const char* time :
            {"millis", "capture_millis", "load_millis", "settle_millis", "write_millis"})
            fields.erase(time);
        rows.push_back(std::move(fields));
    }
    return rows;
}

// Seven rows, one of them /missing, so every capture may exit 1. The shards alternate CSV and
// JSONL, the merge gets them out of order, and the merged report must match one plain run field
// for field.
TEST_F(BatchResults, MergeOfShardReportsEqualsOnePlainRun)
{
    std::string list;
    for (const char* path :
        {"/text/one", "/missing", "/blank", "/text/two", "/fast", "/blocks", "/text/three"})
        list += m_site.url(path) + "\n";
    writeFile(m_dir.file("list.txt"), list);
    const auto capture = [&](const std::vector<std::string>& options, const std::string& report) {
        std::vector<std::string> args {"--folder", m_dir.file("out"), "--no-skip", "--quiet",
            "--jobs", "2", "--report", m_dir.file(report)};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(m_dir.file("list.txt"));
        const ProgramResult result = runBatch(args);
        // 0 when every row succeeds, 1 when a row such as /missing errors.
        EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << report << result.err;
    };
    capture({}, "plain.csv");
    std::vector<std::string> shards;
    for (int k = 0; k < 4; ++k) {
        // Odd shards write JSONL and even shards CSV, so the merge must read both.
        shards.push_back(m_dir.file("shard-" + std::to_string(k) + (k % 2 ? ".jsonl" : ".csv")));
        capture({"--shard", std::to_string(k) + "/4"}, shards.back());
    }
    // Kept to prove the merge leaves its inputs untouched.
    const std::string shardBytes = readFile(shards[0]);
    const ProgramResult merged = runBatch({"merge", "--report", m_dir.file("all.csv"), "--gallery",
        m_dir.file("all.html"), shards[2], shards[0], shards[3], shards[1]});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    ASSERT_EQ(runBatch({"merge", "--report", m_dir.file("all.jsonl"), shards[0], shards[1],
                           shards[2], shards[3]})
                  .exitCode,
        0);
    const auto plain = withoutTimes(m_dir.file("plain.csv"));
    ASSERT_EQ(plain.size(), 7u);
    // A plain run counts as shard 0 of 1, and the list field starts with its row count, 7.
    EXPECT_EQ(plain[0].at("shard"), "0/1");
    EXPECT_EQ(plain[0].at("list").substr(0, 2), "7:");
    EXPECT_EQ(withoutTimes(m_dir.file("all.csv")), plain);
    EXPECT_EQ(withoutTimes(m_dir.file("all.jsonl")), plain);
    EXPECT_EQ(readFile(shards[0]), shardBytes) << "the shard reports stay as they were";
    const std::string gallery = readFile(m_dir.file("all.html"));
    // The gallery follows list order, not shard order.
    EXPECT_LT(gallery.find("/text/one"), gallery.find("/missing"));
    EXPECT_LT(gallery.find("/blocks"), gallery.find("/text/three"));

    // Reports of another list, and a shard left out.
    writeFile(m_dir.file("list.txt"), list + m_site.url("/fast") + "?again\n");
    // The list now has an eighth row, so this shard report belongs to a different list than the
    // other three.
    capture({"--shard", "1/4"}, "other-1.csv");
    const ProgramResult mixed = runBatch({"merge", "--report", m_dir.file("mixed.csv"), shards[0],
        m_dir.file("other-1.csv"), shards[2], shards[3]});
    EXPECT_EQ(mixed.exitCode, 2);
    EXPECT_NE(mixed.err.find("are reports of different lists"), std::string::npos) << mixed.err;
    const ProgramResult partial = runBatch(
        {"merge", "--report", m_dir.file("partial.csv"), shards[0], shards[1], shards[3]});
    EXPECT_EQ(partial.exitCode, 2);
    EXPECT_NE(partial.err.find("no report holds shard 2/4"), std::string::npos) << partial.err;
    // A refused merge writes no report at all.
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("partial.csv")));
}

} // namespace
} // namespace lumivane::test
