/*
 * Checks that an update killed at any point leaves the program folder as the whole old or the
 * whole new version, and that updating afterwards still works. imageOf turns a folder tree into a
 * map so two folders compare with one ==. The fixture enlarges the sample update, signs it again
 * as 2.1 and keeps one PHP server for every run of a test. The main test records the old and new
 * images on a reference folder, then kills fresh copies after step 1, 2 and so on until a run
 * finishes, checking each one after a recovery run and a full run. Two more tests call the journal
 * recovery functions directly.
 */
#include "online/UpdateJournal.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/PhpServer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/Updater/UpdaterSigning.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace lumivane::test;

namespace fs = std::filesystem;

namespace {

// Every entry below a folder with its kind, permissions and bytes; the Updater's log aside.
using FolderImage = std::map<std::string, std::string>;

// Keys are paths relative to folder. Values join the numeric type and permission bits with the
// contents of regular files, so two images are equal only when every entry matches in all three.
FolderImage imageOf(const fs::path& folder)
{
    FolderImage image;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto name = fs::relative(entry.path(), folder).string();
        if (name == "updater.log")
            continue;
        // symlink_status records a link as a link rather than as what it points to.
        const auto status = fs::symlink_status(entry.path());
        image[name] = std::to_string(static_cast<int>(status.type())) + " "
            + std::to_string(static_cast<int>(status.permissions())) + " "
            + (fs::is_regular_file(status) ? readFile(entry.path().string()) : "");
    }
    return image;
}

// A served update of a few files (replaced, new, in new folders, an executable) and program
// folders holding the old version.
struct UpdaterInterruption : ::testing::Test {
    UpdaterInterruption()
    {
        fs::copy(sourceDir() + "/tools/news-service", site.path(), fs::copy_options::recursive);
        // The extra files replace an existing file (tool) and need two new folders (lib,
        // lib/plugins), which widens the set of steps a kill can interrupt.
        fs::create_directories(update() / "files/lib/plugins");
        writeFile((update() / "files/tool").string(), "new tool");
        writeFile((update() / "files/lib/plugins/p.so").string(), "new plugin");
        const auto signing = runCommand(shellQuote(sourceDir() + "/tools/sign-update.sh") + " "
            + shellQuote(update().string()) + " " + shellQuote(sampleKeyPath()) + " 2.1");
        EXPECT_EQ(signing.status, 0) << signing.output;
    }

    fs::path update() const { return site.path() / "liveupdate" / "lumivane"; }

    // tool gets owner_all plus group_read so the test can check that the replaced file keeps them.
    // keep.txt is not in the update and must survive every interruption.
    void makeOldVersion(const TempDir& program) const
    {
        fs::copy_file(binDir() + "/Updater", program.path() / "Updater");
        writeFile(program.file("lumivane"), "#!/bin/sh\n:\n");
        fs::permissions(program.file("lumivane"), fs::perms::owner_all);
        writeFile(program.file("whatsnew.txt"), "old notes");
        writeFile(program.file("tool"), "old tool");
        fs::permissions(program.file("tool"), fs::perms::owner_all | fs::perms::group_read);
        writeFile(program.file("keep.txt"), "not part of the update");
    }

    // The Updater's exit status as the shell sees it: 128 + 9 when it was killed.
    int runUpdater(const TempDir& program, const std::string& path, int killAtStep = 0)
    {
        // The environment variable is set only for this one command. killAtStep 0 leaves it out,
        // so the run is not killed.
        const auto kill = killAtStep > 0
            ? "LUMIVANE_UPDATER_KILL_AT_STEP=" + std::to_string(killAtStep) + " "
            : std::string();
        // The braces make echo run even when the Updater was killed. rfind takes the last marker,
        // so "exit=137" gives 137. When no marker is found the result is -1.
        const auto result = runCommand("{ " + kill + shellQuote(program.file("Updater")) + " "
            + shellQuote(server.url(path)) + " 2.0 A; echo \"exit=$?\"; }");
        const auto at = result.output.rfind("exit=");
        return at == std::string::npos ? -1 : std::atoi(result.output.c_str() + at + 5);
    }

    TempDir site;
    // server is declared after site, so the served path exists when the server starts, and the
    // server is destroyed before the folder is removed.
    PhpServer server {site.path().string()};
};

} // namespace

TEST_F(UpdaterInterruption, AKillAtAnyStepLeavesTheOldOrTheNewVersionAndUpdatesWorkAgain)
{
    TempDir reference;
    makeOldVersion(reference);
    const auto oldVersion = imageOf(reference.path());
    // The reference run fixes what a complete new version looks like, including the kept
    // permissions of tool.
    ASSERT_EQ(runUpdater(reference, "/liveupdate/lumivane/"), 0);
    const auto newVersion = imageOf(reference.path());
    ASSERT_NE(newVersion, oldVersion);
    EXPECT_EQ(readFile(reference.file("tool")), "new tool");
    EXPECT_EQ(fs::status(reference.file("tool")).permissions(),
        fs::perms::owner_all | fs::perms::group_read);

    bool sawOld = false;
    bool sawNew = false;
    int step = 1;
    for (;; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        TempDir program;
        makeOldVersion(program);
        // Each step uses a fresh old-version folder. A run that returns 0 means the kill step lies
        // past the last step, so the loop ends with step one above the number of steps.
        const int killed = runUpdater(program, "/liveupdate/lumivane/", step);
        if (killed == 0)
            break;
        ASSERT_EQ(killed, 128 + 9);
        // Started again with nothing to download, it only finishes what the killed one left.
        EXPECT_EQ(runUpdater(program, "/no-update/"), 1);
        const auto image = imageOf(program.path());
        EXPECT_TRUE(image == oldVersion || image == newVersion);
        sawOld = sawOld || image == oldVersion;
        sawNew = sawNew || image == newVersion;
        // After recovery a full update must still reach exactly the new image, whichever version
        // the kill left behind.
        EXPECT_EQ(runUpdater(program, "/liveupdate/lumivane/"), 0);
        EXPECT_EQ(imageOf(program.path()), newVersion);
        ASSERT_LT(step, 100) << "the kill switch never let the Updater finish";
    }
    // Manifest, signature, four files, the journal, three folders, six moves, the clean-up.
    EXPECT_GT(step, 16);
    EXPECT_TRUE(sawOld && sawNew) << "kills before and after the last file moved";
}

TEST(UpdaterRecovery, FinishesAnUpdateWhoseFilesAreAllInPlaceAndWaitsForABusyFolder)
{
    TempDir program;
    writeFile(program.file("a.txt"), "new a");
    fs::create_directory(program.path() / lumivane::backupFolderName);
    writeFile(program.file(std::string(lumivane::backupFolderName) + "/a.txt"), "old a");
    // The journal records a.txt as a new file whose hash matches what is already in place, and the
    // backup holds the old copy. This is the state after every file has moved but before the
    // clean-up.
    lumivane::writeUpdateJournal(
        program.path().string(), {{}, {{"a.txt", sha256Hex("new a"), true}}});
    {
        // The second lock on the same folder is not held while the first one is, and recovery must
        // then report Busy instead of touching anything.
        const lumivane::UpdateLock updater(program.path().string());
        const lumivane::UpdateLock program2(program.path().string());
        ASSERT_TRUE(updater.held());
        EXPECT_FALSE(program2.held());
        EXPECT_EQ(lumivane::finishUnfinishedUpdate(program2), lumivane::UpdateRecovery::Busy);
    }
    // The first two locks end with their scope. Recovery rolls forward, removes the backup and the
    // journal, and a second call finds nothing to do.
    const lumivane::UpdateLock lock(program.path().string());
    EXPECT_EQ(lumivane::finishUnfinishedUpdate(lock), lumivane::UpdateRecovery::RolledForward);
    EXPECT_EQ(readFile(program.file("a.txt")), "new a");
    EXPECT_FALSE(fs::exists(program.path() / lumivane::backupFolderName));
    EXPECT_FALSE(fs::exists(program.path() / lumivane::journalName));
    EXPECT_EQ(lumivane::finishUnfinishedUpdate(lock), lumivane::UpdateRecovery::Nothing);
}

TEST(UpdaterRecovery, RefusesAJournalThatNamesPathsOutsideTheFolder)
{
    TempDir outside;
    TempDir program;
    writeFile(outside.file("victim.txt"), "keep");
    // Climbs out of the program folder by way of outside's folder name. One record is a file entry
    // with a well-formed 64-character hash, the other is a made-folder entry; each is wrapped in
    // the journal header and end lines.
    const auto escape = "../" + outside.path().filename().string() + "/victim.txt";
    for (const auto& journal : {std::string("file\tnew\t") + std::string(64, 'a') + "\t" + escape,
             "made\t../" + outside.path().filename().string()}) {
        SCOPED_TRACE(journal);
        writeFile(program.file(lumivane::journalName),
            "lumivane update journal 1\n" + journal + "\nend\n");
        const lumivane::UpdateLock lock(program.path().string());
        // Recovery must throw, leave the victim file and keep the journal in place.
        EXPECT_THROW(lumivane::finishUnfinishedUpdate(lock), std::exception);
        EXPECT_EQ(readFile(outside.file("victim.txt")), "keep");
        EXPECT_TRUE(fs::exists(program.path() / lumivane::journalName)) << "kept for a person";
    }
}
