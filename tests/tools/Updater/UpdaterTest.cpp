/*
 * In-process unit tests of the Updater's parts: the relative-path check, the manifest parser,
 * signature checking, file hashing, replaceFiles with its backup and rollback, the target check
 * and URL path encoding. Tests build folders with TempDir and check the results on disk.
 * manifestWith supplies the header a valid manifest needs, so each case writes only its FILES
 * lines.
 */
#include "online/FileDigest.h"
#include "online/UpdateManifest.h"
#include "platform/Error.h"
#include "tests/support/TempDir.h"
#include "tests/tools/Updater/UpdaterSigning.h"
#include "tools/Updater/FileReplacement.h"
#include "tools/Updater/ManifestSignature.h"
#include "tools/Updater/UpdateInstaller.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace lumivane;
using lumivane::test::readFile;
using lumivane::test::TempDir;
using lumivane::test::writeFile;

namespace fs = std::filesystem;

namespace {

// Any 64 lower-case hex digits form a well-formed hash; what they hash does not matter to the
// parser.
const std::string hashA(64, 'a');

std::string manifestWith(const std::string& files)
{
    return "[APPLICATION]\r\nName=Lumivane\r\nVersion=2.1\r\n[FILES]\r\n" + files;
}

// The staged files at paths, with the hashes of their contents.
std::vector<UpdateFile> stagedFiles(const TempDir& staged, const std::vector<std::string>& paths)
{
    // Hashes come from the staged copies, so replaceFiles's content check passes. A missing staged
    // file hashes to an empty string, as HashesFiles shows.
    std::vector<UpdateFile> files;
    for (const auto& path : paths)
        files.push_back({path, sha256OfFile(staged.file(path))});
    return files;
}

} // namespace

TEST(UpdaterManifest, AcceptsOnlyPathsThatStayInsideTheProgramFolder)
{
    // A path is refused for any "." or ".." component, a leading slash, an empty component (from
    // "//" or a trailing slash), a backslash, a line break, or for being empty. "c..d" passes
    // because ".." counts only as a whole component.
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"lumivane", true},
        {"docs/CHANGES.txt", true},
        {"a b/c..d", true},
        {"..", false},
        {"../escape", false},
        {"docs/../../escape", false},
        {"docs/..", false},
        {"./lumivane", false},
        {"/etc/passwd", false},
        {"docs//x", false},
        {"docs/", false},
        {"docs\\..\\x", false},
        {"a\nb", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(UpdaterManifest, ReadsVersionAndFilesAndRefusesWhatItCannotTrust)
{
    // Blanks around "=" are trimmed, the upper-case hash is lowered, and the comment line adds no
    // entry.
    const auto manifest = parseUpdateManifest(manifestWith("lumivane = " + std::string(64, 'A')
        + "\r\n" + "docs/x.txt=" + hashA + "\r\n; a comment\r\n"));
    EXPECT_EQ(manifest.version, "2.1");
    ASSERT_EQ(manifest.files.size(), 2u);
    EXPECT_EQ(manifest.files[0].path, "lumivane");
    EXPECT_EQ(manifest.files[0].sha256, hashA) << "hashes are compared in lower case";
    EXPECT_EQ(manifest.files[1].path, "docs/x.txt");

    // Both double and single quotes around values are stripped.
    const auto quoted = parseUpdateManifest(
        "[APPLICATION]\r\nVersion=\"2.2\"\r\n[FILES]\r\nlumivane='" + hashA + "'\r\n");
    EXPECT_EQ(quoted.version, "2.2") << "quotes around values are not part of them";
    EXPECT_EQ(quoted.files.at(0).sha256, hashA);

    // Refused in order: a parent path, an absolute path, a 63-digit hash, non-hex digits, a
    // duplicate path, no files, no APPLICATION section, one byte over maxManifestSize, and binary
    // bytes.
    const std::string refused[] = {
        manifestWith("../x=" + hashA + "\r\n"),
        manifestWith("/tmp/x=" + hashA + "\r\n"),
        manifestWith("x=" + std::string(63, 'a') + "\r\n"),
        manifestWith("x=" + std::string(64, 'g') + "\r\n"),
        manifestWith("x=" + hashA + "\r\nx=" + hashA + "\r\n"),
        manifestWith(""),
        "[FILES]\r\nx=" + hashA + "\r\n",
        std::string(maxManifestSize + 1, '\n'),
        "garbage\x01\xAF",
    };
    for (const auto& text : refused)
        EXPECT_THROW(parseUpdateManifest(text), Error) << text.substr(0, 60);
}

TEST(UpdaterSignature, VerifiesTheSampleSignatureAndNothingElse)
{
    const std::string message = manifestWith("x=" + hashA + "\r\n");
    const auto signature = test::signWithSampleKey(message);
    const auto key = readFile(test::samplePublicKeyPath());
    EXPECT_TRUE(verifyManifestSignature(message, signature, key));
    EXPECT_EQ(builtInUpdatePublicKey(), key) << "the default build trusts the sample key";
    // One added byte, one flipped bit at byte 10, a signature one byte short, an empty signature
    // and a key that does not parse must each fail.
    EXPECT_FALSE(verifyManifestSignature(message + " ", signature, key));
    auto flipped = signature;
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    EXPECT_FALSE(verifyManifestSignature(message, flipped, key));
    EXPECT_FALSE(verifyManifestSignature(message, signature.substr(1), key));
    EXPECT_FALSE(verifyManifestSignature(message, "", key));
    EXPECT_FALSE(verifyManifestSignature(message, signature, "not a key"));
}

TEST(UpdaterSignature, HashesFiles)
{
    TempDir folder;
    writeFile(folder.file("f"), "abc");
    // A missing file gives an empty string rather than an exception.
    EXPECT_EQ(sha256OfFile(folder.file("f")),
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256OfFile(folder.file("missing")), "");
}

TEST(UpdaterFiles, ReplacesFilesAndRemovesTheBackup)
{
    TempDir program;
    TempDir staged;
    writeFile(program.file("a.txt"), "old a");
    // The owner execute bit is set before the replacement so the check below can see it survive.
    fs::permissions(program.file("a.txt"), fs::perms::owner_all);
    writeFile(staged.file("a.txt"), "new a");
    fs::create_directories(staged.path() / "sub");
    writeFile(staged.file("sub/b.txt"), "new b");
    const auto backup = program.file(".update-backup");
    replaceFiles(program.path().string(), staged.path().string(),
        stagedFiles(staged, {"a.txt", "sub/b.txt"}));
    EXPECT_EQ(readFile(program.file("a.txt")), "new a");
    EXPECT_EQ(fs::status(program.file("a.txt")).permissions() & fs::perms::owner_exec,
        fs::perms::owner_exec)
        << "a replaced file keeps its permissions";
    EXPECT_EQ(readFile(program.file("sub/b.txt")), "new b");
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_FALSE(fs::exists(program.path() / journalName));
}

TEST(UpdaterFiles, PutsEveryFileBackWhenAStepFails)
{
    TempDir program;
    TempDir staged;
    writeFile(program.file("a.txt"), "old a");
    writeFile(staged.file("a.txt"), "new a");
    fs::create_directories(staged.path() / "sub");
    writeFile(staged.file("sub/b.txt"), "new b");
    // c.txt is listed but never staged, so the third step throws after a.txt and sub/b.txt are in
    // place. Rollback must restore a.txt, remove the sub folder it made and leave neither backup
    // nor journal.
    const auto backup = program.file(".update-backup");
    // The third staged file is missing, so its step fails after two have been done.
    EXPECT_THROW(replaceFiles(program.path().string(), staged.path().string(),
                     stagedFiles(staged, {"a.txt", "sub/b.txt", "c.txt"})),
        Error);
    EXPECT_EQ(readFile(program.file("a.txt")), "old a");
    EXPECT_FALSE(fs::exists(program.path() / "sub")) << "folders made by the update are removed";
    EXPECT_FALSE(fs::exists(program.path() / "c.txt"));
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_FALSE(fs::exists(program.path() / journalName));
}

TEST(UpdaterFiles, RefusesTargetsThroughLinksOrOfTheWrongKind)
{
    TempDir program;
    TempDir outside;
    fs::create_directory_symlink(outside.path(), program.path() / "linked");
    fs::create_symlink(outside.file("target"), program.path() / "file-link");
    fs::create_directory(program.path() / "folder");
    writeFile(program.file("plain"), "x");
    const auto folder = program.path().string();
    // A link anywhere on the path, an existing folder as the target and a file used as a folder
    // are refused. An existing file, a new path below an existing folder and a new name are
    // accepted.
    EXPECT_THROW(checkTargetInside(folder, "linked/x"), Error);
    EXPECT_THROW(checkTargetInside(folder, "file-link"), Error);
    EXPECT_THROW(checkTargetInside(folder, "folder"), Error);
    EXPECT_THROW(checkTargetInside(folder, "plain/x"), Error);
    EXPECT_NO_THROW(checkTargetInside(folder, "plain"));
    EXPECT_NO_THROW(checkTargetInside(folder, "folder/new/x"));
    EXPECT_NO_THROW(checkTargetInside(folder, "new"));
}

TEST(UpdaterFiles, ReplacingNeverWritesThroughALinkMadeAfterTheCheck)
{
    TempDir program;
    TempDir staged;
    TempDir outside;
    fs::create_directories(staged.path() / "linked");
    writeFile(staged.file("linked/x"), "new x");
    writeFile(staged.file("file-link"), "new y");
    // Links that appear while the Updater waits for the program to end.
    fs::create_directory_symlink(outside.path(), program.path() / "linked");
    writeFile(outside.file("y"), "outside y");
    fs::create_symlink(outside.file("y"), program.path() / "file-link");
    // Each path runs on its own. Both must throw, leave the outside files untouched and leave each
    // link as a link.
    for (const char* path : {"linked/x", "file-link"}) {
        EXPECT_THROW(replaceFiles(program.path().string(), staged.path().string(),
                         stagedFiles(staged, {path})),
            Error)
            << path;
    }
    EXPECT_FALSE(fs::exists(outside.file("x")));
    EXPECT_EQ(readFile(outside.file("y")), "outside y");
    EXPECT_TRUE(fs::is_symlink(program.path() / "linked"));
    EXPECT_TRUE(fs::is_symlink(program.path() / "file-link"));
}

TEST(UpdaterFiles, EncodesPathsForUrls)
{
    EXPECT_EQ(percentEncodePath("docs/CHANGES.txt"), "docs/CHANGES.txt");
    // A space, "%", "?", "#" and the byte 0xE9 become upper-case %XX escapes, while "/" is kept as
    // the separator.
    EXPECT_EQ(percentEncodePath("a b/%?#\xE9"), "a%20b/%25%3F%23%E9");
}
