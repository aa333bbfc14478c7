/*
 * Checks that IniFile writes keep what surrounds the file. A symlink stays a link and its target
 * is written, the file mode is unchanged, and no temporary file is left beside the target. Writing
 * a read-only file fails with "Unable to write to" and the path as given. A writable file in a
 * read-only folder can still be written, but a new file cannot be created there. The permission
 * tests skip unless they run as a normal user.
 */
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "tests/support/NormalUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace lumivane;
using lumivane::test::readFile;
using lumivane::test::TempDir;
using lumivane::test::writeFile;

namespace fs = std::filesystem;

namespace {

// Returns the permission bits, including setuid, setgid and sticky (for example 0100644 gives
// 0644), or 0 when stat fails.
mode_t modeOf(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Counts the folder's entries, so that a leftover temporary file beside config.ini shows up as a
// count above 1.
std::size_t entriesIn(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

} // namespace

// Runs as a normal user (see NormalUserMain): root would pass every permission.
TEST(IniFileWriting, KeepsLinksModesAndReadOnlyFiles)
{
    // A non-empty text means the test cannot run as a normal user; it becomes the skip message.
    if (!test::normalUserProblem().empty())
        GTEST_SKIP() << test::normalUserProblem();
    const struct {
        const char* name;
        bool throughLink;
        mode_t fileMode;
        mode_t folderMode;
        // Whether the write must succeed: every read-only file must fail, even when its folder is
        // writable.
        bool written;
    } cases[] = {
        {"plain file", false, 0644, 0755, true},
        {"mode kept", false, 0600, 0755, true},
        {"group mode kept", false, 0664, 0755, true},
        {"symlink writes its target", true, 0640, 0755, true},
        {"writable file in a read-only folder", false, 0644, 0555, true},
        {"read-only file", false, 0444, 0755, false},
        {"read-only file in a read-only folder", false, 0444, 0555, false},
        {"read-only file behind a symlink", true, 0444, 0755, false},
    };
    // CRLF endings and a comment line; only the two values differ in the expected result, so the
    // rest must survive unchanged.
    const std::string before = "; mine\r\n[Settings]\r\nFolder=old\r\nSkip=1\r\n";
    const std::string after = "; mine\r\n[Settings]\r\nFolder=new\r\nSkip=0\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = dir.path() / "program";
        fs::create_directory(folder);
        const std::string target = (folder / "config.ini").string();
        std::string path = target;
        writeFile(target, before);
        ASSERT_EQ(::chmod(target.c_str(), c.fileMode), 0);
        if (c.throughLink) {
            path = dir.file("config.ini");
            // The relative link target resolves from dir, where the link sits, so it names the
            // file inside folder.
            fs::create_symlink("program/config.ini", path);
        }
        // The folder mode is set only after the file and link exist, because 0555 would forbid
        // creating them.
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

        IniFile ini(path);
        std::string message;
        try {
            ini.writeStrings("Settings", {{"Folder", "new"}, {"Skip", "0"}});
        } catch (const Error& error) {
            message = error.what();
        }
        ::chmod(folder.c_str(), 0755);

        // The message names the path that was opened (the link itself in link cases), not the
        // resolved target.
        EXPECT_EQ(message, c.written ? "" : "Unable to write to " + path);
        EXPECT_EQ(readFile(target), c.written ? after : before);
        // The mode is unchanged even where the new content replaced the file.
        EXPECT_EQ(modeOf(target), c.fileMode);
        EXPECT_EQ(entriesIn(folder), 1u) << "no temporary file is left";
        if (c.throughLink) {
            EXPECT_TRUE(fs::is_symlink(path));
        }
    }
}

TEST(IniFileWriting, NewFileInAReadOnlyFolderFailsAndMakesNothing)
{
    if (!test::normalUserProblem().empty())
        GTEST_SKIP() << test::normalUserProblem();
    TempDir dir;
    // Read-only before any file exists, so the write would have to create config.ini and cannot.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    const auto path = dir.file("config.ini");
    IniFile ini(path);
    EXPECT_THROW(ini.writeString("Settings", "Folder", "x"), Error);
    ::chmod(dir.path().c_str(), 0755);
    // A failed creation leaves nothing behind.
    EXPECT_FALSE(fs::exists(path));
}

TEST(IniFileWriting, DanglingLinkGetsItsTargetAndALoopOfLinksFails)
{
    TempDir dir;
    const auto dangling = dir.file("config.ini");
    // The link is made before its target's folder exists. The write must follow it and create
    // settings/real.ini rather than replace the link.
    fs::create_symlink("settings/real.ini", dangling);
    fs::create_directory(dir.file("settings"));
    IniFile(dangling).writeString("Settings", "Folder", "x");
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(readFile(dir.file("settings/real.ini")), "[Settings]\r\nFolder=x\r\n");

    const auto loop = dir.file("loop.ini");
    // A link that points to itself can never be resolved, so the write must fail and leave the
    // link in place.
    fs::create_symlink("loop.ini", loop);
    IniFile ini(loop);
    EXPECT_THROW(ini.writeString("Settings", "Folder", "x"), Error);
    EXPECT_TRUE(fs::is_symlink(loop)) << "the link is not replaced by a plain file";
}
