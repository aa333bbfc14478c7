/*
 * Runs the lumivane-brand executable as a child process against a local RawHttpServer and checks
 * its news subcommand end to end. brandTool builds a shell command inside a TempDir, sends stdout
 * and stderr to files, and returns both with the exit code. profile makes the tagged settings text
 * that the tool reads. SetUp writes a Gold profile pointing at the server's /news path, and each
 * test queues replies in the order the tool's requests will use them, then inspects the recorded
 * request bytes. The tests expect exit code 0 on success, 1 when a request or the profile's tier
 * fails, and 2 for bad arguments.
 */
#include "tests/support/RawHttpServer.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace lumivane {
namespace {

using test::RawHttpServer;
using test::TempDir;

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

ToolRun brandTool(const TempDir& dir, const std::string& arguments)
{
    // Without LUMIVANE_BIN_DIR the path falls back to ".", and since the command first changes
    // into the temp folder, the tool is then looked up there.
    const char* bin = std::getenv("LUMIVANE_BIN_DIR");
    // The outer timeout only stops a tool that would otherwise hang the test run.
    const std::string command = "cd '" + dir.path().string() + "' && timeout 20 '"
        + std::string(bin ? bin : ".") + "/lumivane-brand' " + arguments
        + " > tool.out 2> tool.err";
    // std::system returns a wait status rather than the tool's own exit code, so it is decoded
    // below.
    const int status = std::system(command.c_str());
    // WEXITSTATUS is read only when the shell exited normally; a shell ended by a signal gives -1,
    // which matches none of the expected codes.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::readFile(dir.file("tool.out")),
        test::readFile(dir.file("tool.err"))};
}

// Lines end in CRLF, and only the tier and gold URL vary. BranderCode NT9 and GoldPublID g55 are
// what the first test later finds as prodcode and memusername.
std::string profile(const std::string& tier, const std::string& goldUrl)
{
    return "<%%ApplicationName%%>News Try<%%/ApplicationName%%>\r\n"
           "<%%BranderCode%%>NT9<%%/BranderCode%%>\r\n"
           "<%%BranderType%%>"
        + tier
        + "<%%/BranderType%%>\r\n"
          "<%%GoldNewsBaseURL%%>"
        + goldUrl
        + "<%%/GoldNewsBaseURL%%>\r\n"
          "<%%GoldPublID%%>g55<%%/GoldPublID%%>\r\n";
}

class BrandNewsCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Written before each test so every tool run can name gold.txt; server.url("/news") is the
        // base the tool adds getlastnews.php or getnewsdetails.php to.
        test::writeFile(dir.file("gold.txt"), profile("Gold", server.url("/news")));
    }

    RawHttpServer server;
    TempDir dir;
};

TEST_F(BrandNewsCommand, EachRequestPrintsWhatCameBack)
{
    // Replies are served in queue order: latest, then list, then details. Records are split at the
    // 0xAF byte and the trailing OK ends them; latest prints only the first record's id and title,
    // one per line.
    server.addReply(RawHttpServer::reply(200, "13^Spring^2008-03-05\xAFOK"));
    // The CRLF after the closing OK must not show up in the printed list.
    server.addReply(RawHttpServer::reply(200,
        "13^Spring^d1\xAF"
        "12^Winter^d2\xAFOK\r\n"));
    // The $3C and $3E escapes come out as angle brackets, and details prints the text with no
    // trailing newline.
    server.addReply(RawHttpServer::reply(200, "$3Cb$3EHi$3C/b$3E\xAFOK"));

    const ToolRun latest = brandTool(dir, "news --plain gold.txt latest");
    EXPECT_EQ(latest.exitCode, 0) << latest.err;
    EXPECT_EQ(latest.out, "NewsId=13\nTitle=Spring\n");
    const ToolRun list = brandTool(dir, "news --plain gold.txt list");
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "13^Spring^d1\n12^Winter^d2\n");
    const ToolRun details = brandTool(dir, "news --plain gold.txt details 12");
    EXPECT_EQ(details.exitCode, 0) << details.err;
    EXPECT_EQ(details.out, "<b>Hi</b>");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        // Every request is a multipart form carrying the publisher id, the brander code and BG as
        // the tier code for a Gold profile.
        EXPECT_NE(request.bytes.find("name=\"memusername\"\r\n\r\ng55\r\n"), std::string::npos);
        EXPECT_NE(request.bytes.find("name=\"prodcode\"\r\n\r\nNT9\r\n"), std::string::npos);
        EXPECT_NE(request.bytes.find("name=\"prodtype\"\r\n\r\nBG\r\n"), std::string::npos);
    }
    // rfind from position 0 tests for a prefix, so the request line must open the bytes. latest
    // and list both post to getlastnews.php and differ only in conttype.
    EXPECT_EQ(requests[0].bytes.rfind("POST /news/getlastnews.php HTTP/1.0\r\n", 0), 0u);
    EXPECT_NE(requests[0].bytes.find("name=\"conttype\"\r\n\r\nlastcode\r\n"), std::string::npos);
    EXPECT_NE(requests[1].bytes.find("name=\"conttype\"\r\n\r\nall\r\n"), std::string::npos);
    EXPECT_EQ(requests[2].bytes.rfind("POST /news/getnewsdetails.php HTTP/1.0\r\n", 0), 0u);
    EXPECT_NE(requests[2].bytes.find("name=\"newsid\"\r\n\r\n12\r\n"), std::string::npos);
}

TEST_F(BrandNewsCommand, FailuresGoToStandardErrorWithExitOne)
{
    // INVALIDUSER is turned into a publisher id error instead of being printed as news, and the
    // 404 into a news site error.
    server.addReply(RawHttpServer::reply(200, "INVALIDUSER"));
    server.addReply(RawHttpServer::reply(404, "gone"));
    const ToolRun invalid = brandTool(dir, "news --plain gold.txt latest");
    EXPECT_EQ(invalid.exitCode, 1);
    EXPECT_EQ(invalid.out, "");
    EXPECT_NE(invalid.err.find("There is a trouble with the Publisher Id. Contact your provider."),
        std::string::npos)
        << invalid.err;
    const ToolRun missing = brandTool(dir, "news --plain gold.txt list");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("There is a trouble accessing the news site."), std::string::npos);

    // The Free profile is refused before any request is sent, so the count below stays at the two
    // replies used above.
    test::writeFile(dir.file("free.txt"), profile("Free", server.url("/news")));
    const ToolRun free = brandTool(dir, "news --plain free.txt list");
    EXPECT_EQ(free.exitCode, 1);
    EXPECT_NE(free.err.find("\"Free\""), std::string::npos) << free.err;
    EXPECT_EQ(server.requests().size(), 2u);

    // A missing news id, an extra argument and an unknown action are usage errors, and none of
    // them reaches the server.
    EXPECT_EQ(brandTool(dir, "news --plain gold.txt details").exitCode, 2);
    EXPECT_EQ(brandTool(dir, "news --plain gold.txt list 3").exitCode, 2);
    EXPECT_EQ(brandTool(dir, "news --plain gold.txt newest").exitCode, 2);
}

TEST_F(BrandNewsCommand, ASilentServerEndsByTheTimeoutOption)
{
    // With holdOpen and no bytes, the server never answers, so only the 0.3 second --timeout ends
    // the run, well inside the 20 second outer limit.
    RawHttpServer::Reply silent {""};
    silent.holdOpen = true;
    server.addReply(silent);
    const ToolRun run = brandTool(dir, "news --plain --timeout=0.3 gold.txt list");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("/news/getlastnews.php: Read timed out"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the list request failed"), std::string::npos) << run.err;

    // Zero, negative, non-numeric and too large values are all rejected before connecting, which
    // the request count of one below confirms.
    for (const char* option :
        {"--timeout=0", "--timeout=-2", "--timeout=later", "--timeout=4000"}) {
        const ToolRun bad
            = brandTool(dir, std::string("news --plain ") + option + " gold.txt list");
        EXPECT_EQ(bad.exitCode, 2) << option;
        EXPECT_NE(bad.err.find("--timeout takes a number of seconds"), std::string::npos)
            << bad.err;
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(BrandNewsCommand, ReadsTheEncryptedProfile)
{
    // encrypt writes dbsettings.dat from gold.txt, and news without --plain then reads that
    // encrypted form.
    ASSERT_EQ(brandTool(dir, "encrypt gold.txt dbsettings.dat").exitCode, 0);
    // A bare OK is an empty list, so the tool prints nothing yet still succeeds.
    server.addReply(RawHttpServer::reply(200, "OK"));
    const ToolRun list = brandTool(dir, "news dbsettings.dat list");
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
} // namespace lumivane
