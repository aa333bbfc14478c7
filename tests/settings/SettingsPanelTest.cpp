/*
 * Checks aspectHeight and SettingsPanel. Loading gives defaults, range checks and a thumbnail
 * height that depends on load order. Setters reapply the aspect rule. In limited mode browser
 * sizes are clamped before any listener hears of them. Saving writes the settings keys while
 * keeping foreign lines. A failed write names the path.
 */
#include "settings/SettingsPanel.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "settings/AspectFormula.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

using namespace lumivane;
using lumivane::test::readFile;
using lumivane::test::TempDir;
using lumivane::test::writeFile;

// The height is thumbX / browserX as a double, times browserY, cut to an int. For 300/900*600,
// 0.333... times 600 falls just under 200, giving 199; 250/1024*768 = 187.5 gives 187. A browserX
// of 0, or a product beyond int, gives nullopt.
TEST(AspectFormula, RoundsTheRatioToADoubleBeforeTheProduct)
{
    const struct {
        int thumbX, browserX, browserY;
        std::optional<int> height;
    } cases[] = {
        {300, 900, 600, 199},
        {200, 800, 600, 150},
        {250, 1024, 768, 187},
        {200, 0, 600, std::nullopt},
        {0, 0, 600, std::nullopt},
        {-200, 800, 600, -150},
        {INT_MAX, 1, INT_MAX, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aspectHeight(c.thumbX, c.browserX, c.browserY), c.height)
            << c.thumbX << "/" << c.browserX << "*" << c.browserY;
}

namespace {

struct LoadCase {
    const char* name;
    const char* file;
    int thumbY;
    bool thumbYEditable;
};

// A null content writes no file, so every value comes from the defaults.
SettingsPanel loaded(const TempDir& dir, const char* content)
{
    const auto path = dir.file("config.ini");
    if (content)
        writeFile(path, content);
    SettingsPanel panel;
    panel.load(IniFile(path));
    return panel;
}

} // namespace

TEST(SettingsPanel, NoFileGivesEveryDefault)
{
    TempDir dir;
    const auto panel = loaded(dir, nullptr);
    EXPECT_EQ(panel.folder(), "");
    EXPECT_EQ(panel.browserX(), 800);
    EXPECT_EQ(panel.browserY(), 600);
    EXPECT_EQ(panel.thumbX(), 200);
    EXPECT_EQ(panel.thumbY(), 150);
    EXPECT_TRUE(panel.keepAspectRatio());
    EXPECT_FALSE(panel.thumbYEditable());
    EXPECT_TRUE(panel.skip());
    EXPECT_EQ(panel.linkType(), 0);
    EXPECT_EQ(panel.ext(), "jpg");
    EXPECT_EQ(panel.rowTimeoutSeconds(), 30);
}

TEST(SettingsPanel, TheRowTimeoutComesFromConfigWithinItsRange)
{
    // Timeout counts only from [Settings], within 1 to 86400. Outside that range, or when
    // unparsable, it gives 30.
    const struct {
        const char* file;
        int seconds;
    } cases[] = {
        {"[Settings]\nTimeout=12\n", 12},
        {"[Settings]\nTimeout=0x10\n", 16},
        {"[Settings]\nTimeout=1\n", 1},
        {"[Settings]\nTimeout=86400\n", 86400},
        {"[Settings]\nTimeout=0\n", 30},
        {"[Settings]\nTimeout=-5\n", 30},
        {"[Settings]\nTimeout=86401\n", 30},
        {"[Settings]\nTimeout=soon\n", 30},
        {"[Other]\nTimeout=12\n", 30},
    };
    for (const auto& c : cases) {
        TempDir dir;
        EXPECT_EQ(loaded(dir, c.file).rowTimeoutSeconds(), c.seconds) << c.file;
    }
}

TEST(SettingsPanel, LoadOrderDecidesTheThumbnailHeight)
{
    // With the aspect rule on, ThumbY is ignored: 300/900*600 gives 199. With it off, the stored
    // height stays and can be edited. BrowserX 0 makes the formula fail, so 77 stays. Garbage
    // falls back to the defaults, where 200/800*600 is 150.
    const LoadCase cases[] = {
        {"aspect on replaces stored height",
            "[Settings]\nKeepAspectRatio=1\nThumbX=300\nBrowserX=900\nBrowserY=600\nThumbY=10\n",
            199, false},
        {"aspect off keeps stored height", "[Settings]\nKeepAspectRatio=0\nThumbY=123\n", 123,
            true},
        {"hex browser width", "[Settings]\nBrowserX=0x320\nThumbY=1\n", 150, false},
        {"browser width 0 keeps stored height", "[Settings]\nBrowserX=0\nThumbY=77\n", 77, false},
        {"garbage values give defaults",
            "[Settings]\nBrowserX=wide\nBrowserY=\nThumbX=1e3\nKeepAspectRatio=yes\n", 150, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto panel = loaded(dir, c.file);
        EXPECT_EQ(panel.thumbY(), c.thumbY) << c.name;
        EXPECT_EQ(panel.thumbYEditable(), c.thumbYEditable) << c.name;
    }
}

TEST(SettingsPanel, RulesFollowTheFields)
{
    SettingsPanel panel;
    panel.setBrowserX(800);
    panel.setBrowserY(600);
    panel.setThumbX(200);
    panel.setKeepAspectRatio(true);
    EXPECT_EQ(panel.thumbY(), 150);

    // Changing only the browser height leaves the thumbnail height alone; changing ThumbX
    // recomputes it.
    panel.setBrowserY(300);
    EXPECT_EQ(panel.thumbY(), 150) << "browser height alone does not recompute";
    panel.setThumbX(400);
    EXPECT_EQ(panel.thumbY(), 150) << "400 / 800 * 300";

    // With browserX 0 the formula has no result, so 150 stays.
    panel.setBrowserX(0);
    panel.setThumbX(100);
    EXPECT_EQ(panel.thumbY(), 150) << "a failed formula keeps the height";

    panel.setKeepAspectRatio(false);
    EXPECT_TRUE(panel.thumbYEditable());
    // With the rule off, a width change leaves the height alone.
    panel.setThumbX(900);
    EXPECT_EQ(panel.thumbY(), 150);

    // A link type out of range is stored as -1.
    panel.setLinkType(7);
    EXPECT_EQ(panel.linkType(), -1);
}

namespace {

// Records every size sent to the listener, in order.
struct SizeRecorder : SettingsPanel::Listener {
    void settingsChanged() override { }
    void browserSizeChanged(int width, int height) override { sizes.emplace_back(width, height); }
    std::vector<std::pair<int, int>> sizes;
};

} // namespace

TEST(SettingsPanel, LimitedBrowserSizesStayWithinTheEnginesReach)
{
    // 16000 and 0x7fffffff clamp to maxBrowserSide, while 0 and -5 clamp to 1; 8191 and 8192 stay
    // as written.
    const struct {
        const char* file;
        int width, height;
    } cases[] = {
        {"[Settings]\nBrowserX=16000\nBrowserY=16000\n", maxBrowserSide, maxBrowserSide},
        {"[Settings]\nBrowserX=0\nBrowserY=-5\n", 1, 1},
        {"[Settings]\nBrowserX=0x7fffffff\nBrowserY=8192\n", maxBrowserSide, 8192},
        {"[Settings]\nBrowserX=1\nBrowserY=8191\n", 1, 8191},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const auto path = dir.file("config.ini");
        writeFile(path, c.file);
        // limited mode clamps sizes both on load and in the setters.
        SettingsPanel panel(SettingsPanel::BrowserSizes::limited);
        SizeRecorder recorder;
        panel.setListener(&recorder);
        panel.load(IniFile(path));
        EXPECT_EQ(panel.browserX(), c.width);
        EXPECT_EQ(panel.browserY(), c.height);
        // The browser never sees a size outside the limits, not even for a moment.
        for (const auto& [width, height] : recorder.sizes) {
            EXPECT_LE(width, maxBrowserSide);
            EXPECT_LE(height, maxBrowserSide);
        }
        // 20000 clamps to maxBrowserSide and -1 to 1, and the last notification carries both.
        panel.setBrowserX(20000);
        panel.setBrowserY(-1);
        EXPECT_EQ(recorder.sizes.back(), std::make_pair(maxBrowserSide, 1));
        // Detached before the recorder goes out of scope.
        panel.setListener(nullptr);
    }

    // lumivane-batch refuses such sizes with a message, so it sees them as written.
    TempDir dir;
    writeFile(dir.file("config.ini"), cases[0].file);
    // A panel built without limited keeps sizes as written.
    SettingsPanel asGiven;
    asGiven.load(IniFile(dir.file("config.ini")));
    EXPECT_EQ(asGiven.browserX(), 16000);
}

TEST(SettingsPanel, SavesEveryKeyAndKeepsForeignLines)
{
    TempDir dir;
    const auto path = dir.file("config.ini");
    writeFile(path, "[Settings]\r\nBrowserX=800\r\nMine=here\r\n");
    SettingsPanel panel;
    panel.load(IniFile(path));
    panel.setFolder("/out");
    panel.setExt("gif");
    IniFile file(path);
    panel.save(file);
    // The existing BrowserX and the foreign Mine line stay in place. The remaining keys are added
    // in a fixed order, and Ext is not among them.
    EXPECT_EQ(readFile(path),
        "[Settings]\r\nBrowserX=800\r\nMine=here\r\nFolder=/out\r\nBrowserY=600\r\nThumbX=200\r\n"
        "ThumbY=150\r\nKeepAspectRatio=1\r\nSkip=1\r\nLinkType=0\r\n");

    SettingsPanel again;
    again.load(IniFile(path));
    // Ext is never saved, so a reload gives the default jpg.
    EXPECT_EQ(again.ext(), "jpg") << "the format is not stored";
    EXPECT_EQ(again.folder(), "/out");
}

TEST(SettingsPanel, UnwritableFileRaisesWithThePath)
{
    TempDir dir;
    // The folder does not exist, so the write fails.
    const auto path = dir.file("missing-folder/config.ini");
    SettingsPanel panel;
    IniFile file(path);
    try {
        panel.save(file);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
}
