/*
 * Checks parseIniInteger and IniFile. Lookups ignore case, values are trimmed, one pair of
 * matching quotes is removed, and long values are cut. A missing file or key gives the caller's
 * default, and only the first section and key of a name count. Writes replace a key in place, add
 * new keys to their section, and keep foreign lines. Each read on IniFile reads the file again,
 * while read() returns a snapshot that does not change.
 */
#include "platform/IniFile.h"
#include "platform/Error.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace lumivane;
using lumivane::test::readFile;
using lumivane::test::TempDir;
using lumivane::test::writeFile;

// Decimal with an optional sign and hexadecimal with 0x, 0X or $ are accepted, and a sign may
// precede $. Values outside int, empty text, a bare prefix and any stray character are rejected.
TEST(IniInteger, ParsesDecimalAndHexadecimalAndRejectsTheRest)
{
    // A value of nullopt means the text must be rejected.
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"800", 800},
        {"-12", -12},
        {"+7", 7},
        {"0x320", 800},
        {"0X320", 800},
        {"$320", 800},
        {"$ff", 255},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"0xFFFFFFFFF", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseIniInteger(c.text), c.value) << c.text;
}

TEST(IniFile, ReadsWithoutRegardToCaseAndTrimsValues)
{
    TempDir dir;
    const auto path = dir.file("config.ini");
    // [Other] holds a Folder key too, so a match there would be wrong. Blanks around the key and
    // value must be trimmed.
    writeFile(path,
        "[Other]\r\nFolder=wrong\r\n[settings]\r\n  folder =  /tmp/out  \r\nBROWSERX=0x320\r\n"
        "ThumbX=garbage\r\nSkip=0\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("Settings", "Folder", "x"), "/tmp/out");
    // BROWSERX matches BrowserX, and 0x320 is 800.
    EXPECT_EQ(ini.readInteger("Settings", "BrowserX", 1), 800);
    // An unparsable integer falls back to the given default.
    EXPECT_EQ(ini.readInteger("Settings", "ThumbX", 200), 200);
    EXPECT_FALSE(ini.readBool("Settings", "Skip", true));
    EXPECT_TRUE(ini.readBool("Settings", "KeepAspectRatio", true));
    EXPECT_EQ(ini.readString("Settings", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("Missing", "Folder", "dflt"), "dflt");
}

TEST(IniFile, MissingFileGivesEveryDefaultAndLongValuesAreCut)
{
    TempDir dir;
    IniFile missing(dir.file("none.ini"));
    EXPECT_EQ(missing.readString("Settings", "Folder", "d"), "d");
    EXPECT_EQ(missing.readInteger("Settings", "BrowserX", 800), 800);

    const auto path = dir.file("long.ini");
    writeFile(path, "[Settings]\nFolder=" + std::string(5000, 'a') + "\n");
    // A 5000-character value reads back as 2047 characters.
    EXPECT_EQ(IniFile(path).readString("Settings", "Folder", "").size(), 2047u);
}

TEST(IniFile, WritingReplacesInPlaceAndKeepsForeignLines)
{
    TempDir dir;
    const auto path = dir.file("config.ini");
    writeFile(
        path, "; comment\r\n[Settings]\r\nfolder=old\r\nForeign=keep me\r\n\r\n[Other]\r\nx=1\r\n");
    IniFile ini(path);
    ini.writeString("Settings", "Folder", "new");
    ini.writeInteger("Settings", "BrowserX", 1024);
    ini.writeInteger("Fresh", "A", 5);
    // Folder stays on the line of folder but takes the written spelling. BrowserX goes after the
    // section's last key, before its blank line, and the new section [Fresh] is added at the end.
    EXPECT_EQ(readFile(path),
        "; comment\r\n[Settings]\r\nFolder=new\r\nForeign=keep me\r\nBrowserX=1024\r\n\r\n"
        "[Other]\r\nx=1\r\n[Fresh]\r\nA=5\r\n");
    EXPECT_EQ(ini.readInteger("settings", "browserx", 0), 1024);
}

TEST(IniFile, WriteIntoMissingFolderRaisesUnableToWrite)
{
    TempDir dir;
    const auto path = dir.file("no/such/folder/config.ini");
    IniFile ini(path);
    // The inner catch checks the message, then rethrows so that EXPECT_THROW still sees an Error.
    EXPECT_THROW(
        {
            try {
                ini.writeBool("Settings", "Skip", true);
            } catch (const Error& error) {
                EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
                throw;
            }
        },
        Error);
}

TEST(IniFile, OnePairOfMatchingQuotesAroundAValueIsRemoved)
{
    // Trimming comes first, then quotes are removed only when the first and last characters are
    // the same quote; mixed, lone or inner quotes stay as written.
    const struct {
        const char* written;
        const char* read;
    } cases[] = {
        {R"("2.1")", "2.1"},
        {"'a b'", "a b"},
        {R"(  " padded "  )", " padded "},
        {R"("a"b")", R"(a"b)"},
        {R"(""x"")", R"("x")"},
        {R"("")", ""},
        {R"("mixed')", R"("mixed')"},
        {R"(")", R"(")"},
        {R"(say "hi")", R"(say "hi")"},
    };
    TempDir dir;
    const auto path = dir.file("quoted.ini");
    for (const auto& c : cases) {
        writeFile(path, std::string("[APPLICATION]\r\nVersion=") + c.written + "\r\n");
        EXPECT_EQ(IniFile(path).readString("APPLICATION", "Version", "none"), c.read) << c.written;
    }
    writeFile(path, "[Settings]\nBrowserX=\"0x320\"\nSkip='0'\n");
    // Quotes are removed before the integer and bool parsing, so "0x320" gives 800 and '0' gives
    // false.
    EXPECT_EQ(IniFile(path).readInteger("Settings", "BrowserX", 1), 800);
    EXPECT_FALSE(IniFile(path).readBool("Settings", "Skip", true));
}

TEST(IniFile, FirstSectionAndKeyOfANameCountAndBlankLinesCostNothing)
{
    TempDir dir;
    const auto path = dir.file("config.ini");
    // Blank lines by the million: the reader keeps only sections and keys.
    writeFile(path,
        "k=before any section\n[S]\nk=first\nk=second\n" + std::string(4 << 20, '\n')
            + "[s]\nk=third\nother=x\n[T]\nk=t\n");
    const IniFile ini(path);
    // The k before any section is ignored, and the first k of [S] beats the second.
    EXPECT_EQ(ini.readString("s", "K", ""), "first");
    // The later [s] matches [S] without regard to case, so its keys are never seen.
    EXPECT_EQ(ini.readString("S", "other", "none"), "none") << "a repeated section is ignored";
    EXPECT_EQ(ini.readString("T", "k", ""), "t");
}

TEST(IniFile, EachReadSeesTheFileAsItIsThenAndOneReadServesManyKeys)
{
    TempDir dir;
    const auto path = dir.file("config.ini");
    writeFile(path, "[S]\nk=1\nj=5\n");
    IniFile ini(path);
    // A snapshot of the file as it is now, with readInteger and value of its own.
    const auto before = ini.read();
    EXPECT_EQ(ini.readInteger("S", "k", 0), 1);
    writeFile(path, "[S]\nk=2\n");
    // Each read on the IniFile reads the file again, so the rewrite shows at once and the dropped
    // j falls back to 0.
    EXPECT_EQ(ini.readInteger("S", "k", 0), 2);
    EXPECT_EQ(ini.readInteger("S", "j", 0), 0);
    EXPECT_EQ(before.readInteger("S", "k", 0), 1) << "what was read stays as it was read";
    EXPECT_EQ(before.readInteger("S", "j", 0), 5);
    std::filesystem::remove(path);
    // With the file gone, reads give defaults, and the snapshot's value is empty.
    EXPECT_EQ(ini.readInteger("S", "k", 0), 0);
    EXPECT_FALSE(ini.read().value("S", "k"));
}
