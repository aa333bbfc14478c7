/*
 * Runs the built Updater with a --timeout option, once against a server that never finishes its
 * reply and once with values that are not a positive number of seconds. Each test copies the
 * binary into a fresh folder. This runUpdater places the options before the URL and the fixed
 * version arguments.
 */
#include "tests/support/BuildPaths.h"
#include "tests/support/PhpServer.h"
#include "tests/support/RawHttpServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace lumivane::test;

namespace fs = std::filesystem;

namespace {

// The outer timeout only stops an Updater that would otherwise hang the test run.
CommandResult runUpdater(const TempDir& program, const std::string& options, const std::string& url)
{
    // "timeout 60" kills the Updater after a minute whatever its own setting.
    return runCommand("timeout 60 " + shellQuote(program.file("Updater")) + " " + options + " "
        + shellQuote(url) + " 2.0 A");
}

TEST(UpdaterTimeout, ASilentServerEndsTheUpdateByTheTimeoutOption)
{
    RawHttpServer server;
    // A single reply with no bytes is held open, so the request is accepted but never answered.
    RawHttpServer::Reply silent {""};
    silent.holdOpen = true;
    server.addReply(silent);
    TempDir program;
    fs::copy_file(binDir() + "/Updater", program.file("Updater"));

    const CommandResult result
        = runUpdater(program, "--timeout=0.3", server.url("/liveupdate/lumivane/"));
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("Update not installed: Could not download"), std::string::npos)
        << result.output;
    // Exactly one request reaches the server, so the timed-out download is not tried again.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(fs::exists(program.path() / ".update-staging"));
}

TEST(UpdaterTimeout, ATimeoutThatIsNoNumberOfSecondsIsAUsageError)
{
    TempDir program;
    fs::copy_file(binDir() + "/Updater", program.file("Updater"));
    // Zero, a negative number, a word and an empty value each give usage status 2 with the same
    // message.
    for (const char* option : {"--timeout=0", "--timeout=-1", "--timeout=soon", "--timeout="}) {
        const CommandResult result = runUpdater(program, option, "http://127.0.0.1:9/");
        EXPECT_EQ(result.status, 2) << option;
        EXPECT_NE(result.output.find("--timeout takes a number of seconds"), std::string::npos)
            << result.output;
    }
    // A usage error ends the run before updater.log is written.
    EXPECT_FALSE(fs::exists(program.file("updater.log")));
}

} // namespace
