/*
 * Exercises writeThumbnail: the file name's last extension alone picks the format, an unknown
 * extension writes nothing, and a failure raises an Error naming the file and the system's reason
 * while leaving any earlier file and no stray file behind. filesIn lists a folder sorted so
 * listings compare in any order; errorOf and errorOfUnprivileged turn a write into its error text.
 */
#include "snapshot/ThumbnailWriter.h"

#include "platform/Error.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumivane {
namespace {

std::vector<std::string> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the message of the Error a 4 x 3 write raises, or "no error" when it succeeds; other
// exception types pass through.
std::string errorOf(const std::string& fileName)
{
    try {
        writeThumbnail(fileName, Bitmap32(4, 3));
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

TEST(ThumbnailWriter, ExtensionPicksTheFormatExactly)
{
    // Matching is case-sensitive and only the last extension counts, so "a.b.gif" is a GIF while
    // "a.gif.txt" and "a.BMP" are nothing, the dot in "dotted.folder" is no extension, and this
    // two-argument form writes nothing for ".png" or ".jpeg".
    const struct {
        const char* name;
        const char* magic;
    } cases[] = {
        {"a.bmp", "BM"},
        {"a.jpg", "\xFF\xD8\xFF"},
        {"a.gif", "GIF8"},
        {"a.b.gif", "GIF8"},
        {"a.BMP", nullptr},
        {"a.Jpg", nullptr},
        {"a.jpeg", nullptr},
        {"a.png", nullptr},
        {"a.gif.txt", nullptr},
        {"a", nullptr},
        {"dotted.folder/a", nullptr},
    };
    for (const auto& c : cases) {
        const test::TempDir dir;
        std::filesystem::create_directory(dir.path() / "dotted.folder");
        // The call sits outside any try, so an unsupported name must be skipped without raising.
        writeThumbnail(dir.file(c.name), Bitmap32(4, 3, 0x00336699));
        const std::string written = test::readFile(dir.file(c.name));
        if (c.magic)
            EXPECT_EQ(written.substr(0, std::string(c.magic).size()), c.magic) << c.name;
        else
            EXPECT_FALSE(std::filesystem::exists(dir.file(c.name))) << c.name;
        const std::vector<std::string> expected = c.magic
            ? std::vector<std::string> {c.name, "dotted.folder"}
            : std::vector<std::string> {"dotted.folder"};
        auto sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(filesIn(dir.path()), sorted) << c.name;
    }
}

TEST(ThumbnailWriter, EveryFormatFollowsTheSameExtensionRule)
{
    const struct {
        const char* name;
        const char* magic;
    } cases[] = {
        {"a.png", "\x89PNG"},
        {"a.webp", "RIFF"},
        {"a.jpg", "\xFF\xD8\xFF"},
        {"a.bmp", "BM"},
        {"a.jpg.png", "\x89PNG"},
        {"a.PNG", nullptr},
        {"a.xwebp", nullptr},
        {"a.webp.txt", nullptr},
    };
    for (const auto& c : cases) {
        const test::TempDir dir;
        // thumbnailFormatOf is non-null for exactly the names that get written; with a quality
        // given, PNG and WebP join the formats under the same case-sensitive, last-extension rule.
        EXPECT_EQ(thumbnailFormatOf(c.name) != nullptr, c.magic != nullptr) << c.name;
        writeThumbnail(dir.file(c.name), Bitmap32(4, 3, 0x00336699), 75);
        if (c.magic)
            EXPECT_EQ(
                test::readFile(dir.file(c.name)).substr(0, std::string(c.magic).size()), c.magic)
                << c.name;
        else
            EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.name;
    }
}

// A zero-sized thumbnail: BMP and GIF write an image without pixels, libjpeg
// refuses one; nothing crashes and no file is left half written.
TEST(ThumbnailWriter, ZeroSizedThumbnails)
{
    for (const auto& size : {std::pair {0, 0}, std::pair {0, 5}, std::pair {5, 0}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        const test::TempDir dir;
        const Bitmap32 empty(size.first, size.second);
        writeThumbnail(dir.file("e.bmp"), empty);
        EXPECT_EQ(test::readFile(dir.file("e.bmp")).size(), 54u);
        writeThumbnail(dir.file("e.gif"), empty);
        EXPECT_EQ(test::readFile(dir.file("e.gif")).substr(0, 4), "GIF8");
        EXPECT_THROW(writeThumbnail(dir.file("e.jpg"), empty), Error);
        // The refused JPEG leaves neither its target nor any temporary file in the folder.
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string> {"e.bmp", "e.gif"}));
    }
}

TEST(ThumbnailWriter, ReplacesAnExistingFile)
{
    const test::TempDir dir;
    for (const char* name : {"old.bmp", "old.jpg", "old.gif"}) {
        // A 10,000-byte file of filler comes first; a shorter, different result shows the old
        // content is gone rather than kept or appended to.
        test::writeFile(dir.file(name), std::string(10000, 'x'));
        writeThumbnail(dir.file(name), Bitmap32(2, 2));
        const std::string written = test::readFile(dir.file(name));
        EXPECT_NE(written, std::string(10000, 'x')) << name;
        EXPECT_LT(written.size(), 10000u) << name;
    }
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string> {"old.bmp", "old.gif", "old.jpg"}));
}

TEST(ThumbnailWriter, ALongNameThatFitsIsWrittenAndOneThatDoesNotRaises)
{
    // IDs made from long URLs: the temporary file must not be what makes a name too long.
    const test::TempDir dir;
    for (const char* format : {"bmp", "jpg", "gif"}) {
        // 251 characters plus a dot and three letters make 255, which must succeed; 252 make 256
        // and must fail with the system's own too-long reason.
        const std::string fits = std::string(251, 'i') + "." + format;
        writeThumbnail(dir.file(fits), Bitmap32(2, 2));
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string> {fits});
        std::filesystem::remove(dir.file(fits));
        const std::string tooLong = dir.file(std::string(252, 'i') + "." + format);
        EXPECT_EQ(errorOf(tooLong), "Cannot create file \"" + tooLong + "\". File name too long");
        EXPECT_TRUE(filesIn(dir.path()).empty());
    }
}

TEST(ThumbnailWriter, FileThatCannotBeCreatedRaisesWithTheSystemReason)
{
    const test::TempDir dir;
    test::writeFile(dir.file("plain"), "not a folder");
    std::filesystem::create_directory(dir.path() / "taken.jpg");
    // Each format reports a missing parent folder and a parent that is a plain file with the
    // reason the system gives.
    for (const char* format : {"bmp", "jpg", "gif"}) {
        const std::string missing = dir.file("missing/x.") + format;
        EXPECT_EQ(
            errorOf(missing), "Cannot create file \"" + missing + "\". No such file or directory");
        const std::string underFile = dir.file("plain/x.") + format;
        EXPECT_EQ(errorOf(underFile), "Cannot create file \"" + underFile + "\". Not a directory");
    }
    // The picture is encoded, but a folder stands where the file would go.
    const std::string folder = dir.file("taken.jpg");
    EXPECT_EQ(errorOf(folder), "Cannot create file \"" + folder + "\". Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string> {"plain", "taken.jpg"}));
}

// Folder permissions do not bind the superuser, so as root the writer runs in a child that
// has dropped to the unprivileged "nobody".
std::string errorOfUnprivileged(const std::string& fileName)
{
    // When not running as root, folder permissions already apply, so the write happens in this
    // process.
    if (geteuid() != 0)
        return errorOf(fileName);
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const uid_t nobody = 65534;
        // Supplementary groups and the group are dropped before the user, since once the user is
        // dropped the process may no longer change them; any failure exits with 2, which the
        // parent's status check reports.
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(2);
        const std::string error = errorOf(fileName);
        // _exit skips the test framework's exit handlers and destructors in the forked copy; a
        // short write exits with 3.
        _exit(write(channel[1], error.data(), error.size()) == ssize_t(error.size()) ? 0 : 3);
    }
    // The parent closes its copy of the write end, otherwise read would never see end of file once
    // the child is gone.
    close(channel[1]);
    std::string error;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        error.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return error;
}

TEST(ThumbnailWriter, UnwritableFolderKeepsThePreviousThumbnail)
{
    const test::TempDir dir;
    const std::string target = dir.file("t.gif");
    test::writeFile(target, "previous thumbnail");
    // Write permission is taken from the folder only around the attempt and restored before any
    // check, so nothing new can be created there while the existing file stays readable.
    chmod(dir.path().c_str(), 0555);
    const std::string error = errorOfUnprivileged(target);
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(error, "Cannot create file \"" + target + "\". Permission denied");
    EXPECT_EQ(test::readFile(target), "previous thumbnail");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string> {"t.gif"}));
}

} // namespace
} // namespace lumivane
