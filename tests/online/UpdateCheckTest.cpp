/*
 * Tests the live-update check. It downloads mainappupdate.inf from a base URL, reads the Version
 * in its [APPLICATION] section as a single-precision number and compares it with the program's
 * version. If that version is newer it offers the update, asks to close, starts the Updater
 * program with parameters and calls a close callback. FakeWeb supplies the description file or a
 * failed download, FakeMessageDialog replays queued answers and FakeProcessStarter records started
 * programs; several tests instead use the real HttpClient against RawHttpServer. Each check() call
 * builds a fresh UpdateCheck, so state carries over only through the fakes and the program folder.
 */
#include "online/UpdateCheck.h"
#include "online/HttpClient.h"
#include "platform/ProgramFolder.h"
#include "tests/online/FakeProcessStarter.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/RawHttpServer.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

using namespace lumivane;
using lumivane::test::FakeMessageDialog;
using lumivane::test::FakeProcessStarter;
using lumivane::test::RawHttpServer;
using lumivane::test::readFile;
using lumivane::test::ReadOnlyFolder;
using lumivane::test::ScopedEnvironment;
using lumivane::test::TempDir;
using lumivane::test::writeFile;

namespace {

const std::string baseUrl = "http://updates.test/liveupdate/lumivane/";
const std::string noUpdates = "There's no new updates for this application!";
const std::string missingUpdater
    = "The updater module is missing. Please reinstall again the current version!";
const std::string closeQuestion = "To update your software the application will close to\n\r"
                                  "replace some files. Do you want to update now?";

std::string offer(const std::string& version)
{
    return "There is a new update: (version " + version
        + ") available for your application!. Do you want download this update now?";
}

std::string description(const std::string& version)
{
    // Builds a minimal description with CRLF line ends; Version is the only value that matters to
    // the check.
    return "[APPLICATION]\r\nName=Lumivane\r\nVersion=" + version + "\r\n";
}

/// Serves one description file, or fails like a broken download when it has none.
class FakeWeb : public WebClient {
public:
    std::string postForm(const std::string&, const FormFields&) override { return {}; }
    bool downloadToFile(
        const std::string& url, const std::string& path, std::uint64_t = unlimitedDownload) override
    {
        urls.push_back(url);
        paths.push_back(path);
        // The target is removed first, so a failed download leaves no description from an earlier
        // case behind.
        std::filesystem::remove(path);
        if (!file)
            return false;
        writeFile(path, *file);
        return true;
    }
    void disconnect() override { }

    // An empty optional makes the download fail, while an empty string writes an empty file.
    std::optional<std::string> file;
    std::vector<std::string> urls;
    std::vector<std::string> paths;
};

struct UpdateFixture : ::testing::Test {
    // The callback counts how often the check asks the program to close.
    UpdateCheck check(const std::string& base = baseUrl)
    {
        return UpdateCheck(
            folder.path().string(), base, {web, dialog, starter, [this] { ++closes; }});
    }
    // Only the presence of a file named Updater in the program folder matters here; it is never
    // run, because FakeProcessStarter only records the start.
    void addUpdater() { writeFile(joinPath(folder.path().string(), "Updater"), "#!/bin/sh\n"); }

    TempDir folder;
    FakeWeb web;
    FakeMessageDialog dialog;
    FakeProcessStarter starter;
    int closes = 0;
};

} // namespace

TEST(UpdateVersion, ReadsSinglePrecisionDecimalsAndGivesZeroForTheRest)
{
    // The whole text must parse. Signs and exponents are accepted, and 2.00000001 rounds to 2.0f
    // in single precision. Trailing characters, commas, hex, infinities, NaN and overflow all give
    // zero.
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"2.0", 2.0f},
        {"2.01", 2.01f},
        {"2.00000001", 2.0f},
        {"+2.5", 2.5f},
        {"-1", -1.0f},
        {"1e1", 10.0f},
        {"3", 3.0f},
        {"", 0},
        {"abc", 0},
        {"2,1", 0},
        {"2.1a", 0},
        {"0x10", 0},
        {"inf", 0},
        {"nan", 0},
        {"1e999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseVersion(c.text), c.value) << c.text;
}

TEST_F(UpdateFixture, OffersOnlyAVersionNewerThanTheProgramsInSinglePrecision)
{
    // The program's version compares equal to 2.0, so of these only 2.01 is newer. Values that
    // round to 2.0 or parse to zero, a file without the [APPLICATION] section, 3 MB of junk and a
    // failed download all end in the no-updates message, because the run is loud.
    const struct {
        std::optional<std::string> file;
        std::vector<std::string> messages;
    } cases[] = {
        {description("2.0"), {noUpdates}},
        {description("2.01"), {offer("2.01")}},
        {description("2.00000001"), {noUpdates}},
        {description("1.9"), {noUpdates}},
        {description("abc"), {noUpdates}},
        {description("nan"), {noUpdates}},
        {description(""), {noUpdates}},
        {std::string(), {noUpdates}},
        {"[OTHER]\nVersion=9\n", {noUpdates}},
        {std::string(3 * 1024 * 1024, '\xAF'), {noUpdates}},
        {std::nullopt, {noUpdates}},
    };
    for (const auto& c : cases) {
        web.file = c.file;
        dialog.shown.clear();
        // Cancel declines any offer, so no second question and no process start can follow.
        dialog.answers = {MessageResult::Cancel};
        check().run(false);
        EXPECT_EQ(dialog.texts(), c.messages) << (c.file ? c.file->substr(0, 40) : "no file");
    }
    EXPECT_TRUE(starter.started.empty());
    EXPECT_EQ(closes, 0);
}

TEST_F(UpdateFixture, DownloadsTheDescriptionFromTheBaseUrlIntoTheProgramFolder)
{
    web.file = description("2.0");
    check().run(true);
    ASSERT_EQ(web.urls.size(), 1u);
    EXPECT_EQ(web.urls[0], baseUrl + "mainappupdate.inf");
    EXPECT_EQ(web.paths[0], joinPath(folder.path().string(), "mainappupdate.inf"));
    // The downloaded description stays in the program folder after the check.
    EXPECT_EQ(readFile(web.paths[0]), description("2.0")) << "the file is left after the check";
}

TEST_F(UpdateFixture, SilentCheckWithoutNewerVersionShowsNothing)
{
    web.file = description("2.0");
    check().run(true);
    // The second run has a failed download and is still silent.
    web.file.reset();
    check().run(true);
    EXPECT_TRUE(dialog.shown.empty());
}

TEST_F(UpdateFixture, SilentCheckStillOffersANewerVersion)
{
    web.file = description("2.1");
    dialog.answers = {MessageResult::Cancel};
    // true makes the run silent, yet a newer version is still offered as an Information question
    // with Ok and Cancel.
    check().run(true);
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].text, offer("2.1"));
    EXPECT_EQ(dialog.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(dialog.shown[0].buttons, MessageButtons::OkCancel);
}

TEST_F(UpdateFixture, BothAnswersOkStartTheUpdaterWithTheParameterTextAndCloseTheWindow)
{
    addUpdater();
    web.file = description("2.01");
    // Two Ok answers are queued: one for the offer and one for the close question.
    dialog.answers = {MessageResult::Ok, MessageResult::Ok};
    check().run(false);
    EXPECT_EQ(dialog.texts(), (std::vector<std::string> {offer("2.01"), closeQuestion}));
    EXPECT_EQ(dialog.shown[1].kind, MessageKind::Information);
    EXPECT_EQ(dialog.shown[1].buttons, MessageButtons::OkCancel);
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0].program, joinPath(folder.path().string(), "Updater"));
    // The parameters are the base URL, the program's version 2.0 and the letter A, separated by
    // single spaces.
    EXPECT_EQ(starter.started[0].parameters, baseUrl + " 2.0 A");
    EXPECT_EQ(closes, 1);
}

TEST_F(UpdateFixture, CancelAtEitherQuestionStartsNothing)
{
    addUpdater();
    web.file = description("3");
    dialog.answers = {MessageResult::Cancel};
    check().run(false);
    EXPECT_EQ(dialog.texts(), std::vector<std::string> {offer("3")});

    dialog.shown.clear();
    // Accepting the offer but cancelling the close question also starts nothing.
    dialog.answers = {MessageResult::Ok, MessageResult::Cancel};
    check().run(false);
    EXPECT_EQ(dialog.texts(), (std::vector<std::string> {offer("3"), closeQuestion}));
    EXPECT_TRUE(starter.started.empty());
    EXPECT_EQ(closes, 0);
}

TEST_F(UpdateFixture, MissingUpdaterIsReportedAfterTheOfferIsAcceptedAlsoWhenSilent)
{
    web.file = description("2.5");
    // One Ok is enough, because the missing-updater warning comes before any close question.
    dialog.answers = {MessageResult::Ok};
    check().run(true);
    ASSERT_EQ(dialog.texts(), (std::vector<std::string> {offer("2.5"), missingUpdater}));
    EXPECT_EQ(dialog.shown[1].kind, MessageKind::Warning);
    EXPECT_EQ(dialog.shown[1].buttons, MessageButtons::Ok);
    EXPECT_TRUE(starter.started.empty());
    EXPECT_EQ(closes, 0);
}

TEST_F(UpdateFixture, InstalledCopyNamesTheNewerVersionAndLeavesItToThePackageManager)
{
    addUpdater();
    TempDir runtime;
    {
        // XDG_RUNTIME_DIR points at a private temp folder and the program folder is made
        // read-only. The test is skipped when the folder cannot be made read-only.
        const ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.path().c_str());
        const ReadOnlyFolder readOnly(folder.path().string());
        if (!readOnly.made())
            GTEST_SKIP() << readOnly.failure();
        web.file = description("2.1");
        // A silent check with 2.1 still tells the user, with only an Ok button, to get the version
        // through the package manager.
        check().run(true);
        web.file = description("2.0");
        check().run(false);
    }
    ASSERT_EQ(dialog.texts().size(), 2u);
    EXPECT_NE(dialog.texts()[0].find("(version 2.1)"), std::string::npos) << dialog.texts()[0];
    EXPECT_NE(dialog.texts()[0].find("package manager"), std::string::npos) << dialog.texts()[0];
    EXPECT_EQ(dialog.shown[0].buttons, MessageButtons::Ok) << "nothing to agree to";
    EXPECT_EQ(dialog.texts()[1], "There's no new updates for this application!");
    EXPECT_TRUE(starter.started.empty());
    EXPECT_EQ(closes, 0);
    ASSERT_EQ(web.paths.size(), 2u);
    // When the program folder cannot be written, the description is downloaded into the runtime
    // folder and removed afterwards.
    EXPECT_EQ(std::filesystem::path(web.paths[0]).parent_path(), runtime.path());
    EXPECT_TRUE(std::filesystem::is_empty(runtime.path())) << "the private copy is removed";
}

TEST_F(UpdateFixture, FailedDownloadOverTheNetworkRemovesAnOldDescription)
{
    RawHttpServer server;
    server.addReply(RawHttpServer::reply(404, "missing"));
    HttpClient client;
    const auto target = joinPath(folder.path().string(), "mainappupdate.inf");
    // A stale description claiming version 9 must not be used; the failed download deletes it.
    writeFile(target, description("9"));
    UpdateCheck(folder.path().string(), server.url("/liveupdate/lumivane/"),
        {client, dialog, starter, [this] { ++closes; }})
        .run(false);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(dialog.texts(), std::vector<std::string> {noUpdates});
    ASSERT_EQ(server.requests().size(), 1u);
    // The description is fetched with a GET for the path under the base URL.
    EXPECT_EQ(
        server.requests()[0].bytes.rfind("GET /liveupdate/lumivane/mainappupdate.inf ", 0), 0u);
}

TEST_F(UpdateFixture, NewerVersionOverTheNetworkIsOffered)
{
    RawHttpServer server;
    server.addReply(RawHttpServer::reply(200, description("2.01")));
    HttpClient client;
    dialog.answers = {MessageResult::Cancel};
    UpdateCheck(folder.path().string(), server.url("/liveupdate/lumivane/"),
        {client, dialog, starter, [this] { ++closes; }})
        .run(true);
    EXPECT_EQ(dialog.texts(), std::vector<std::string> {offer("2.01")});
}

TEST_F(UpdateFixture, DescriptionsOverOneMegabyteAreRefusedAndLeaveNoFile)
{
    // Builds a description of exactly size bytes: 12-byte padding lines are added while they fit,
    // then semicolons fill the remaining fewer than 12 bytes.
    const auto padded = [](std::size_t size) {
        std::string text = description("2.01");
        while (text.size() + 12 <= size)
            text += "; padding..\n";
        return text + std::string(size - text.size(), ';');
    };
    const struct {
        std::size_t size;
        bool offered;
    } cases[] = {{1024 * 1024, true}, {1024 * 1024 + 1, false}, {2 * 1024 * 1024, false}};
    addUpdater();
    for (const auto& c : cases) {
        RawHttpServer server;
        server.addReply(RawHttpServer::reply(200, padded(c.size)));
        HttpClient client;
        dialog.answers = {MessageResult::Cancel};
        dialog.shown.clear();
        UpdateCheck(folder.path().string(), server.url("/liveupdate/lumivane/"),
            {client, dialog, starter, [] {}})
            .run(false);
        EXPECT_EQ(dialog.texts(), std::vector<std::string> {c.offered ? offer("2.01") : noUpdates})
            << c.size;
        EXPECT_EQ(std::filesystem::exists(folder.file("mainappupdate.inf")), c.offered) << c.size;
    }
}

TEST(UpdateBaseUrl, IsAnHttpUrlOfTheLiveUpdateFolder)
{
    // The built-in base URL must be plain http and end in the live-update folder path, to which
    // the check appends mainappupdate.inf.
    const auto url = updateBaseUrl();
    EXPECT_EQ(url.rfind("http://", 0), 0u);
    const std::string path = "/liveupdate/lumivane/";
    ASSERT_GT(url.size(), path.size());
    EXPECT_EQ(url.substr(url.size() - path.size()), path);
}
