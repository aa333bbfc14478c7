/*
 * Drives BatchScheduler by hand against a pool of fake pages: run() builds a RowSource over a
 * pipe-separated list in memory, a RowPlanner for the shard, FakePages, a CSV report into a string
 * stream and a progress printer, then starts the scheduler. The scheduler hands rows out through
 * FakePages::load, which only records them. The test finishes each page with end(), which passes a
 * PageOutcome to pageEnded. For retries, the clock is m_now in seconds, m_wakes collects the waits
 * the scheduler asks for, and capacityChanged() plays both a timer firing and the pool growing.
 * Free-standing tests cover hostOf, the retry rule, CSV quoting, progress output and list reading.
 */
#include "tools/lumivane-batch/BatchScheduler.h"
#include "tools/lumivane-batch/BatchSettings.h"
#include "tools/lumivane-batch/ReportSinks.h"
#include "tools/lumivane-batch/RetryRule.h"

#include "tests/support/TempDir.h"
#include "urllist/UrlListFormat.h"
#include "urllist/UrlRow.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

namespace lumivane::batch {
namespace {

// Builds only the facts the report shows; anything not set stays empty.
PageFacts pageFacts(std::optional<int> httpStatus, const std::string& finalUrl,
    const std::string& title, std::optional<long long> captureMillis = {})
{
    PageFacts facts;
    facts.httpStatus = httpStatus;
    facts.finalUrl = finalUrl;
    facts.title = title;
    facts.captureMillis = captureMillis;
    return facts;
}

// Pages that end only when the test says so.
class FakePages : public PagePool {
public:
    // load only records page, URL and time limit and never ends a page, so the test decides when
    // each row finishes.
    explicit FakePages(int size)
        : m_size(size)
    {
    }
    int size() const override { return m_size; }
    // The scheduler sees the new size only when it next hands out rows: on capacityChanged() or
    // when a page ends.
    void resize(int size) { m_size = size; }
    void load(int page, const PlannedRow& row) override
    {
        loads.push_back({page, row.row.url, row.timeLimitMs});
    }
    void abandonAll() override { ++abandoned; }

    struct Load {
        int page;
        std::string url;
        int timeLimitMs;
    };
    std::vector<Load> loads;
    int abandoned = 0;

private:
    int m_size;
};

class SchedulerTest : public ::testing::Test {
protected:
    // Clears the stream flags before reusing the input, and rebuilds every object, so one test can
    // run several times; m_reportText is not cleared here. Retries are set only when m_retries is
    // nonzero: 10000 is the per-try time limit in ms, as the time-limit test's loads show, and the
    // clock and wake callbacks are the fake m_now and m_wakes.
    void run(const std::string& list, int pages, Shard shard = {}, int perHost = 0)
    {
        m_input.clear();
        m_input.str(list);
        m_settings.folder = m_dir.path().string();
        m_settings.ext = "jpg";
        m_source = std::make_unique<RowSource>(m_input, ListFormat::pipe, 0);
        m_planner = std::make_unique<RowPlanner>(m_settings, shard);
        m_pages = std::make_unique<FakePages>(pages);
        m_csv = std::make_unique<CsvReport>(m_reportText);
        m_report = std::make_unique<ReportWriter>(std::vector<ReportSink*> {m_csv.get()});
        m_progress
            = std::make_unique<ProgressPrinter>(m_progressText, false, false, [] { return 0.0; });
        m_scheduler = std::make_unique<BatchScheduler>(
            *m_source, *m_planner, *m_pages, *m_report, *m_progress, [this] { ++m_overCalls; });
        m_scheduler->setPerHost(perHost);
        if (m_retries)
            m_scheduler->setRetries({m_retries, 10000, [this] { return m_now; },
                [this](int ms) { m_wakes.push_back(ms); }});
        m_scheduler->start();
    }
    // millis is always 5, which is why finished rows show 5 and never-started rows show 0;
    // transient marks a failure that may be tried again.
    void end(int page, const std::string& status, const std::string& error = {},
        PageFacts facts = {}, bool transient = false)
    {
        PageOutcome outcome;
        outcome.transient = transient;
        outcome.status = status;
        outcome.error = error;
        outcome.millis = 5;
        outcome.page = std::move(facts);
        m_scheduler->pageEnded(page, std::move(outcome));
    }
    std::vector<std::string> reportLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(m_reportText.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    test::TempDir m_dir;
    int m_retries = 0;
    double m_now = 0;
    std::vector<int> m_wakes;
    BatchSettings m_settings;
    std::istringstream m_input;
    std::ostringstream m_reportText;
    std::ostringstream m_progressText;
    std::unique_ptr<RowSource> m_source;
    std::unique_ptr<RowPlanner> m_planner;
    std::unique_ptr<FakePages> m_pages;
    std::unique_ptr<CsvReport> m_csv;
    std::unique_ptr<ReportWriter> m_report;
    std::unique_ptr<ProgressPrinter> m_progress;
    std::unique_ptr<BatchScheduler> m_scheduler;
    int m_overCalls = 0;
};

TEST_F(SchedulerTest, ReportKeepsListOrderWhilePagesEndInAnyOrder)
{
    // Two pages: row 1 goes to page 0 and row 2 to page 1.
    run("a|u1\nb|u2\nc|u3\n", 2);
    ASSERT_EQ(m_pages->loads.size(), 2u);
    // Row 2 fails first, yet only the header is written until row 1 ends. Page 1 is free again and
    // takes row 3.
    end(1, status::error, "HTTP 404", pageFacts(404, "http://h/u2?a=1", "Not found, \"sorry\""));
    EXPECT_EQ(reportLines().size(), 1u); // row 2 waits for row 1
    ASSERT_EQ(m_pages->loads.size(), 3u);
    EXPECT_EQ(m_pages->loads[2].page, 1);
    end(1, status::success, {}, pageFacts(200, "http://h/c", "C", 3));
    end(0, status::success);
    ASSERT_TRUE(m_scheduler->over());
    EXPECT_EQ(m_overCalls, 1);
    // The error row has no file, and its title is quoted with doubled inner quotes because it
    // holds a comma and quotes.
    const auto dir = m_dir.path().string();
    // The columns scripts already read come first and in their order.
    const std::vector<std::string> expected {
        "number,id,url,status,file,millis,error,http_status,final_url,title,capture_millis,"
        "attempts,load_millis,settle_millis,write_millis,settled_by,thumb_hash,blank,list,shard,"
        "warning",
        "1,a,u1,Success," + dir + "/a.jpg,5,,,,,,1,,,,,,,,,",
        "2,b,u2,Error,,5,HTTP 404,404,http://h/u2?a=1,\"Not found, \"\"sorry\"\"\",,1,,,,,,,,,",
        "3,c,u3,Success," + dir + "/c.jpg,5,,200,http://h/c,C,3,1,,,,,,,,,"};
    EXPECT_EQ(reportLines(), expected);
    EXPECT_EQ(m_scheduler->exitCode(), exitRowErrors);
    // "1/?" because nothing set a total.
    EXPECT_NE(m_progressText.str().find("1/? Error u2 (HTTP 404)\n"), std::string::npos);
    EXPECT_NE(m_progressText.str().find("Total: 3  Done: 3  Success: 2  Skipped: 0  Errors: 1\n"),
        std::string::npos);
}

TEST_F(SchedulerTest, RowsGoToThePagesThePoolHasNow)
{
    run("a|u1\nb|u2\nc|u3\nd|u4\n", 1);
    ASSERT_EQ(m_pages->loads.size(), 1u);
    // Growing from 1 to 3 pages and then calling capacityChanged() fills pages 1 and 2 with rows 2
    // and 3.
    m_pages->resize(3);
    m_scheduler->capacityChanged();
    ASSERT_EQ(m_pages->loads.size(), 3u);
    EXPECT_EQ(m_pages->loads[1].page, 1);
    EXPECT_EQ(m_pages->loads[2].page, 2);
    EXPECT_EQ(m_scheduler->inFlight(), 3);
    // Shrunk: a page beyond the size finishes its row and takes no other.
    m_pages->resize(1);
    end(2, status::success);
    EXPECT_EQ(m_pages->loads.size(), 3u);
    end(0, status::success);
    ASSERT_EQ(m_pages->loads.size(), 4u);
    EXPECT_EQ(m_pages->loads[3].page, 0);
    end(1, status::success);
    end(0, status::success);
    EXPECT_TRUE(m_scheduler->over());
    EXPECT_EQ(reportLines().size(), 5u);
}

TEST_F(SchedulerTest, AHostAtItsLimitLetsRowsOfOtherHostsGoFirst)
{
    run("a1|http://a/1\na2|http://A:80/2\na3|a/3\nb1|https://b/1\na4|http://u@a/4\n"
        "f1|file:///x\n",
        5, {}, 2);
    const auto urls = [this] {
        std::vector<std::string> loaded;
        for (const auto& load : m_pages->loads)
            loaded.push_back(load.url);
        return loaded;
    };
    EXPECT_EQ(urls(),
        (std::vector<std::string> {"http://a/1", "http://A:80/2", "https://b/1", "file:///x"}));
    // Page 2 held b1; page 0 held a1, so ending it lets a3 start, and ending page 1 lets a4 start.
    end(2, status::success);
    EXPECT_EQ(m_pages->loads.size(), 4u) << "b ended, a still has two pages";
    end(0, status::success);
    ASSERT_EQ(m_pages->loads.size(), 5u);
    EXPECT_EQ(m_pages->loads[4].url, "a/3");
    end(1, status::success);
    ASSERT_EQ(m_pages->loads.size(), 6u);
    EXPECT_EQ(m_pages->loads[5].url, "http://u@a/4");
    for (const int page : {0, 1, 3})
        end(page, status::success);
    ASSERT_TRUE(m_scheduler->over());
    const auto lines = reportLines();
    ASSERT_EQ(lines.size(), 7u);
    for (std::size_t row = 1; row < lines.size(); ++row)
        EXPECT_EQ(lines[row].substr(0, 2), std::to_string(row) + ",") << "list order";
}

TEST_F(SchedulerTest, ARowWaitingForItsHostKeepsLaterRowsOfItsIdBehindIt)
{
    // One page per host and every row with ID x: row 2 waits for host a, and row 3, though on host
    // b, waits behind row 2 because it shares the ID. So only one load runs at a time.
    run("x|http://a/1\nx|http://a/2\nx|http://b/3\n", 3, {}, 1);
    ASSERT_EQ(m_pages->loads.size(), 1u);
    end(0, status::success);
    ASSERT_EQ(m_pages->loads.size(), 2u);
    EXPECT_EQ(m_pages->loads[1].url, "http://a/2");
    end(0, status::success);
    ASSERT_EQ(m_pages->loads.size(), 3u);
    EXPECT_EQ(m_pages->loads[2].url, "http://b/3");
    end(0, status::success);
    EXPECT_TRUE(m_scheduler->over());
}

TEST_F(SchedulerTest, AnInterruptReportsRowsWaitingForTheirHostPending)
{
    run("a|http://h/1\nb|http://h/2\nc|http://h/3\n", 3, {}, 1);
    ASSERT_EQ(m_pages->loads.size(), 1u);
    // Rows 2 and 3 wait for host h; after the interrupt they never start and are reported Pending
    // with 0 ms and 0 attempts.
    m_scheduler->interrupt(2);
    end(0, status::success);
    ASSERT_TRUE(m_scheduler->over());
    const auto lines = reportLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "2,b,http://h/2,Pending,,0,,,,,,0,,,,,,,,,");
    EXPECT_EQ(lines[3], "3,c,http://h/3,Pending,,0,,,,,,0,,,,,,,,,");
}

TEST(RowGate, HostOfAnAddressAsTheBrowserReadsIt)
{
    // Hosts come out lowercased, with user info, port, path, query and fragment removed and
    // leading spaces trimmed; a bare name counts as a host, IPv6 keeps its brackets, and file,
    // about, data, javascript and empty addresses have no host.
    const struct {
        const char* url;
        const char* host;
    } cases[] = {
        {"http://Example.COM/a", "example.com"},
        {"https://user:pw@example.com:8443/a?b#c", "example.com"},
        {"  example.com/path", "example.com"},
        {"example.com:8080", "example.com"},
        {"http://[::1]:8080/", "[::1]"},
        {"HTTP://127.0.0.1:5000", "127.0.0.1"},
        {"file:///etc/hosts", ""},
        {"about:blank", ""},
        {"data:text/html,<p>x</p>", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hostOf(c.url), c.host) << c.url;
}

TEST_F(SchedulerTest, EmptyListEndsAtOnceWithExitZero)
{
    // With nothing to read, the scheduler is over right after start(), the report holds just the
    // header and the totals are all zero.
    run("", 2);
    EXPECT_TRUE(m_scheduler->over());
    EXPECT_EQ(m_scheduler->exitCode(), exitAllDone);
    EXPECT_EQ(reportLines().size(), 1u);
    EXPECT_EQ(m_progressText.str(), "Total: 0  Done: 0  Success: 0  Skipped: 0  Errors: 0\n");
}

TEST_F(SchedulerTest, SkippedRowsNeedNoPageAndDuplicatesWaitAndWarn)
{
    // An existing old.jpg makes both rows with ID old Skipped without a page; the second also
    // warns that it shares row 1's ID.
    test::writeFile(m_dir.file("old.jpg"), "x");
    run("old|u1\ndup|u2\ndup|u3\nold|u4\nslash/id|u5\n", 3);
    // Row 3 shares its ID with row 2, which is still loading: it must not start.
    ASSERT_EQ(m_pages->loads.size(), 1u);
    end(0, status::success);
    ASSERT_EQ(m_pages->loads.size(), 2u);
    EXPECT_EQ(m_pages->loads[1].url, "u3");
    end(0, status::success);
    ASSERT_TRUE(m_scheduler->over());
    const auto lines = reportLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines[1].find(",Skipped,"), std::string::npos);
    EXPECT_NE(lines[3].find("warning: same ID as row 2, whose thumbnail file this row replaced"),
        std::string::npos);
    EXPECT_NE(lines[4].find(",Skipped,"), std::string::npos);
    EXPECT_NE(lines[4].find("warning: same ID as row 1"), std::string::npos);
    // An ID containing "/" fails without a page, so its millis are 0.
    EXPECT_NE(
        lines[5].find("5,slash/id,u5,Error,,0,\"the ID contains \"\"/\"\""), std::string::npos);
    EXPECT_EQ(m_scheduler->exitCode(), exitRowErrors);
    // Rows 2 and 3 succeed, rows 1 and 4 are skipped, and row 5 fails.
    EXPECT_NE(m_progressText.str().find("Total: 5  Done: 5  Success: 2  Skipped: 2  Errors: 1\n"),
        std::string::npos);
}

TEST_F(SchedulerTest, AnErrorWithoutAReasonStillSaysWhy)
{
    run("a|u1\nb|u2\n", 2);
    // Both an empty reason and a blank one are replaced by the fixed message.
    end(0, status::error, "");
    end(1, status::error, " ");
    const auto lines = reportLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(
        lines[1], "1,a,u1,Error,,5,the page failed and the browser gave no reason,,,,,1,,,,,,,,,");
    EXPECT_EQ(
        lines[2], "2,b,u2,Error,,5,the page failed and the browser gave no reason,,,,,1,,,,,,,,,");
}

TEST_F(SchedulerTest, ShardsCoverEveryRowExactlyOnce)
{
    std::string list;
    // Ten rows over three shards: shard 0 gets ids 0, 3, 6, 9 (four rows) and the others get three
    // each. Each shard starts with a fresh FakePages, so its loads cover only that shard.
    for (int i = 0; i < 10; ++i)
        list += "id" + std::to_string(i) + "|u" + std::to_string(i) + "\n";
    std::vector<int> seen(10, 0);
    for (int k = 0; k < 3; ++k) {
        m_reportText.str("");
        run(list, 1, {k, 3});
        while (!m_scheduler->over())
            end(0, status::success);
        for (const auto& load : m_pages->loads)
            ++seen.at(static_cast<std::size_t>(std::stoi(load.url.substr(1))));
        EXPECT_EQ(m_planner->shardSize(10), k == 0 ? 4 : 3);
        EXPECT_EQ(m_scheduler->counters().total, m_planner->shardSize(10));
    }
    EXPECT_EQ(seen, std::vector<int>(10, 1));
}

TEST_F(SchedulerTest, InterruptFinishesPagesInFlightAndReportsTheRestPending)
{
    run("a|u1\nb|u2\nc|u3\nd|u4\n", 2);
    // The first interrupt lets the pages in flight finish, so the scheduler is not over yet.
    m_scheduler->interrupt(15);
    EXPECT_FALSE(m_scheduler->over());
    end(0, status::success);
    EXPECT_EQ(m_pages->loads.size(), 2u); // nothing new starts
    // A second interrupt gives up on the page still loading through abandonAll.
    m_scheduler->interrupt(15);
    EXPECT_EQ(m_pages->abandoned, 1);
    end(1, status::pending, "interrupted");
    ASSERT_TRUE(m_scheduler->over());
    // 143 = 128 + the 15 passed to interrupt.
    EXPECT_EQ(m_scheduler->exitCode(), 143);
    const auto lines = reportLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "2,b,u2,Pending,,5,interrupted,,,,,1,,,,,,,,,");
    // Rows 3 and 4 never started: Pending with 0 ms and 0 attempts.
    EXPECT_EQ(lines[4], "4,d,u4,Pending,,0,,,,,,0,,,,,,,,,");
    EXPECT_NE(m_progressText.str().find("Total: 4  Done: 1  Success: 1  Skipped: 0  Errors: 0"),
        std::string::npos);
}

TEST_F(SchedulerTest, PassingFailuresComeBackOnAFreePageAfterTheirWait)
{
    // Two retries, one page. Row 1 fails at t = 0 and is due again 1000 ms later; the page takes
    // rows 2 and 3 meanwhile. Free at t = 0.5, the page asks for a 500 ms wake-up. At t = 1.0 row
    // 1 reloads and fails again, now due 2000 ms later at 3.0. A wake at 2.9 is early and asks for
    // 100 ms more.
    m_retries = 2;
    run("a|u1\nb|u2\nc|u3\n", 1);
    end(0, status::error, "HTTP 503", pageFacts(503, "u1", ""), true);
    EXPECT_TRUE(m_wakes.empty()) << "no page is free to wait for";
    ASSERT_EQ(m_pages->loads.size(), 2u) << "the page goes on with the next row meanwhile";
    EXPECT_EQ(m_pages->loads[1].url, "u2");
    end(0, status::error, "HTTP 404", pageFacts(404, "u2", ""));
    EXPECT_EQ(m_pages->loads[2].url, "u3") << "a lasting failure is not tried again";
    m_now = 0.5;
    end(0, status::success);
    EXPECT_FALSE(m_scheduler->over()) << "row 1 still waits";
    EXPECT_EQ(m_wakes, std::vector<int> {500}) << "the free page waits for row 1's retry";
    m_now = 1.0;
    m_scheduler->capacityChanged();
    ASSERT_EQ(m_pages->loads.size(), 4u);
    EXPECT_EQ(m_pages->loads[3].url, "u1");
    end(0, status::error, "connection reset (-101)", {}, true);
    EXPECT_EQ(m_wakes, (std::vector<int> {500, 2000})) << "the wait doubles";
    m_now = 2.9;
    m_scheduler->capacityChanged();
    EXPECT_EQ(m_pages->loads.size(), 4u) << "a timer that fires early loads nothing";
    EXPECT_EQ(m_wakes, (std::vector<int> {500, 2000, 100})) << "but asks again";
    m_now = 3.0;
    m_scheduler->capacityChanged();
    end(0, status::success);
    ASSERT_TRUE(m_scheduler->over());
    const auto lines = reportLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[1].find("u1,Success,"), std::string::npos) << lines[1];
    // The attempts field comes right after capture_millis, and then the empty later fields.
    EXPECT_TRUE(lines[1].ends_with(",3,,,,,,,,,")) << "three attempts: " << lines[1];
    EXPECT_NE(lines[2].find(",HTTP 404,404,u2,,,1,"), std::string::npos) << lines[2];
    EXPECT_EQ(m_scheduler->exitCode(), exitRowErrors);
}

TEST_F(SchedulerTest, RetriesEndWithTheLastErrorWhenTriesOrTimeRunOut)
{
    // Out of tries: the second 502 ends the row with that last reason and 2 attempts.
    m_retries = 1;
    run("a|u1\n", 1);
    end(0, status::error, "HTTP 502", pageFacts(502, "u1", ""), true);
    m_now = 1.0;
    m_scheduler->capacityChanged();
    end(0, status::error, "HTTP 502", pageFacts(502, "u1", ""), true);
    ASSERT_TRUE(m_scheduler->over());
    EXPECT_NE(reportLines()[1].find(",Error,,5,HTTP 502,502,u1,,,2,"), std::string::npos);

    // Timeouts of 10 s: the third try gets only what is left of 3 x 10 s.
    m_retries = 2;
    m_now = 0;
    m_wakes.clear();
    m_reportText.str("");
    run("a|u1\n", 1);
    m_now = 10;
    end(0, status::error, "timed out after 10 s while loading", {}, true);
    m_now = 11;
    m_scheduler->capacityChanged();
    ASSERT_EQ(m_pages->loads.size(), 2u);
    EXPECT_EQ(m_pages->loads[1].timeLimitMs, 10000);
    m_now = 21;
    end(0, status::error, "timed out after 10 s while loading", {}, true);
    m_now = 23;
    m_scheduler->capacityChanged();
    ASSERT_EQ(m_pages->loads.size(), 3u);
    EXPECT_EQ(m_pages->loads[2].timeLimitMs, 7000);
    m_now = 30;
    end(0, status::error, "timed out after 7 s while loading", {}, true);
    ASSERT_TRUE(m_scheduler->over()) << "the row's 30 s are used up";
    // Each failure leaves the only page free, so each wait is asked for at once: 1000 and then
    // 2000 ms.
    EXPECT_EQ(m_wakes, (std::vector<int> {1000, 2000}));
    EXPECT_NE(reportLines()[1].find(",Error,,5,timed out after 7 s while loading,,,,,3,"),
        std::string::npos);
}

TEST_F(SchedulerTest, ALaterRowOfTheIdWaitsForTheRetry)
{
    m_retries = 1;
    // Row 2 has the same ID, so it would write the same file; it waits for row 1 even during row
    // 1's retry wait, though page 1 is free.
    run("a|http://h/1\na|http://h/2\n", 2);
    ASSERT_EQ(m_pages->loads.size(), 1u);
    end(0, status::error, "HTTP 503", pageFacts(503, "http://h/1", ""), true);
    EXPECT_EQ(m_pages->loads.size(), 1u) << "row 2 writes the same file: it waits";
    m_now = 1.0;
    m_scheduler->capacityChanged();
    ASSERT_EQ(m_pages->loads.size(), 2u);
    EXPECT_EQ(m_pages->loads[1].url, "http://h/1");
    end(0, status::success);
    ASSERT_EQ(m_pages->loads.size(), 3u);
    EXPECT_EQ(m_pages->loads[2].url, "http://h/2");
}

TEST_F(SchedulerTest, InterruptReportsRowsWaitingToBeTriedAgainPending)
{
    m_retries = 3;
    // Row 1 fails and waits for its retry while the page takes row 2. After the interrupt, row 1
    // never comes back and is reported Pending with 0 ms and its 1 attempt.
    run("a|u1\nb|u2\n", 1);
    end(0, status::error, "connection refused (-102)", {}, true);
    m_scheduler->interrupt(2);
    end(0, status::success);
    ASSERT_TRUE(m_scheduler->over());
    const auto lines = reportLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("u1,Pending,,0,,,,,,1,"), std::string::npos) << lines[1];
}

TEST(RetryRule, OnlyPassingFailuresAreTriedAgain)
{
    // Only 429, 502, 503 and 504 among HTTP statuses count as passing failures, and among network
    // errors only certain codes, and only when the code ends the reason; the "Connection" case
    // shows that capital letters do not matter.
    const struct {
        std::optional<int> httpStatus;
        const char* reason;
        bool transient;
    } cases[] = {
        {503, "HTTP 503", true},
        {429, "HTTP 429", true},
        {502, "HTTP 502", true},
        {504, "HTTP 504", true},
        {404, "HTTP 404", false},
        {500, "HTTP 500", false},
        {{}, "Connection refused (-102)", true},
        {{}, "connection reset (-101)", true},
        {{}, "connection closed (-100)", true},
        {{}, "empty response (-324)", true},
        {{}, "Host not found (-105)", false},
        {{}, "unknown URL scheme (-302)", false},
        {{}, "the page started a download", false},
        {{}, "(-102) at the start", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transientFailure(c.httpStatus, c.reason), c.transient) << c.reason;
    // The argument is the try about to start: 1000 ms before the second, 2000 before the third,
    // and 30000 for the eleventh, where the doubling is capped.
    EXPECT_EQ(retryBackoffMs(2), 1000);
    EXPECT_EQ(retryBackoffMs(3), 2000);
    EXPECT_EQ(retryBackoffMs(11), 30000);
}

TEST(ReportWriter, QuotesOnlyFieldsThatNeedIt)
{
    // A field is quoted only for a comma, a quote or a newline, and inner quotes are doubled.
    EXPECT_EQ(csvField("plain text"), "plain text");
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("two\nlines"), "\"two\nlines\"");
}

TEST(ProgressPrinter, TerminalRewritesOneLineAndEndsWithTheTotals)
{
    std::ostringstream out;
    double now = 0;
    // In terminal mode each update starts with a carriage return and the ANSI erase-line code, so
    // it overwrites one line.
    ProgressPrinter progress(out, true, false, [&now] { return now; });
    progress.setTotal(4);
    RunCounters counters {4, 0, 0, 0};
    RowResult row;
    row.number = "1";
    row.id = "a";
    row.url = "u";
    row.status = status::success;
    // 1 page in 2 s is 0.5 pages/s; the other 3 pages at that rate give an ETA of 6 s.
    now = 2;
    counters.done = counters.success = 1;
    progress.rowEnded(row, counters);
    progress.finish(counters);
    EXPECT_EQ(out.str(),
        "\r\033[K1/4  success 1  errors 0  0.5 pages/s  ETA 0m06s\r\033[K"
        "Total: 4  Done: 1  Success: 1  Skipped: 0  Errors: 0\n");
}

TEST(RowSource, StreamsRowsNumberedFromOneAcrossPieces)
{
    std::string list;
    for (int i = 0; i < 100000; ++i)
        list += "http://h/" + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    std::istringstream in(list);
    RowSource source(in, ListFormat::oneUrlPerLine, 1);
    long long rows = 0;
    while (auto row = source.next()) {
        ASSERT_EQ(row->number, std::to_string(rows + 1));
        ASSERT_EQ(row->url, "http://h/" + std::to_string(rows));
        ++rows;
    }
    EXPECT_EQ(rows, 100000);
    std::istringstream again(list);
    const auto survey = surveyList(again);
    ASSERT_TRUE(survey);
    EXPECT_EQ(survey->rows, 100000);
    // Rebuilt with every CR removed: the same rows must give the same fingerprint, and one more
    // row a different one.
    std::istringstream unixLines(list);
    std::string crlfFree;
    for (std::string line; std::getline(unixLines, line);)
        crlfFree += line.substr(0, line.find('\r')) + "\n";
    std::istringstream sameRows(crlfFree);
    EXPECT_EQ(surveyList(sameRows)->fingerprint, survey->fingerprint);
    std::istringstream otherRows(crlfFree + "http://h/more\n");
    EXPECT_NE(surveyList(otherRows)->fingerprint, survey->fingerprint);
}

} // namespace
} // namespace lumivane::batch
