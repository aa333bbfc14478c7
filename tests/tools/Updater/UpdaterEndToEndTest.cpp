/*
 * Runs the built Updater as its own process against a PHP server that serves a copy of the sample
 * update, then inspects the program folder it worked on. The fixture builds fresh site and program
 * folders for each test, and tests change the served files, the manifest or the program folder
 * before calling runUpdater. runUpdater starts a server for that one run only, so each run sees
 * the site as it is at that moment. A failed run is checked through expectUnchanged, which looks
 * for the reason in both the console output and updater.log. Each test ends by checking that the
 * fake program was started again.
 */
#include "tests/support/BuildPaths.h"
#include "tests/support/PhpServer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/Updater/UpdaterSigning.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace lumivane::test;

namespace fs = std::filesystem;

namespace {

// Checks every 10 ms for up to ten seconds and returns false once the deadline passes. The marker
// is written by the restarted script, so it need not exist yet when runUpdater returns.
bool waitForFile(const fs::path& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A served copy of the sample update folder and a program folder holding version 2.0: the
// Updater, an old whatsnew.txt and a "lumivane" that records being started again.
struct UpdaterEndToEnd : ::testing::Test {
    UpdaterEndToEnd()
    {
        // The recursive copy brings over the whole served tree, including liveupdate/lumivane with
        // its manifest, signature and files folder, so tests edit this copy and never the source
        // tree.
        fs::copy(sourceDir() + "/tools/news-service", site.path(), fs::copy_options::recursive);
        fs::copy_file(binDir() + "/Updater", program.path() / "Updater");
        writeFile(program.file("whatsnew.txt"), "old notes");
        // The fake program touches "restarted" in its own folder, found through dirname of $0, so
        // the marker does not depend on the working directory it is started from.
        writeFile(program.file("lumivane"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/restarted\"\n");
        // owner_all sets the execute bit, which the script needs in order to be started.
        fs::permissions(program.file("lumivane"), fs::perms::owner_all);
    }

    fs::path update() const { return site.path() / "liveupdate" / "lumivane"; }

    // The Updater gets the update URL, the version it updates from ("2.0" unless a test passes
    // another) and a trailing "A". The server is a local, so it stops as soon as the command's
    // result is returned.
    CommandResult runUpdater(const std::string& version = "2.0")
    {
        PhpServer server(site.path().string());
        return runCommand(shellQuote(program.file("Updater")) + " "
            + shellQuote(server.url("/liveupdate/lumivane/")) + " " + version + " A");
    }

    // Writes the manifest and its detached signature together with the sample key. A test can then
    // serve a validly signed manifest with hostile content and reach the checks that run after the
    // signature passes.
    void resign(const std::string& manifest)
    {
        writeFile((update() / "mainappupdate.inf").string(), manifest);
        writeFile((update() / "mainappupdate.inf.sig").string(), signWithSampleKey(manifest));
    }

    // reason is a substring that must appear both in the console output and in updater.log.
    void expectUnchanged(const CommandResult& result, const std::string& reason)
    {
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_NE(result.output.find(reason), std::string::npos) << result.output;
        EXPECT_EQ(readFile(program.file("whatsnew.txt")), "old notes");
        EXPECT_FALSE(fs::exists(program.path() / "docs"));
        EXPECT_FALSE(fs::exists(program.path() / ".update-staging"));
        EXPECT_FALSE(fs::exists(program.path() / ".update-backup"));
        EXPECT_NE(readFile(program.file("updater.log")).find(reason), std::string::npos);
        expectRestarted();
    }

    // The Updater starts the program again however the update ended.
    void expectRestarted()
    {
        EXPECT_TRUE(waitForFile(program.path() / "restarted"));
        fs::remove(program.path() / "restarted");
    }

    TempDir site;
    TempDir program;
};

} // namespace

// The sample takes version 2.0 to 2.1; installed files are compared byte for byte with the served
// ones.
TEST_F(UpdaterEndToEnd, InstallsTheSampleUpdateAndStartsTheProgramAgain)
{
    const auto result = runUpdater();
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("Updated to version 2.1"), std::string::npos) << result.output;
    EXPECT_EQ(readFile(program.file("whatsnew.txt")), readFile((update() / "files/whatsnew.txt")));
    EXPECT_EQ(readFile(program.file("docs/CHANGES.txt")),
        readFile((update() / "files/docs/CHANGES.txt")));
    EXPECT_FALSE(fs::exists(program.path() / ".update-backup"));
    EXPECT_FALSE(fs::exists(program.path() / ".update-staging"));
    expectRestarted();
}

TEST_F(UpdaterEndToEnd, FailedDownloadChangesNothing)
{
    // The manifest still lists the removed file, so its download fails while the other files may
    // already have been fetched.
    fs::remove(update() / "files/docs/CHANGES.txt");
    expectUnchanged(runUpdater(), "Could not download");
}

TEST_F(UpdaterEndToEnd, RefusesATamperedFile)
{
    // The manifest and signature stay intact, so only the file's hash check can catch the changed
    // bytes.
    writeFile((update() / "files/whatsnew.txt").string(), "malware");
    expectUnchanged(runUpdater(), "does not match its SHA-256 hash");
}

TEST_F(UpdaterEndToEnd, RefusesAManifestWithABadOrMissingSignature)
{
    const auto manifest = readFile((update() / "mainappupdate.inf").string());
    // The appended line is well formed, with the hash of empty content, so only the signature is
    // at fault.
    writeFile(
        (update() / "mainappupdate.inf").string(), manifest + "evil.txt=" + sha256Hex("") + "\r\n");
    expectUnchanged(runUpdater(), "signature of mainappupdate.inf does not match");
    // Without a signature file the run fails at the download of the signature, not at its check.
    fs::remove(update() / "mainappupdate.inf.sig");
    expectUnchanged(runUpdater(), "Could not download");
}

TEST_F(UpdaterEndToEnd, StopsDownloadingAnOversizedManifestOrSignature)
{
    const auto signature = readFile((update() / "mainappupdate.inf.sig").string());
    // Adding 1024 bytes pushes the signature past its 1024-byte limit whatever its own length.
    writeFile((update() / "mainappupdate.inf.sig").string(), signature + std::string(1024, 'x'));
    expectUnchanged(runUpdater(), "mainappupdate.inf.sig (it failed, or was over 1024 bytes)");
    // The signature is put back so the second run fails only on the manifest; 1024 * 1024
    // semicolons take it past 1048576 bytes.
    writeFile((update() / "mainappupdate.inf.sig").string(), signature);
    const auto manifest = readFile((update() / "mainappupdate.inf").string());
    writeFile((update() / "mainappupdate.inf").string(), manifest + std::string(1024 * 1024, ';'));
    expectUnchanged(runUpdater(), "mainappupdate.inf (it failed, or was over 1048576 bytes)");
}

TEST_F(UpdaterEndToEnd, RefusesSignedPathsThatLeaveTheProgramFolder)
{
    writeFile((update() / "escape.txt").string(), "outside");
    // whatsnew.txt keeps its correct hash, so only the second entry, a parent-relative or an
    // absolute path, can be refused. escape.txt is served, so the download alone would succeed.
    for (const std::string path : {"../escape.txt", "/tmp/escape.txt"}) {
        resign("[APPLICATION]\r\nVersion=2.1\r\n[FILES]\r\nwhatsnew.txt="
            + sha256Hex(readFile((update() / "files/whatsnew.txt").string())) + "\r\n" + path + "="
            + sha256Hex("outside") + "\r\n");
        expectUnchanged(runUpdater(), "unsafe path");
    }
    // The program folder's parent is where "../escape.txt" would have landed.
    EXPECT_FALSE(fs::exists(program.path().parent_path() / "escape.txt"));
}

TEST_F(UpdaterEndToEnd, RefusesAnOlderOrEqualVersion)
{
    // Updating from 2.1 to the served 2.1 shows that an equal version is refused as well as an
    // older one.
    expectUnchanged(runUpdater("2.1"), "is not newer than 2.1");
}

TEST_F(UpdaterEndToEnd, RefusesToWriteThroughALink)
{
    TempDir outside;
    // The update's docs/CHANGES.txt would be written through this link. expectUnchanged is not
    // used because docs exists here as the link.
    fs::create_directory_symlink(outside.path(), program.path() / "docs");
    const auto result = runUpdater();
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("symbolic link"), std::string::npos) << result.output;
    EXPECT_TRUE(fs::is_empty(outside.path()));
    EXPECT_EQ(readFile(program.file("whatsnew.txt")), "old notes");
    expectRestarted();
}

TEST_F(UpdaterEndToEnd, SignScriptSignsAChangedUpdateFolder)
{
    writeFile((update() / "files/whatsnew.txt").string(), "Lumivane 2.2\r\n");
    // sign-update.sh takes the update folder, the private key and the new version, and rewrites
    // the manifest and its signature.
    const auto signing = runCommand(shellQuote(sourceDir() + "/tools/sign-update.sh") + " "
        + shellQuote(update().string()) + " " + shellQuote(sampleKeyPath()) + " 2.2");
    ASSERT_EQ(signing.status, 0) << signing.output;
    const auto result = runUpdater();
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(readFile(program.file("whatsnew.txt")), "Lumivane 2.2\r\n");
    expectRestarted();
}

TEST_F(UpdaterEndToEnd, SignScriptRefusesNamesAManifestCannotCarry)
{
    const auto manifest = readFile((update() / "mainappupdate.inf").string());
    const auto sign = [&] {
        return runCommand(shellQuote(sourceDir() + "/tools/sign-update.sh") + " "
            + shellQuote(update().string()) + " " + shellQuote(sampleKeyPath()) + " 2.2");
    };
    // A comment, a section, a second "=", blanks the reader trims, a backslash, a line break.
    for (const std::string name : {";notes", "[extra]", "a=b", " lead", "trail ", "a\\b", "a\nb"}) {
        const auto path = update() / "files" / name;
        writeFile(path.string(), "x");
        const auto signing = sign();
        EXPECT_EQ(signing.status, 1) << name << ": " << signing.output;
        EXPECT_NE(signing.output.find("cannot list"), std::string::npos) << signing.output;
        EXPECT_EQ(readFile((update() / "mainappupdate.inf").string()), manifest) << name;
        fs::remove(path);
    }
    // A files folder that holds only an empty subfolder has nothing to list, so signing must fail.
    fs::remove_all(update() / "files");
    fs::create_directories(update() / "files/empty");
    EXPECT_EQ(sign().status, 1) << "a folder without files";
}
