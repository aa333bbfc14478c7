/*
 * Tests reading and writing the encrypted brand profile dbsettings.dat in a program folder. The
 * profile is decrypted into a plaintext copy, dbsettings.sim, or into a private file elsewhere
 * when the folder is read-only, and the copy must be deleted afterwards. The cases cover loading
 * the record, reading and rewriting the LastNewsId line, and the fallbacks for missing, unreadable
 * or damaged containers. ProfileFolder builds each container in memory with TEncryption and reads
 * back a rewritten profile through readProfileLines.
 */
#include "brand/ProfileFile.h"
#include "brand/BrandProfile.h"
#include "brand/ContainerFiles.h"
#include "brand/TemporaryPlaintext.h"
#include "platform/Error.h"
#include "platform/ReplacingFile.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace lumivane {
namespace {

using test::readFile;
using test::ReadOnlyFolder;
using test::ScopedEnvironment;
using test::TempDir;
using test::writeFile;

/// A program folder with a profile encrypted from plaintext.
class ProfileFolder : public TempDir {
public:
    // Encrypts the plaintext in memory with the given password, the built-in one by default, and
    // stores it as the folder's dbsettings.dat, replacing any earlier one.
    void writeProfile(const std::string& plain, const std::string& password = builtInPassword)
    {
        TEncryption cipher(password, containerBufferSize);
        std::istringstream source(plain);
        std::ostringstream container;
        ASSERT_TRUE(cipher.EncryptStream(source, container));
        writeFile(dat(), container.str());
    }
    std::string plain() const
    {
        // Decrypts through a scratch file named check.sim, so the check itself never creates the
        // dbsettings.sim that simLeft looks for.
        const ProfileLines profile = readProfileLines(dat(), file("check.sim"));
        return joinLines(profile.lines);
    }
    std::string dat() const { return file("dbsettings.dat"); }
    // True when a plaintext copy of the profile was left in the folder.
    bool simLeft() const { return std::filesystem::exists(file("dbsettings.sim")); }
    /// A temporary file of a replace left behind.
    bool temporaryLeft() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(path())) {
            if (ReplacingFile::temporaryOwner(entry.path().filename().string()))
                return true;
        }
        return false;
    }
    std::string folder() const { return path().string(); }

private:
    // Joins lines with CRLF after each one, including the last, so the result is comparable with
    // profile text written that way.
    static std::string joinLines(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& line : lines) {
            text += line + "\r\n";
        }
        return text;
    }
};

const std::string sample = "<%%ApplicationName%%>Thumbs<%%/ApplicationName%%>\r\n"
                           "<%%BranderCode%%>BC9<%%/BranderCode%%>\r\n"
                           "<%%BranderType%%>Gold<%%/BranderType%%>\r\n"
                           "<%%GoldNewsBaseURL%%>http://news/<%%/GoldNewsBaseURL%%>\r\n"
                           "<%%GoldPublID%%>77<%%/GoldPublID%%>\r\n"
                           "<%%Link1%%>Home^http://home/<%%/Link1%%>\r\n";

TEST(ProfileFile, MissingProfileReadsNothing)
{
    ProfileFolder dir;
    // Without a container, loading gives no record at all, and writing fails without creating one.
    EXPECT_FALSE(LoadBrandProfileRecord(dir.folder()).has_value());
    EXPECT_EQ(ReadLastNewsId(dir.folder()), "");
    EXPECT_FALSE(WriteLastNewsId(dir.folder(), "5"));
    EXPECT_FALSE(std::filesystem::exists(dir.dat()));
    EXPECT_FALSE(dir.simLeft());
}

TEST(ProfileFile, LoadsTheRecordAndDeletesThePlaintext)
{
    ProfileFolder dir;
    dir.writeProfile(sample);
    const auto profile = LoadBrandProfileRecord(dir.folder());
    ASSERT_TRUE(profile.has_value());
    // The caption is the application name followed by " v2.0".
    EXPECT_EQ(profile->windowCaption, "Thumbs v2.0");
    EXPECT_EQ(profile->BranderCode, "BC9");
    EXPECT_TRUE(profile->newsButtonVisible);
    EXPECT_EQ(profile->Link, std::vector<std::string> {"Home^http://home/"});
    // The plaintext copy made for reading must be gone again.
    EXPECT_FALSE(dir.simLeft());
}

TEST(ProfileFile, UnreadableProfilesGiveEmptyValues)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""}, {"truncated", std::string(12, 'x')}, {"random", std::string(5000, '\x5c')}};
    for (const auto& c : cases) {
        ProfileFolder dir;
        writeFile(dir.dat(), c.bytes);
        const auto profile = LoadBrandProfileRecord(dir.folder());
        // Unlike a missing file, an unreadable one still yields a record, filled with the
        // defaults.
        ASSERT_TRUE(profile.has_value()) << c.name;
        EXPECT_EQ(profile->ApplicationName, "") << c.name;
        EXPECT_EQ(profile->windowCaption, " v2.0") << c.name;
        EXPECT_EQ(profile->makeMoneyCaption, "Make Money") << c.name;
        EXPECT_FALSE(profile->newsButtonVisible) << c.name;
        EXPECT_FALSE(dir.simLeft()) << c.name;
    }
}

TEST(ProfileFile, AnotherPasswordGivesEmptyValues)
{
    ProfileFolder dir;
    dir.writeProfile(sample, "not the built-in one");
    EXPECT_EQ(LoadBrandProfileRecord(dir.folder())->ApplicationName, "");
}

TEST(ProfileFile, FailedAuthenticationIsReadAsDecrypted)
{
    ProfileFolder dir;
    dir.writeProfile(sample);
    std::string bytes = readFile(dir.dat());
    // Flipping the last bit breaks only the authentication; the text still decrypts and is used.
    bytes[bytes.size() - 1] ^= 1;
    writeFile(dir.dat(), bytes);
    EXPECT_EQ(LoadBrandProfileRecord(dir.folder())->ApplicationName, "Thumbs");
}

TEST(ProfileFile, PlaintextThatCannotBeCreatedRaises)
{
    ProfileFolder dir;
    dir.writeProfile(sample);
    // A non-empty folder under the plaintext's name makes the copy impossible to create, and each
    // of the three calls raises instead of reading empty values.
    std::filesystem::create_directories(dir.file("dbsettings.sim/keep"));
    EXPECT_THROW(LoadBrandProfileRecord(dir.folder()), Error);
    EXPECT_THROW(ReadLastNewsId(dir.folder()), Error);
    EXPECT_THROW(WriteLastNewsId(dir.folder(), "1"), Error);
    std::filesystem::remove_all(dir.file("dbsettings.sim"));
    // Once the obstacle is gone the same profile loads normally.
    EXPECT_EQ(LoadBrandProfileRecord(dir.folder())->ApplicationName, "Thumbs");
}

TEST(ProfileFile, HugeRandomProfileReadsEmpty)
{
    ProfileFolder dir;
    {
        std::ofstream create(dir.dat(), std::ios::binary);
    }
    // 100 MiB of zero bytes fail the password check: the record is empty, and the plaintext copy
    // is not left behind.
    std::filesystem::resize_file(dir.dat(), 100u << 20);
    EXPECT_EQ(LoadBrandProfileRecord(dir.folder())->ApplicationName, "");
    EXPECT_FALSE(dir.simLeft());
}

TEST(LastNewsId, WriteReplacesOrAppendsTheLine)
{
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"appended when missing", "<%%BranderCode%%>B<%%/BranderCode%%>",
            "<%%BranderCode%%>B<%%/BranderCode%%>\r\n<%%LastNewsId%%>12<%%/LastNewsId%%>\r\n"},
        {"replaced in place", "a\r\n<%%LastNewsId%%>3<%%/LastNewsId%%>\r\nb\r\n",
            "a\r\n<%%LastNewsId%%>12<%%/LastNewsId%%>\r\nb\r\n"},
        {"a shared line is replaced whole",
            "<%%GoldPublID%%>7<%%/GoldPublID%%><%%LastNewsId%%>3<%%/LastNewsId%%>\n",
            "<%%LastNewsId%%>12<%%/LastNewsId%%>\r\n"},
        {"an empty profile gets the one line", "", "<%%LastNewsId%%>12<%%/LastNewsId%%>\r\n"},
    };
    for (const auto& c : cases) {
        ProfileFolder dir;
        dir.writeProfile(c.before);
        EXPECT_TRUE(WriteLastNewsId(dir.folder(), "12")) << c.name;
        EXPECT_EQ(dir.plain(), c.after) << c.name;
        EXPECT_EQ(ReadLastNewsId(dir.folder()), "12") << c.name;
        EXPECT_FALSE(dir.simLeft()) << c.name;
        // The replace of the container must leave no temporary file behind.
        EXPECT_FALSE(dir.temporaryLeft()) << c.name;
    }
}

TEST(LastNewsId, OtherLetterCaseIsReadButAppendedOnWrite)
{
    ProfileFolder dir;
    dir.writeProfile("<%%lastnewsid%%>8<%%/LASTNEWSID%%>\r\n");
    // Reading matches the tag in any letter case, but writing only replaces the exact spelling, so
    // the new line is appended and the older line still wins on the next read.
    EXPECT_EQ(ReadLastNewsId(dir.folder()), "8");
    EXPECT_TRUE(WriteLastNewsId(dir.folder(), "9"));
    EXPECT_EQ(dir.plain(),
        "<%%lastnewsid%%>8<%%/LASTNEWSID%%>\r\n<%%LastNewsId%%>9<%%/LastNewsId%%>\r\n");
    EXPECT_EQ(ReadLastNewsId(dir.folder()), "8");
}

TEST(LastNewsId, UnverifiedProfileIsLeftByteForByte)
{
    const struct {
        const char* name;
        std::string password;
        std::string bytes;
    } cases[] = {{"another password", "other", ""}, {"too short", "", std::string(15, 'z')},
        {"empty file", "", ""}};
    for (const auto& c : cases) {
        ProfileFolder dir;
        if (c.password.empty()) {
            writeFile(dir.dat(), c.bytes);
        } else {
            dir.writeProfile(sample, c.password);
        }
        const std::string before = readFile(dir.dat());
        // A profile that fails the password check or is too short is not rewritten at all: the
        // write fails and the file keeps every byte.
        EXPECT_FALSE(WriteLastNewsId(dir.folder(), "4")) << c.name;
        EXPECT_EQ(readFile(dir.dat()), before) << c.name;
        EXPECT_FALSE(dir.simLeft()) << c.name;
    }
}

TEST(LastNewsId, DamagedCodeIsRewrittenAsRead)
{
    ProfileFolder dir;
    dir.writeProfile(sample);
    std::string bytes = readFile(dir.dat());
    bytes.back() ^= 1;
    writeFile(dir.dat(), bytes);
    // With only the authentication broken, the write goes ahead on the decrypted text and
    // re-encrypts it.
    EXPECT_TRUE(WriteLastNewsId(dir.folder(), "6"));
    EXPECT_EQ(dir.plain(), sample + "<%%LastNewsId%%>6<%%/LastNewsId%%>\r\n");
    // The rewritten container authenticates again.
    EXPECT_EQ(readProfileLines(dir.dat(), dir.file("x.sim")).result, DecryptResult::Success);
}

TEST(ProfileFile, ReadOnlyProgramFolderReadsThroughAPrivateFile)
{
    ProfileFolder dir;
    dir.writeProfile(sample + "<%%LastNewsId%%>5<%%/LastNewsId%%>\r\n");
    TempDir runtime;
    // Points the runtime folder at an empty temporary folder, so the test can see the private file
    // is removed.
    const ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.path().c_str());
    const ReadOnlyFolder readOnly(dir.folder());
    // Making a folder read-only can fail, for example when running as root, and then the test is
    // skipped.
    if (!readOnly.made())
        GTEST_SKIP() << readOnly.failure();
    EXPECT_EQ(LoadBrandProfileRecord(dir.folder())->ApplicationName, "Thumbs");
    EXPECT_EQ(ReadLastNewsId(dir.folder()), "5");
    EXPECT_FALSE(dir.simLeft());
    EXPECT_TRUE(std::filesystem::is_empty(runtime.path())) << "the private file is deleted";
}

TEST(TemporaryPlaintext, PrivateFileInTheRuntimeFolderElseTheTemporaryFolder)
{
    ProfileFolder program;
    TempDir runtime;
    TempDir temporary;
    const std::string missing = runtime.file("missing");
    const ScopedEnvironment tmpdir("TMPDIR", temporary.path().c_str());
    const ReadOnlyFolder readOnly(program.folder());
    if (!readOnly.made())
        GTEST_SKIP() << readOnly.failure();
    const struct {
        const char* runtimeDir;
        std::filesystem::path expectedFolder;
    } cases[] = {
        {runtime.path().c_str(), runtime.path()},
        {nullptr, temporary.path()},
        {missing.c_str(), temporary.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runtimeDir ? c.runtimeDir : "no XDG_RUNTIME_DIR");
        const ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        std::string path;
        {
            const TemporaryPlaintext plaintext(program.folder());
            path = plaintext.path();
            EXPECT_EQ(std::filesystem::path(path).parent_path(), c.expectedFolder);
            struct stat info { };
            ASSERT_EQ(stat(path.c_str(), &info), 0);
            // Only the owner may read and write the plaintext.
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
        // Destroying the object deletes the file.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(ProfileFile, PlaintextIsReadInOnePassUpToTheFirstNul)
{
    TempDir dir;
    // Lines across many read chunks, a NUL far from the start, more text after it.
    std::string text;
    std::vector<std::string> expected;
    // Lines of about 110 bytes each until the text reaches 300 KiB, so they cross many read
    // chunks.
    for (int i = 0; text.size() < 300 * 1024; ++i) {
        expected.push_back("line " + std::to_string(i) + std::string(100, 'x'));
        text += expected.back() + "\r\n";
    }
    // The length 19 keeps the embedded NUL, which a plain C string would end at.
    writeFile(dir.file("p.sim"), text + std::string("last\0after\r\nmore\r\n", 19));
    // Reading stops at the NUL, so "last" is the final line and everything after it is ignored.
    expected.push_back("last");
    EXPECT_EQ(loadPlaintextLines(dir.file("p.sim")), expected);
    EXPECT_THROW(loadPlaintextLines(dir.file("missing.sim")), Error);
}

} // namespace
} // namespace lumivane
