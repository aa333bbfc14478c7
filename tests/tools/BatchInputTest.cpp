// What lumivane-batch makes of lists and options, run as a program.
#include "tests/support/NoStatusPanels.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ProgramOutput.h"
#include "tests/tools/ProgramRun.h"

#include "urllist/UrlList.h"
#include "urllist/UrlListImport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <unistd.h>

namespace lumivane::test {
namespace {

// tsvRows splits text into lines at '\n' and each line at every tab, keeping empty fields, so n
// tabs give n+1 fields. A final '\n' adds no empty row, and a '\r' before it would stay in the
// last field.
std::vector<std::vector<std::string>> tsvRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        rows.push_back(fields);
    }
    return rows;
}

// Line ends of every kind, a byte-order mark, blanks kept, separators first,
// last or missing, a duplicate, no end on the last line and bytes after a NUL.
const std::string trickyList = std::string("\xEF\xBB\xBFhttp://bom.example/\r\n"
                                           "http://a.b/ two  \r\n"
                                           "\r\n"
                                           "k|x|y\r"
                                           "http://c,d,e\n\r"
                                           "|lead\n"
                                           ",comma-first\n"
                                           "no separator here\n"
                                           "HTTP://WWW.A.B/X/Y.Z\n"
                                           "dup\n"
                                           "dup\n"
                                           "last-without-end\0after the nul\n",
    218);

TEST(BatchDryRun, RowsEqualTheDesktopImportInEveryFormat)
{
    // Each case pairs the program's --list-format and --ids values with the ListFormat and
    // linkType that loadListFile takes for the same list.
    const struct {
        const char* format;
        const char* ids;
        ListFormat listFormat;
        int linkType;
    } cases[] = {
        {"url", "md5", ListFormat::oneUrlPerLine, 0},
        {"url", "url", ListFormat::oneUrlPerLine, 1},
        {"pipe", "md5", ListFormat::pipe, 0},
        {"comma", "url", ListFormat::comma, 1},
    };
    TempDir dir;
    const std::string listFile = dir.file("tricky.txt");
    writeFile(listFile, trickyList);
    // The size of 218 bytes confirms that the NUL and the bytes after it reached the file.
    // Building the string from a plain char pointer would have stopped at the NUL.
    ASSERT_EQ(readFile(listFile).size(), 218u);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.ids);
        UrlList imported;
        NoStatusPanels panels;
        loadListFile(imported, panels, listFile, c.listFormat, c.linkType);
        // Thirteen rows are expected from the import in every case. The dry run's output is
        // compared against these rows.
        ASSERT_EQ(imported.count(), 13u);
        // The third row's thumbnail exists, so it (and any row sharing its ID) is skipped.
        const std::string folder = dir.file(std::string("out-") + c.format + c.ids);
        std::filesystem::create_directories(folder);
        // This writes a placeholder thumbnail named by the third row's ID, with the .gif extension
        // matching --format gif.
        writeFile(folder + "/" + imported.row(2).id + ".gif", "x");

        const ProgramResult result = runBatch({"--dry-run", "--folder", folder, "--format", "gif",
            "--list-format", c.format, "--ids", c.ids, listFile});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto rows = tsvRows(result.out);
        // The dry run prints one tab-separated row per list row on stdout: number, id, url and
        // status.
        ASSERT_EQ(rows.size(), imported.count()) << result.out;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const UrlRow& row = imported.row(i);
            const bool skipped = row.id == imported.row(2).id;
            // An ID holding "/" cannot name a file: the run would end it "Error".
            const char* status = row.id.find('/') != std::string::npos ? "Error"
                : skipped                                              ? "Skipped"
                                                                       : "Pending";
            EXPECT_EQ(rows[i], (std::vector<std::string> {row.number, row.id, row.url, status}));
        }
        EXPECT_EQ(result.err, "");
        // The folder still holds only the marker file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
            << "a dry run writes nothing";
    }
}

TEST(BatchDryRun, ShardsCoverEveryRowExactlyOnce)
{
    TempDir dir;
    std::string list;
    // Eleven rows over three shards give 4, 4 and 3 rows.
    for (int i = 0; i < 11; ++i)
        list += "http://h/" + std::to_string(i) + "\n";
    writeFile(dir.file("l.txt"), list);
    std::multiset<std::string> numbers;
    for (const char* shard : {"0/3", "1/3", "2/3"}) {
        const ProgramResult result = runBatch(
            {"--dry-run", "--folder", dir.path().string(), "--shard", shard, dir.file("l.txt")});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        for (const auto& row : tsvRows(result.out)) {
            // Row numbers start at 1, and shard k of 3 takes rows whose index modulo 3 is k. For
            // example, row 5 has index 4, and 4 % 3 = 1, so it belongs to "1/3".
            const int index = std::stoi(row[0]) - 1;
            EXPECT_EQ(index % 3, shard[0] - '0');
            numbers.insert(row[0]);
        }
    }
    // The multiset keeps duplicates, so a size of 11 together with each count being 1 proves that
    // no row was missed or printed twice.
    ASSERT_EQ(numbers.size(), 11u);
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(numbers.count(std::to_string(i)), 1u) << i;
}

TEST(BatchInput, BadUsageIsRefusedWithAClearMessageBeforeAnyPageLoads)
{
    TempDir dir;
    writeFile(dir.file("l.txt"), "http://127.0.0.1:9/\n");
    writeFile(dir.file("a-file"), "x");
    const std::string list = dir.file("l.txt");
    const std::string out = dir.file("out");
    // Each invocation is expected to be refused with a message. In the scale case, 8000x600 at
    // scale 3 gives 8000*3 by 600*3, which is 24000x1800. 5000000000 does not fit in 32 bits.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--bogus", list}, "unknown option \"--bogus\""},
        {{"--folder", out, "--jobs", "zero", list}, "--jobs takes a whole number"},
        {{"--folder", out, "--browser", "0x600", list}, "browser size 0x600 is out of range"},
        {{"--folder", out, "--browser", "100000x100000", list}, "out of range"},
        {{"--folder", out, "--thumb", "0x0", "--no-keep-aspect", list}, "thumbnail size 0x0"},
        {{"--folder", out, "--thumb", "5000000000x1", list}, "--thumb takes WIDTHxHEIGHT"},
        {{"--folder", out, dir.file("missing.txt")}, "cannot read the list file"},
        {{"--folder", out, dir.path().string()}, "it is a folder"},
        {{"--folder", dir.file("a-file") + "/sub", list}, "cannot create the output folder"},
        {{"--folder", out, "--report", dir.file("no/such/r.csv"), list},
            "cannot create the report"},
        {{list}, "no output folder"},
        {{"--folder", out}, "no LISTFILE"},
        {{"--folder", out, "--scale", "5", list}, "--scale takes a whole number from 1 to 4"},
        {{"--folder", out, "--browser", "8000x600", "--scale", "3", list},
            "--scale 3 with browser size 8000x600 makes a page image of 24000x1800 pixels"},
        {{"--folder", out, "--full-page-max", "0", list}, "--full-page-max takes a whole number"},
    };
    // A usage error exits with code 2 and prints a message prefixed with the program's name. Each
    // case is expected to finish in under 5 s.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramResult result = runBatch(c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("lumivane-batch: "), std::string::npos);
        EXPECT_LT(result.seconds, 5);
    }
    // No case may have created the output folder.
    EXPECT_FALSE(std::filesystem::exists(out)) << "refused before anything was made";
}

TEST(BatchInput, EmptyListEndsAtOnce)
{
    TempDir dir;
    writeFile(dir.file("empty.txt"), "");
    const ProgramResult result = runBatch(
        {"--folder", dir.file("out"), "--report", dir.file("r.csv"), dir.file("empty.txt")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The summary is the last line on stderr.
    EXPECT_EQ(lastLine(result.err), "Total: 0  Done: 0  Success: 0  Skipped: 0  Errors: 0");
    // Even with zero rows the report gets its 21-column header. The columns used elsewhere are url
    // at index 2, status at 3, file at 4 and error at 6.
    EXPECT_EQ(readFile(dir.file("r.csv")),
        "number,id,url,status,file,millis,error,http_status,final_url,title,capture_millis,"
        "attempts,load_millis,settle_millis,write_millis,settled_by,thumb_hash,blank,list,shard,"
        "warning\n");
}

TEST(BatchDryRun, AnIdThatCannotNameAFileIsAnError)
{
    TempDir dir;
    // The list named "-" is read from stdin, which is runBatch's second argument. The IDs "../up"
    // and "sub/x" contain "/".
    const ProgramResult dry
        = runBatch({"--dry-run", "--folder", dir.file("out"), "--list-format", "pipe", "-"},
            "ok|http://127.0.0.1:9/a\n../up|http://127.0.0.1:9/b\nsub/x|http://127.0.0.1:9/c\n");
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    const auto rows = tsvRows(dry.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][3], "Pending");
    EXPECT_EQ(rows[1][3], "Error");
    EXPECT_EQ(rows[2][3], "Error");
}

TEST(BatchFiles, AReportThatCannotBeWrittenIsAnErrorWithItsReason)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("out"));
    writeFile(dir.file("out/a.jpg"), "x");
    // A report on a full disk; every row is skipped, so only the report can fail.
    const std::string report = dir.file("r.csv");
    // Writes to /dev/full fail with ENOSPC, and the symlink sends the report there. Because
    // out/a.jpg already exists, row a is skipped, so only the report can fail.
    std::filesystem::create_symlink("/dev/full", report);
    const ProgramResult run
        = runBatch({"--folder", dir.file("out"), "--list-format", "pipe", "--report", report, "-"},
            "a|http://127.0.0.1:9/a\n");
    // A failed report write makes the run exit 1 and names the OS error in its message.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cannot write the report \"" + report + "\": No space left on device"),
        std::string::npos)
        << run.err;
}

TEST(BatchFiles, TemporaryFilesOfAKilledRunAreRemovedAndNothingElse)
{
    TempDir dir;
    const std::string out = dir.file("out");
    const std::string pages = dir.file("pages");
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(pages);
    // 2^22 + 1 is above any process id Linux hands out.
    const std::string gone = std::to_string((1 << 22) + 1);
    const std::string self = std::to_string(getpid());
    // Stale names have the form ".name.pid.counter.tmp" with a dead process id and a last write
    // time an hour ago.
    const std::vector<std::string> stale {
        out + "/.a.jpg." + gone + ".0.tmp", pages + "/.a.bmp." + gone + ".17.tmp"};
    // Each kept file misses exactly one condition of the stale names. One has a live process id
    // (this test's), one has no leading dot, one has a counter that is not a number, one has an
    // unrelated name, and one is recent.
    const std::vector<std::string> kept {out + "/.a.jpg." + self + ".0.tmp", // its writer lives
        out + "/a.jpg." + gone + ".0.tmp", out + "/.a.jpg." + gone + ".x.tmp", out + "/notes.tmp",
        out + "/.fresh.jpg." + gone + ".1.tmp"};
    // Every file except the fresh one is dated an hour back, so only the age condition separates
    // the fresh file from the stale ones.
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& files : {stale, kept}) {
        for (const auto& file : files) {
            writeFile(file, "partial");
            if (file.find("fresh") == std::string::npos)
                std::filesystem::last_write_time(file, anHourAgo);
        }
    }
    // The empty list on stdin shows that the cleanup does not depend on any row. It covers both
    // the output folder and the --page-images folder.
    const ProgramResult run = runBatch(
        {"--folder", out, "--page-images", pages, "--list-format", "pipe", "--quiet", "-"}, "");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const auto& file : stale)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    for (const auto& file : kept)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

TEST(BatchInput, HundredThousandLinesStreamFromStandardInput)
{
    TempDir dir;
    std::string list;
    // All rows share the ID "same", and lines end in CRLF.
    for (int i = 0; i < 100000; ++i)
        list += "same|http://127.0.0.1:9/" + std::to_string(i) + "\r\n";
    std::filesystem::create_directories(dir.file("out"));
    // Because same.jpg exists, every row is skipped.
    writeFile(dir.file("out/same.jpg"), "x");

    const ProgramResult dry
        = runBatch({"--dry-run", "--folder", dir.file("out"), "--list-format", "pipe", "-"}, list);
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    const auto rows = tsvRows(dry.out);
    ASSERT_EQ(rows.size(), 100000u);
    // The last row is numbered 100000 and carries URL index 99999, since the loop counts from 0.
    EXPECT_EQ(rows.back(),
        (std::vector<std::string> {"100000", "same", "http://127.0.0.1:9/99999", "Skipped"}));

    // Every row's thumbnail exists: the whole list flows through without a page.
    const std::string report = dir.file("r.csv");
    const ProgramResult run = runBatch(
        {"--folder", dir.file("out"), "--list-format", "pipe", "--report", report, "-"}, list);
    ASSERT_EQ(run.exitCode, 0) << lastLine(run.err);
    EXPECT_EQ(
        lastLine(run.err), "Total: 100000  Done: 100000  Success: 0  Skipped: 100000  Errors: 0");
    const std::string text = readFile(report);
    // The report has 100001 newlines, one for the header and one for each of the 100000 rows.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100001);
    EXPECT_LT(run.seconds, 60);
}

} // namespace
} // namespace lumivane::test
