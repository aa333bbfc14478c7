/*
 * Checks the batch tool's command line from parsing to resolved settings. parseBatchOptions turns
 * arguments into a BatchOptions whose empty optional fields mean "not given". resolveSettings then
 * merges that with an IniFile's [Settings] and [Capture] sections into BatchSettings, and
 * captureSizes and fullPageViewHeight derive the sizes a capture uses from those settings. The
 * fixture rewrites config.ini in a temporary folder and reads it again on every resolve, so each
 * call sees the file as last written. Usage errors are checked by finding a fragment in the thrown
 * UsageError text.
 */
#include "tools/lumivane-batch/BatchOptions.h"
#include "tools/lumivane-batch/BatchSettings.h"
#include "tools/lumivane-batch/CaptureSizes.h"

#include "platform/IniFile.h"
#include "snapshot/CookiesFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace lumivane::batch {
namespace {

using Args = std::vector<std::string>;

// Mixes the "--name value" and "--name=value" forms of every option, with the list file last; each
// must land in its field the same way.
TEST(BatchOptions, ReadsEveryOptionInBothSpellings)
{
    const BatchOptions options = parseBatchOptions({"--folder", "out", "--list-format=pipe",
        "--ids", "url", "--browser=1024x768", "--thumb", "300x", "--no-keep-aspect", "--format",
        "gif", "--no-skip", "--page-images", "pages", "--jobs=3", "--timeout", "2.5", "--delay",
        "40", "--retries=2", "--report", "r.csv", "--shard", "1/3", "--dry-run", "--quiet",
        "--quality=75", "--gallery", "g.html", "list.txt"});
    EXPECT_EQ(options.listFile, "list.txt");
    EXPECT_EQ(options.folder, "out");
    EXPECT_EQ(options.listFormat, ListFormat::pipe);
    // --ids url gives link type 1; the config test further down shows md5 giving 0.
    EXPECT_EQ(options.linkType, 1);
    EXPECT_EQ(options.browser->width, 1024);
    EXPECT_EQ(options.browser->height, 768);
    EXPECT_EQ(options.thumb->width, 300);
    // "300x" gives a width and leaves the height empty rather than zero, so the aspect lock can
    // derive it when settings are resolved.
    EXPECT_FALSE(options.thumb->height);
    EXPECT_EQ(options.keepAspect, false);
    EXPECT_EQ(options.ext, "gif");
    EXPECT_EQ(options.skip, false);
    EXPECT_EQ(options.pageImages, "pages");
    EXPECT_EQ(options.jobs, 3);
    // The timeout is read in seconds and kept in milliseconds: 2.5 becomes 2500.
    EXPECT_EQ(options.timeoutMs, 2500);
    EXPECT_EQ(options.delayMs, 40);
    EXPECT_EQ(options.retries, 2);
    EXPECT_EQ(options.report, "r.csv");
    EXPECT_EQ(options.gallery, "g.html");
    EXPECT_EQ(options.quality, 75);
    // "1/3" is split at the slash into this run's index 1 of 3 shards.
    EXPECT_EQ(options.shard.index, 1);
    EXPECT_EQ(options.shard.count, 3);
    EXPECT_TRUE(options.dryRun);
    EXPECT_TRUE(options.quiet);
}

TEST(BatchOptions, DefaultsLeaveSettingsToTheConfigFile)
{
    // With only a list file, "-" is taken as the list file name and not as an option.
    const BatchOptions options = parseBatchOptions({"-"});
    EXPECT_EQ(options.listFile, "-");
    // Each of these stays empty or false, so resolveSettings can tell "not given" from a value and
    // fall back to config.ini or the desktop defaults.
    EXPECT_FALSE(options.folder || options.browser || options.thumb || options.keepAspect
        || options.skip || options.linkType || options.jobs);
    // The format and quality get their defaults at parse time, not from the config.
    EXPECT_EQ(options.ext, "jpg");
    EXPECT_EQ(options.quality, 90);
    // timeoutMs stays empty here; resolution later picks the config's Timeout or 30000 ms.
    EXPECT_FALSE(options.timeoutMs);
    // A shard count of 1 means the run takes the whole list.
    EXPECT_EQ(options.shard.count, 1);
    // "--" ends option parsing, so a word after it that starts with dashes is the list file.
    EXPECT_EQ(parseBatchOptions({"--", "--odd-name"}).listFile, "--odd-name");
}

// Each case pairs arguments with a fragment the error must contain; a case that parses without
// throwing counts as a failure.
TEST(BatchOptions, RefusesGarbageWithAMessageNamingTheOption)
{
    const struct {
        Args args;
        const char* message;
    } cases[] = {
        {{}, "no LISTFILE"},
        {{"a", "b"}, "only one LISTFILE"},
        {{"--frobnicate", "a"}, "unknown option \"--frobnicate\""},
        {{"-x", "a"}, "unknown option \"-x\""},
        {{"a", "--folder"}, "--folder needs a value"},
        {{"--quiet=1", "a"}, "--quiet takes no value"},
        {{"--format", "tiff", "a"}, "--format takes one of bmp, gif, jpg, png, webp, not \"tiff\""},
        {{"--quality", "0", "a"}, "--quality takes a whole number from 1 to 100, not \"0\""},
        {{"--quality", "101", "a"}, "--quality takes a whole number from 1 to 100, not \"101\""},
        {{"--report", "r.txt", "a"}, "--report takes a file ending in .csv (CSV) or .jsonl"},
        {{"--report", "report", "a"}, "--report takes a file ending in .csv (CSV) or .jsonl"},
        {{"--list-format", "tsv", "a"}, "--list-format takes one of"},
        {{"--ids", "sha1", "a"}, "--ids takes one of md5, url"},
        {{"--jobs", "0", "a"}, "--jobs takes a whole number from 1 to 64, not \"0\""},
        {{"--per-host", "65", "a"}, "--per-host takes a whole number from 0 to 64, not \"65\""},
        {{"--jobs", "-2", "a"}, "--jobs takes a whole number"},
        {{"--jobs", "3x", "a"}, "--jobs takes a whole number"},
        {{"--jobs", "99999999999999999999", "a"}, "--jobs takes a whole number"},
        {{"--timeout", "0", "a"}, "--timeout must be more than 0"},
        {{"--timeout", "abc", "a"}, "--timeout takes seconds"},
        {{"--timeout", "1.2345", "a"}, "--timeout takes seconds"},
        {{"--timeout", "90000", "a"}, "--timeout takes seconds"},
        {{"--delay", "700000", "a"}, "--delay takes a whole number from 0 to 600000"},
        {{"--retries", "11", "a"}, "--retries takes a whole number from 0 to 10"},
        {{"--browser", "800", "a"}, "--browser takes WIDTHxHEIGHT"},
        {{"--browser", "x600", "a"}, "--browser takes WIDTHxHEIGHT"},
        {{"--thumb", "20x-3", "a"}, "--thumb takes WIDTHxHEIGHT"},
        {{"--thumb", "99999999999x1", "a"}, "--thumb takes WIDTHxHEIGHT"},
        {{"--shard", "3/3", "a"}, "--shard takes K/N with 0 <= K < N"},
        {{"--shard", "1", "a"}, "--shard takes K/N"},
        {{"--shard", "0/0", "a"}, "--shard takes K/N"},
        {{"--shard", "auto/0", "a"},
            "--shard takes K/N with 0 <= K < N <= 1000000 (for example "
            "0/3), or auto/N, not \"auto/0\""},
        {{"--shard", "auto", "a"}, "or auto/N, not \"auto\""},
        {{"--shard", "auto/x", "a"}, "or auto/N, not \"auto/x\""},
        {{"--shard", "AUTO/2", "a"}, "or auto/N, not \"AUTO/2\""},
        {{"--user-agent", "", "a"}, "--user-agent takes a user agent on one line"},
        {{"--user-agent", "A\nB", "a"}, "--user-agent takes a user agent on one line"},
        {{"--header", "NoColon", "a"}, "--header takes a header as 'Name: value'"},
        {{"--header", "Bad Name: v", "a"}, "--header takes a header"},
        {{"--header", ": v", "a"}, "--header takes a header"},
        {{"--header", "X: a\r\nEvil: 1", "a"}, "--header takes a header"},
        {{"--proxy", "127.0.0.1:3128", "a"}, "--proxy takes a proxy as scheme://host:port"},
        {{"--proxy", "ftp://h:1", "a"}, "--proxy takes a proxy"},
        {{"--proxy", "http://h:0", "a"}, "--proxy takes a proxy"},
        {{"--proxy", "http://h:99999", "a"}, "--proxy takes a proxy"},
        {{"--proxy", "http://user@h:1", "a"}, "--proxy takes a proxy"},
        {{"--insecure=1", "a"}, "--insecure takes no value"},
        {{"--color-scheme", "sepia", "a"}, "--color-scheme takes one of light, dark"},
        {{"--hide", "", "a"}, "--hide takes a CSS selector"},
        {{"--hide", "a} body {display:none", "a"}, "--hide takes a CSS selector"},
        {{"--cookies", "", "a"}, "--cookies takes a file name"},
        {{"--style", "", "a"}, "--style takes a file name"},
        {{"a", "--header"}, "--header needs a value"},
        {{"--scale", "0", "a"}, "--scale takes a whole number from 1 to 4, not \"0\""},
        {{"--scale", "5", "a"}, "--scale takes a whole number from 1 to 4, not \"5\""},
        {{"--scale", "1.5", "a"}, "--scale takes a whole number from 1 to 4, not \"1.5\""},
        {{"--scale", "-2", "a"}, "--scale takes a whole number"},
        {{"--full-page=1", "a"}, "--full-page takes no value"},
        {{"--full-page-max", "0", "a"},
            "--full-page-max takes a whole number from 1 to 32768, not \"0\""},
        {{"--full-page-max", "32769", "a"}, "--full-page-max takes a whole number from 1 to 32768"},
        {{"--full-page-max", "99999999999", "a"}, "--full-page-max takes a whole number"},
        {{"--full-page-max", "2k", "a"}, "--full-page-max takes a whole number"},
    };
    // Matching a substring of what() lets a case name only the option and the refused value, not
    // the whole message.
    for (const auto& c : cases) {
        try {
            parseBatchOptions(c.args);
            // Reached only when parsing accepted arguments that should have been refused.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// Capture options are kept as raw name and value pairs in the order given, repeats included, and
// are split into their fields only when settings are resolved.
TEST(BatchOptions, ReadsCaptureOptionsInOrder)
{
    const BatchOptions options = parseBatchOptions(
        {"--user-agent", "UA/1", "--header", "X-A: 1", "--header=X-B:2", "--insecure", "--proxy",
            "socks5://127.0.0.1:1080", "--color-scheme=dark", "--hide", "#x", "list.txt"});
    // A flag that takes no value, such as --insecure, is stored with the value "1".
    EXPECT_EQ(options.capture,
        (std::vector<std::pair<std::string, std::string>> {{"--user-agent", "UA/1"},
            {"--header", "X-A: 1"}, {"--header", "X-B:2"}, {"--insecure", "1"},
            {"--proxy", "socks5://127.0.0.1:1080"}, {"--color-scheme", "dark"}, {"--hide", "#x"}}));
}

// Each test gets its own temporary folder, so a test that never writes config.ini resolves with no
// config file at all.
class BatchSettingsTest : public ::testing::Test {
protected:
    BatchSettings resolve(const Args& args) const
    {
        // Parses first, so parse errors come out of this call too, then reads config.ini as it is
        // on disk at this moment.
        return resolveSettings(parseBatchOptions(args), IniFile(m_dir.file("config.ini")));
    }
    void writeConfig(const std::string& text) const
    {
        // Prepends the [Settings] header with CRLF line ends; tests that need a [Capture] section
        // write the whole file themselves.
        test::writeFile(m_dir.file("config.ini"), "[Settings]\r\n" + text);
    }
    // Returns the UsageError text, or "accepted" when nothing was thrown, so a test can either
    // look for a message or assert that there was none.
    std::string usageMessage(const Args& args) const
    {
        try {
            resolve(args);
        } catch (const UsageError& error) {
            return error.what();
        }
        return "accepted";
    }

    test::TempDir m_dir;
};

TEST_F(BatchSettingsTest, WithoutConfigTheDesktopDefaultsApply)
{
    // No config file exists yet, so every field not given comes from the desktop defaults.
    const BatchSettings settings = resolve({"--folder", "out", "l"});
    EXPECT_EQ(settings.folder, "out");
    EXPECT_EQ(settings.browserWidth, 800);
    EXPECT_EQ(settings.browserHeight, 600);
    EXPECT_EQ(settings.thumbWidth, 200);
    EXPECT_EQ(settings.thumbHeight, 150);
    EXPECT_TRUE(settings.keepAspect);
    EXPECT_TRUE(settings.skip);
    EXPECT_EQ(settings.linkType, 0);
    EXPECT_EQ(settings.ext, "jpg");
    EXPECT_EQ(settings.timeoutMs, 30000);
}

TEST_F(BatchSettingsTest, TheTimeoutIsTheDesktopsUnlessTheOptionIsGiven)
{
    // Timeout in the config is in seconds, 12 giving 12000 ms, and the option overrides it;
    // Timeout=0 falls back to the 30000 ms default.
    writeConfig("Timeout=12\r\n");
    EXPECT_EQ(resolve({"--folder", "o", "l"}).timeoutMs, 12000);
    EXPECT_EQ(resolve({"--folder", "o", "--timeout", "2.5", "l"}).timeoutMs, 2500);
    writeConfig("Timeout=0\r\n");
    EXPECT_EQ(resolve({"--folder", "o", "l"}).timeoutMs, 30000);
}

TEST_F(BatchSettingsTest, ConfigValuesApplyUnlessAnOptionIsGiven)
{
    // BrowserX is written in hexadecimal and is read as the 900 checked below.
    writeConfig("Folder=/cfg\r\nBrowserX=0x384\r\nBrowserY=600\r\nThumbX=300\r\nThumbY=10\r\n"
                "KeepAspectRatio=1\r\nSkip=0\r\nLinkType=1\r\n");
    // With KeepAspectRatio=1 the ThumbY=10 from the config is not used; the height is derived from
    // 300 wide at 900x600.
    const BatchSettings fromConfig = resolve({"l"});
    EXPECT_EQ(fromConfig.folder, "/cfg");
    EXPECT_EQ(fromConfig.browserWidth, 900);
    EXPECT_EQ(fromConfig.thumbHeight, 199); // the aspect formula, as the desktop loads it
    EXPECT_FALSE(fromConfig.skip);
    EXPECT_EQ(fromConfig.linkType, 1);

    // Options win field by field: md5 gives link type 0 over LinkType=1, --skip wins over Skip=0,
    // and the thumb width 300 still comes from the config.
    const BatchSettings overridden
        = resolve({"--folder", "o", "--ids", "md5", "--skip", "--browser", "1024x768", "l"});
    EXPECT_EQ(overridden.folder, "o");
    EXPECT_EQ(overridden.linkType, 0);
    EXPECT_TRUE(overridden.skip);
    EXPECT_EQ(overridden.thumbHeight, 225); // 300 / 1024 * 768 with the new browser size
}

TEST_F(BatchSettingsTest, AspectLockDecidesTheThumbnailHeight)
{
    // With the lock on, a thumb height that is missing is derived from the width and the browser
    // size.
    const BatchSettings locked
        = resolve({"--folder", "o", "--thumb", "250x", "--browser", "1024x768", "l"});
    // 250 wide at 1024x768 is 187.5, which comes out as 187.
    EXPECT_EQ(locked.thumbHeight, 187);
    // A height that was derived rather than given leaves no note.
    EXPECT_TRUE(locked.notes.empty());

    // A given height that disagrees with the lock is replaced, and one note says so: 200 wide at
    // the default 800x600 gives 150, not the 100 asked for.
    const BatchSettings replaced = resolve({"--folder", "o", "--thumb", "200x100", "l"});
    EXPECT_EQ(replaced.thumbHeight, 150);
    ASSERT_EQ(replaced.notes.size(), 1u);
    EXPECT_NE(replaced.notes[0].find("replaced by 150"), std::string::npos);

    const BatchSettings free
        = resolve({"--folder", "o", "--thumb", "200x100", "--no-keep-aspect", "l"});
    // --no-keep-aspect keeps the given height unchanged.
    EXPECT_EQ(free.thumbHeight, 100);

    writeConfig("KeepAspectRatio=0\r\nThumbY=123\r\n");
    // KeepAspectRatio=0 in the config also turns the lock off, so ThumbY is used as written.
    EXPECT_EQ(resolve({"--folder", "o", "l"}).thumbHeight, 123);
}

TEST_F(BatchSettingsTest, RefusesSizesAndFoldersTheRunCannotUse)
{
    // With neither --folder nor a config Folder there is nowhere to write thumbnails.
    EXPECT_NE(usageMessage({"l"}).find("no output folder"), std::string::npos);
    EXPECT_NE(usageMessage({"--folder", "o", "--browser", "0x600", "l"})
                  .find("browser size 0x600 is out of range"),
        std::string::npos);
    EXPECT_NE(usageMessage({"--folder", "o", "--browser", "100000x600", "l"}).find("out of range"),
        std::string::npos);
    // A browser height is never derived, so "WIDTHx" fails for --browser while --thumb accepts it.
    EXPECT_NE(usageMessage({"--folder", "o", "--browser", "800x", "l"}).find("needs a height"),
        std::string::npos);
    EXPECT_NE(usageMessage({"--folder", "o", "--thumb", "0x0", "--no-keep-aspect", "l"})
                  .find("thumbnail size 0x0 is out of range"),
        std::string::npos);
    // "1x" with the lock on derives a height of 0 at 800x600, which the range check then refuses
    // as 1x0.
    EXPECT_NE(usageMessage({"--folder", "o", "--thumb", "1x", "l"}).find("thumbnail size 1x0"),
        std::string::npos);
    EXPECT_NE(usageMessage({"--folder", "o", "--thumb", "300x", "--no-keep-aspect", "l"})
                  .find("needs a height when the aspect lock is off"),
        std::string::npos);
    // A BMP thumbnail and its page image would be the same file.
    for (const char* pages : {"o", "./o/", "o/../o"}) {
        SCOPED_TRACE(pages);
        // All three spellings are refused as the same folder as "o", so the comparison sees
        // through "./", a trailing slash and "..".
        EXPECT_NE(usageMessage({"--folder", "o", "--format", "bmp", "--page-images", pages, "l"})
                      .find("each page image would replace its thumbnail"),
            std::string::npos);
    }
    // A jpg thumbnail and a bmp page image have different file names, so one folder is allowed;
    // bmp into a different folder is too.
    EXPECT_EQ(
        usageMessage({"--folder", "o", "--format", "jpg", "--page-images", "o", "l"}), "accepted");
    EXPECT_EQ(
        usageMessage({"--folder", "o", "--format", "bmp", "--page-images", "p", "l"}), "accepted");
    // Sizes read from the config are checked as well, and the message says where the bad size came
    // from.
    writeConfig("BrowserY=-5\r\n");
    EXPECT_NE(
        usageMessage({"--folder", "o", "l"}).find("800x-5 (from config.ini)"), std::string::npos);
}

TEST_F(BatchSettingsTest, CaptureOptionsComeFromTheCaptureSectionWithOptionsOnTop)
{
    // This config has a [Capture] section and no [Settings], so the sizes still fall back to the
    // desktop defaults.
    test::writeFile(m_dir.file("config.ini"),
        "[Capture]\r\nUserAgent=Ini/1\r\nHeader1=X-A: 1\r\nHeader2=X-B: 2\r\nHeader4=X-D: 4\r\n"
        "Hide1=.banner\r\nColorScheme=dark\r\nInsecure=1\r\nProxy=http://127.0.0.1:3128\r\n");
    BatchSettings settings = resolve({"--folder", "o", "l"});
    EXPECT_EQ(settings.capture.userAgent, "Ini/1");
    // Numbered keys end at the first gap.
    EXPECT_EQ(settings.capture.headers,
        (std::vector<std::pair<std::string, std::string>> {{"X-A", "1"}, {"X-B", "2"}}));
    EXPECT_EQ(settings.capture.hide, std::vector<std::string> {".banner"});
    EXPECT_EQ(settings.capture.colorScheme, ColorScheme::dark);
    EXPECT_TRUE(settings.capture.insecure);
    EXPECT_EQ(settings.capture.proxy, "http://127.0.0.1:3128");

    // A repeatable option given replaces the section's list; the rest stays.
    settings = resolve({"--folder", "o", "--header", "X-C: 3", "--color-scheme", "light", "l"});
    // Only the --header list is replaced; Hide from the config survives because no --hide was
    // given.
    EXPECT_EQ(settings.capture.headers,
        (std::vector<std::pair<std::string, std::string>> {{"X-C", "3"}}));
    EXPECT_EQ(settings.capture.hide, std::vector<std::string> {".banner"});
    EXPECT_EQ(settings.capture.colorScheme, ColorScheme::light);
}

TEST_F(BatchSettingsTest, AScaleMayNotMakeThePageImageLargerThanItsSideLimit)
{
    // Each side of the page image is the browser size times the scale, at most 16384: 4096 * 4 =
    // 16384 passes and 4097 * 4 = 16388 fails.
    EXPECT_EQ(
        usageMessage({"--folder", "o", "--browser", "4096x600", "--scale", "4", "l"}), "accepted");
    EXPECT_NE(usageMessage({"--folder", "o", "--browser", "4097x600", "--scale", "4", "l"})
                  .find("--scale 4 with browser size 4097x600 makes a page image of 16388x2400 "
                        "pixels: each side must be at most 16384"),
        std::string::npos);
    // The same limit applies when both size and scale come from the config: 8192 * 3 = 24576.
    test::writeFile(m_dir.file("config.ini"),
        "[Settings]\r\nBrowserX=800\r\nBrowserY=8192\r\n[Capture]\r\nScale=3\r\n");
    EXPECT_NE(
        usageMessage({"--folder", "o", "l"}).find("800x8192 makes a page image of 2400x24576"),
        std::string::npos);
}

TEST_F(BatchSettingsTest, ScaleAndFullPageComeFromTheCaptureSectionToo)
{
    // [Capture] Scale, FullPage and FullPageMax are read here, and the options given next override
    // them one by one.
    test::writeFile(
        m_dir.file("config.ini"), "[Capture]\r\nScale=2\r\nFullPage=1\r\nFullPageMax=9000\r\n");
    BatchSettings settings = resolve({"--folder", "o", "l"});
    EXPECT_EQ(settings.capture.scale, 2);
    EXPECT_TRUE(settings.capture.fullPage);
    EXPECT_EQ(settings.capture.fullPageMax, 9000);
    settings = resolve({"--folder", "o", "--scale", "3", "--full-page-max", "600", "l"});
    EXPECT_EQ(settings.capture.scale, 3);
    EXPECT_EQ(settings.capture.fullPageMax, 600);
    // The desktop takes neither: its runner captures the viewport, and a scale is process-wide.
    const CaptureOptions desktop = desktopCaptureOptions(settings.capture);
    EXPECT_EQ(desktop.scale, 1);
    EXPECT_FALSE(desktop.fullPage);
    // Scale=8 is outside the option's 1 to 4 range, and the message names the config key.
    test::writeFile(m_dir.file("config.ini"), "[Capture]\r\nScale=8\r\n");
    EXPECT_NE(usageMessage({"--folder", "o", "l"}).find("[Capture] Scale in "), std::string::npos);
}

TEST_F(BatchSettingsTest, ThePageImageHasTheScaleAndAFullPageThumbnailTheDocumentsAspect)
{
    // captureSizes maps settings and a document height to page image and thumbnail sizes;
    // fullPageViewHeight picks the height of the viewport for a full-page capture.
    BatchSettings settings
        = resolve({"--folder", "o", "--browser", "800x600", "--thumb", "200x150", "l"});
    // Flattens the four sizes into a vector so one EXPECT_EQ compares them all.
    const auto sizes = [](const SnapshotSizes& s) {
        return std::vector<int> {s.browserWidth, s.browserHeight, s.thumbWidth, s.thumbHeight};
    };
    // Without full page the document height is ignored: viewport 800x600 and thumb 200x150.
    EXPECT_EQ(sizes(captureSizes(settings, 600)), (std::vector<int> {800, 600, 200, 150}));
    settings.capture.scale = 2;
    // Scale 2 doubles the page image to 1600x1200 and leaves the thumbnail at 200x150.
    EXPECT_EQ(sizes(captureSizes(settings, 600)), (std::vector<int> {1600, 1200, 200, 150}));
    settings.capture.fullPage = true;
    // Full page at scale 2 with a 5000-pixel document gives a 1600x10000 page image and a thumb
    // height of 200 * 10000 / 1600 = 1250.
    EXPECT_EQ(sizes(captureSizes(settings, 5000)), (std::vector<int> {1600, 10000, 200, 1250}));
    settings.capture.scale = 1;
    // Back at scale 1, a 601-row document still gives 150 while 602 gives 151.
    EXPECT_EQ(sizes(captureSizes(settings, 601)), (std::vector<int> {800, 601, 200, 150}));
    EXPECT_EQ(sizes(captureSizes(settings, 602)), (std::vector<int> {800, 602, 200, 151}));
    settings.thumbWidth = 1;
    // A 1-wide thumbnail of a 1-row document still gets a height of 1 rather than 0.
    EXPECT_EQ(sizes(captureSizes(settings, 1)), (std::vector<int> {800, 1, 1, 1}));

    // The whole document, never less than the viewport, within the maximum in page image pixels.
    settings.thumbWidth = 200;
    // The view height is the document height, raised to the 600-pixel viewport when shorter or
    // zero, and capped at the maximum divided by the scale: 16384 / 3 = 5461. A 2^40 document only
    // hits the cap, and 3 / 4 still gives 1.
    const struct {
        int scale;
        int maximum;
        long long document;
        int view;
    } cases[] = {
        {1, 16384, 5000, 5000},
        {1, 16384, 300, 600},
        {1, 16384, 0, 600},
        {1, 16384, 100000, 16384},
        {1, 16384, 1LL << 40, 16384},
        {2, 16384, 100000, 8192},
        {3, 16384, 100000, 5461},
        {1, 400, 5000, 400},
        {4, 3, 5000, 1},
    };
    // Each case sets both fields on the same settings, so nothing from an earlier case carries
    // over.
    for (const auto& c : cases) {
        settings.capture.scale = c.scale;
        settings.capture.fullPageMax = c.maximum;
        EXPECT_EQ(fullPageViewHeight(settings, c.document), c.view)
            << c.scale << " " << c.maximum << " " << c.document;
    }
}

TEST_F(BatchSettingsTest, BadCaptureValuesAndFilesAreUsageErrorsNamingTheirSource)
{
    // Errors from config values and from files named by options both name their source: the
    // section and key, or the option and the file.
    test::writeFile(m_dir.file("config.ini"), "[Capture]\r\nColorScheme=purple\r\n");
    EXPECT_NE(
        usageMessage({"--folder", "o", "l"}).find("[Capture] ColorScheme in "), std::string::npos);
    // Empties the config so the bad ColorScheme above does not stop resolution before the files
    // are checked.
    test::writeFile(m_dir.file("config.ini"), "");
    EXPECT_NE(usageMessage({"--folder", "o", "--cookies", m_dir.file("none.txt"), "l"})
                  .find("--cookies \"" + m_dir.file("none.txt") + "\": the file cannot be read"),
        std::string::npos);
    EXPECT_NE(
        usageMessage({"--folder", "o", "--style", m_dir.file("none.css"), "l"}).find("--style \""),
        std::string::npos);
    // The third line has MAYBE where TRUE or FALSE belongs; the line count includes the comment
    // and the blank line.
    test::writeFile(m_dir.file("bad.txt"), "# comment\n\nexample.com\tMAYBE\t/\tFALSE\t0\tn\tv\n");
    EXPECT_NE(usageMessage({"--folder", "o", "--cookies", m_dir.file("bad.txt"), "l"})
                  .find("line 3 is not a cookie"),
        std::string::npos);
}

TEST(CookiesFile, ReadsWhatCurlAndBrowserExportsWrite)
{
    // Netscape cookie lines are tab-separated. Lines starting with "#" are comments except those
    // with the "#HttpOnly_" prefix, and an expiry of 0 marks a session cookie.
    const std::string text = "# Netscape HTTP Cookie File\r\n"
                             "\r\n"
                             ".example.com\tTRUE\t/\tTRUE\t2000\tdomain\td=1\r\n"
                             "#HttpOnly_example.com\tFALSE\t/app\tFALSE\t0\tsession\t\n"
                             "example.com\tFALSE\t/\tFALSE\t999\texpired\tx\n"
                             "example.com\tFALSE\t\tFALSE\t1000\tnow\tx\n"
                             "example.org\tFALSE\t/\tFALSE\t0\tnovalue\n";
    // At time 1000 the cookies that expire at 999 and at 1000 are both dropped, leaving three.
    const std::vector<FileCookie> cookies = parseCookiesFile(text, 1000);
    ASSERT_EQ(cookies.size(), 3u);
    EXPECT_EQ(cookies[0].domain, ".example.com");
    EXPECT_TRUE(cookies[0].includeSubdomains);
    EXPECT_TRUE(cookies[0].secure);
    EXPECT_EQ(cookies[0].expires, 2000);
    EXPECT_EQ(cookies[0].value, "d=1");
    EXPECT_EQ(cookies[1].domain, "example.com");
    // The "#HttpOnly_" prefix is stripped from the domain and sets httpOnly.
    EXPECT_TRUE(cookies[1].httpOnly);
    EXPECT_EQ(cookies[1].path, "/app");
    EXPECT_EQ(cookies[1].expires, 0) << "a session cookie";
    EXPECT_EQ(cookies[1].value, "");
    // A line with six fields and no value is still read as a cookie.
    EXPECT_EQ(cookies[2].name, "novalue");
    // Each bad line throws instead of being skipped: a negative or non-numeric expiry, an empty
    // name, too few fields, or an eighth field.
    for (const char* bad : {"a\tTRUE\t/\tFALSE\t-1\tn\tv", "a\tTRUE\t/\tFALSE\t1x\tn\tv",
             "a\tTRUE\t/\tFALSE\t0\t\tv", "a\tTRUE\t/", "a\tTRUE\t/\tFALSE\t0\tn\tv\textra"})
        EXPECT_THROW(parseCookiesFile(bad, 0), Error) << bad;
}

TEST(BatchJobs, PerHostIsAWholeNumberOfPagesAndZeroTurnsItOff)
{
    // The default is 4 pages per host; 0 is accepted and turns the limit off.
    EXPECT_EQ(parseBatchOptions({"l"}).perHost, 4);
    EXPECT_EQ(parseBatchOptions({"--per-host", "0", "l"}).perHost, 0);
    EXPECT_EQ(parseBatchOptions({"--per-host=2", "l"}).perHost, 2);
    // An empty string is refused, as are signs, fractions and words.
    for (const char* bad : {"-1", "1.5", "many", ""})
        EXPECT_THROW(parseBatchOptions({"--per-host", bad, "l"}), UsageError) << bad;
}

TEST(BatchJobs, MemoryLimitIsAWholeNumberOfMebibytesAndZeroTurnsItOff)
{
    // The default is 1024 MiB; 0 is accepted and turns the limit off.
    EXPECT_EQ(parseBatchOptions({"l"}).memoryLimitMiB, 1024);
    EXPECT_EQ(parseBatchOptions({"--memory-limit", "0", "l"}).memoryLimitMiB, 0);
    EXPECT_EQ(parseBatchOptions({"--memory-limit=300", "l"}).memoryLimitMiB, 300);
    for (const char* bad : {"-1", "1.5", "lots", ""})
        EXPECT_THROW(parseBatchOptions({"--memory-limit", bad, "l"}), UsageError) << bad;
}

} // namespace
} // namespace lumivane::batch
