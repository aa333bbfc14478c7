/*
 * Tests the container file functions: encrypting a plaintext file into a container, decrypting it
 * back, and replacing an existing container. The cases check sizes and round trips, and exchange
 * data both ways with a standard zip archiver. They also check the result codes for damaged input,
 * the use of bounded memory on a 100 MiB file, and the errors raised when files cannot be opened,
 * created or read. The replace tests check that the old container survives a failure and that the
 * replace's temporary files, recognised by ReplacingFile::temporaryOwner, are gone afterwards.
 */
#include "brand/ContainerFiles.h"
#include "brand/UUtils.h"
#include "platform/Error.h"
#include "platform/ReplacingFile.h"
#include "tests/brand/ZipEntry.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace lumivane {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Peak resident set size of this process so far; getrusage reports ru_maxrss in KiB on Linux, and
// the value only ever grows.
long peakMemoryKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reproducible pseudo-random bytes: the same size and seed always give the same string, each byte
// being the low 8 bits of one generator output.
std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

TEST(ContainerFiles, RoundTripThroughFiles)
{
    TempDir dir;
    // 300000 bytes span many buffer refills, so the round trip also crosses chunk boundaries.
    const std::string plain = randomBytes(300000, 1);
    writeFile(dir.file("plain"), plain);
    EncryptFileToFile(dir.file("plain"), dir.file("dbsettings.dat"));
    EXPECT_EQ(std::filesystem::file_size(dir.file("dbsettings.dat")), plain.size() + 20);
    EXPECT_TRUE(DecryptFileToFile(dir.file("dbsettings.dat"), dir.file("out")));
    EXPECT_TRUE(readFile(dir.file("out")) == plain);
}

TEST(ContainerFiles, ReadsEntryDataWrittenByAStandardArchiver)
{
    TempDir dir;
    // Takes the raw encrypted data of the archive's first entry, so decryptFile must accept a
    // container written by a standard archiver.
    const auto data
        = test::firstZipEntryData(readFile(test::fixturePath("brand/winzip-aes128.zip")));
    ASSERT_TRUE(data.has_value());
    writeFile(dir.file("entry.dat"), *data);
    EXPECT_EQ(decryptFile(dir.file("entry.dat"), dir.file("entry.txt")), DecryptResult::Success);
    const std::string expected = readFile(test::fixturePath("brand/winzip-aes128-entry.txt"));
    ASSERT_GT(expected.size(), 4096u); // long enough to carry the counter into its second byte
    EXPECT_EQ(readFile(dir.file("entry.txt")), expected);
}

TEST(ContainerFiles, StandardArchiverExtractsOurContainer)
{
    // Debian's 7zip package installs the archiver as 7zz; p7zip installs it as 7z.
    std::string archiver = "7zz";
    // The shell's command -v returns nonzero when the name is not on PATH; the test is skipped
    // only when neither name is found.
    if (std::system("command -v 7zz > /dev/null 2>&1") != 0) {
        archiver = "7z";
        if (std::system("command -v 7z > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "neither 7zz nor 7z is installed";
        }
    }
    TempDir dir;
    const std::string plain = randomBytes(5000, 2);
    writeFile(dir.file("plain"), plain);
    EncryptFileToFile(dir.file("plain"), dir.file("container"));
    // Wraps our container as the data of an encrypted zip entry, giving the plaintext size for the
    // entry header.
    writeFile(dir.file("ours.zip"),
        test::zipWithAesEntry("entry.bin", readFile(dir.file("container")), plain.size()));
    const std::string command = "cd '" + dir.path().string() + "' && " + archiver
        + " x -y -pqmxvtrowzp -oout ours.zip > 7z.log 2>&1";
    // The archiver must extract without error; its log is shown when it does not.
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(dir.file("7z.log"));
    EXPECT_TRUE(readFile(dir.file("out/entry.bin")) == plain);
}

TEST(ContainerFiles, DamagedContainersDecryptToEmptyOrPartialText)
{
    TempDir dir;
    writeFile(dir.file("plain"), "<%%ApplicationName%%>X<%%/ApplicationName%%>\r\n");
    EncryptFileToFile(dir.file("plain"), dir.file("good"));
    const std::string good = readFile(dir.file("good"));
    const struct {
        const char* name;
        std::string bytes;
        DecryptResult result;
    } cases[] = {
        {"empty", "", DecryptResult::TooShort},
        {"five bytes", good.substr(0, 5), DecryptResult::TooShort},
        {"nineteen bytes", good.substr(0, 19), DecryptResult::TooShort},
        {"random", randomBytes(4096, 3), DecryptResult::WrongPassword},
        {"cut before the code", good.substr(0, good.size() - 4),
            DecryptResult::AuthenticationFailed},
    };
    for (const auto& c : cases) {
        writeFile(dir.file("dbsettings.dat"), c.bytes);
        // The output is pre-filled so the test can see that each failed decrypt truncates it
        // rather than leaving old bytes.
        writeFile(dir.file("out"), "stale");
        EXPECT_EQ(decryptFile(dir.file("dbsettings.dat"), dir.file("out")), c.result) << c.name;
        // Only a failed authentication keeps output, namely all decrypted bytes. For the cut case:
        // the plaintext is 46 bytes, the good container 66, the cut one 62, so 62 - 20 = 42 bytes
        // come out; every other failure leaves the file empty.
        const std::size_t expected
            = c.result == DecryptResult::AuthenticationFailed ? c.bytes.size() - 20 : 0;
        EXPECT_EQ(readFile(dir.file("out")).size(), expected) << c.name;
    }
}

TEST(ContainerFiles, HugeFilesUseOneBufferOfMemory)
{
    TempDir dir;
    // 100 MiB (104857600 bytes), created as a sparse file so the test needs no such disk space.
    const std::uintmax_t size = 100u << 20;
    {
        std::ofstream sparse(dir.file("zeros.dat"), std::ios::binary);
    }
    std::filesystem::resize_file(dir.file("zeros.dat"), size);
    // An all-zero file fails the password check, and the output is left empty.
    EXPECT_EQ(decryptFile(dir.file("zeros.dat"), dir.file("out")), DecryptResult::WrongPassword);
    EXPECT_EQ(std::filesystem::file_size(dir.file("out")), 0u);

    // The peak is read before the round trip, so the difference is what encrypting and decrypting
    // 100 MiB added; under 16 MiB means the file was streamed, not loaded whole.
    const long before = peakMemoryKiB();
    EncryptFileToFile(dir.file("zeros.dat"), dir.file("huge.dat"));
    EXPECT_EQ(std::filesystem::file_size(dir.file("huge.dat")), size + 20);
    EXPECT_EQ(decryptFile(dir.file("huge.dat"), dir.file("out")), DecryptResult::Success);
    EXPECT_EQ(std::filesystem::file_size(dir.file("out")), size);
    EXPECT_LT(peakMemoryKiB() - before, 16 * 1024);
}

TEST(ContainerFiles, OpenAndCreateFailuresRaise)
{
    TempDir dir;
    EXPECT_THROW(decryptFile(dir.file("missing"), dir.file("out")), Error);
    // A failed open must not create the output file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
    EXPECT_THROW(EncryptFileToFile(dir.file("missing"), dir.file("out")), Error);
    writeFile(dir.file("plain"), "x");
    // A target inside a folder that does not exist cannot be created and raises as well.
    EXPECT_THROW(EncryptFileToFile(dir.file("plain"), dir.file("no/such/folder")), Error);
    try {
        decryptFile(dir.file("missing"), dir.file("out"));
    } catch (const Error& error) {
        // rfind with position 0 only matches at the start, so this checks that the message begins
        // with the quoted path.
        EXPECT_EQ(
            std::string(error.what()).rfind("Cannot open file \"" + dir.file("missing") + "\"", 0),
            0u)
            << error.what();
    }
}

TEST(ContainerFiles, ReadErrorRemovesTheHalfWrittenTarget)
{
    TempDir dir;
    // A folder opens but cannot be read: the read fails midway.
    std::filesystem::create_directory(dir.file("folder"));
    EXPECT_THROW(EncryptFileToFile(dir.file("folder"), dir.file("out")), Error);
    // The partly written target must be removed when the read fails.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

// Counts the folder entries whose names ReplacingFile recognises as a replace's temporary file;
// has_value adds 0 or 1 per entry.
int temporaryFilesIn(const TempDir& dir)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        count += ReplacingFile::temporaryOwner(entry.path().filename().string()).has_value();
    return count;
}

TEST(ContainerFiles, ReplaceKeepsTheOldContainerOnFailure)
{
    TempDir dir;
    writeFile(dir.file("dbsettings.dat"), "old container");
    // A missing plaintext makes the replace throw before the old container is touched.
    EXPECT_THROW(replaceWithEncryptedFile(dir.file("missing"), dir.file("dbsettings.dat")), Error);
    EXPECT_EQ(readFile(dir.file("dbsettings.dat")), "old container");
    EXPECT_EQ(temporaryFilesIn(dir), 0);

    writeFile(dir.file("plain"), "new");
    replaceWithEncryptedFile(dir.file("plain"), dir.file("dbsettings.dat"));
    EXPECT_TRUE(DecryptFileToFile(dir.file("dbsettings.dat"), dir.file("out")));
    EXPECT_EQ(readFile(dir.file("out")), "new");
    EXPECT_EQ(temporaryFilesIn(dir), 0);
}

TEST(ContainerFiles, AReplaceLeavesAnotherWritersFilesAlone)
{
    TempDir dir;
    // The name every replace once wrote through: a second writer's half-made container.
    writeFile(dir.file("dbsettings.dat.part"), "another writer's bytes");
    writeFile(dir.file("plain"), "new");
    replaceWithEncryptedFile(dir.file("plain"), dir.file("dbsettings.dat"));
    // The other writer's file is neither overwritten nor deleted by the replace.
    EXPECT_EQ(readFile(dir.file("dbsettings.dat.part")), "another writer's bytes");
    EXPECT_TRUE(DecryptFileToFile(dir.file("dbsettings.dat"), dir.file("out")));
    EXPECT_EQ(readFile(dir.file("out")), "new");
}

} // namespace
} // namespace lumivane
