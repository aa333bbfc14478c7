// lumivane-batch's filter lists, seen from the servers the pages talk to and from the pixels.
#include "tests/snapshot/LoopbackServer.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/tools/BmpFile.h"
#include "tests/tools/ProgramOutput.h"
#include "tests/tools/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>

namespace lumivane::test {
namespace {

// Everything a list should take away is red, everything it must keep blue,
// on a green page.
constexpr const char* blockStyle = "<style>html,body{margin:0;background:#00ff00}"
                                   "div,iframe{display:block;width:100%;height:150px;border:0}"
                                   ".red{background:#ff0000}.blue{background:#0000ff}</style>";

/// Serves the page under test and records every path asked for.
class AdSite : public LoopbackServer {
public:
    AdSite()
    {
        server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(m_mutex);
                m_seen.insert(request.path);
            }
            if (request.path == "/frame/banner.html")
                response.set_content(
                    "<body style='margin:0;background:#ff0000'>Ad</body>", "text/html");
            else if (request.path == "/page")
                response.set_content(page(), "text/html");
            else if (request.path == "/nested")
                response.set_content(nestedPage(), "text/html");
            else if (request.path == "/frame/outer.html")
                response.set_content(outerFrame(), "text/html");
            else if (request.path == "/gated")
                response.set_content(gatedPage(), "text/html");
            else if (request.path == "/hop")
                response.set_redirect(url("/scoped"));
            else if (request.path == "/scoped")
                response.set_content(std::string("<!DOCTYPE html><html><head>") + blockStyle
                        + "</head><body><div class='local-ad red'></div><iframe src='"
                        + otherHost("/scoped-frame") + "'></iframe></body></html>",
                    "text/html");
            else if (request.path == "/scoped-frame")
                response.set_content("<body style='margin:0;background:#0000ff'>"
                                     "<div class='kept-box' style='height:150px;background:#f00'>"
                                     "</div><div class='promo' style='height:150px;"
                                     "background:#f00'></div></body>",
                    "text/html");
            else
                response.set_content("", "image/gif");
        });
        start();
    }

    /// The same server by name, a third party to pages of 127.0.0.1.
    std::string otherHost(const std::string& path) const
    {
        std::string address = url(path);
        return address.replace(address.find("127.0.0.1"), 9, "localhost");
    }

    bool saw(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        return m_seen.count(path) > 0;
    }

private:
    std::string page() const
    {
        return std::string("<!DOCTYPE html><html><head>") + blockStyle + "</head><body>"
            + "<iframe src='" + otherHost("/frame/banner.html") + "'></iframe>"
            + "<div class='sponsored red'></div><div id='top-banner' class='red'></div>"
              "<div class='promo blue'></div><div class='local-ad red'></div>"
              "<div class='kept-box blue'></div><div class='late red'></div>"
              "<img src='"
            + otherHost("/track/pixel.gif") + "'><img src='/ads/blocked.gif'>"
            + "<img src='/ads/allowed.gif'><script>fetch('" + otherHost("/collect?event=view")
            + "');"
              // Ads come by script: one element gets a hidden class, another is added.
              "addEventListener('DOMContentLoaded', function () {"
              "document.querySelector('.late').classList.add('ad-slot');"
              "var added = document.createElement('div'); added.className = 'injected-ad red';"
              "document.body.appendChild(added); });</script></body></html>";
    }

    // The ad frame inside a frame of another site, which is all blue around it.
    std::string nestedPage() const
    {
        return std::string("<!DOCTYPE html><html><head>") + blockStyle + "</head><body>"
            + "<iframe style='height:300px' src='" + otherHost("/frame/outer.html")
            + "'></iframe></body></html>";
    }

    // Generic rules that need an attribute value: a link to an ad host, an
    // attribute by name, and one a script sets after the page is parsed. A
    // link to the same host elsewhere stays.
    static std::string gatedPage()
    {
        return std::string("<!DOCTYPE html><html><head>") + blockStyle
            + "<style>a{display:block;height:150px}</style></head><body>"
              "<a class='red' href='https://ads.example/go/123'></a>"
              "<div class='red' data-ad-slot='1'></div><div class='red' id='late'></div>"
              "<a class='blue' href='https://ads.example/about'></a><script>"
              "addEventListener('DOMContentLoaded', function () { setTimeout(function () {"
              "document.getElementById('late').setAttribute('data-sponsor', 'yes'); }, 50); });"
              "</script></body></html>";
    }

    std::string outerFrame() const
    {
        return std::string("<!DOCTYPE html><html style='background:#0000ff'><head>")
            + "</head><body style='margin:0'><iframe style='border:0;width:100%;height:150px' src='"
            + otherHost("/frame/banner.html") + "'></iframe></body></html>";
    }

    std::mutex m_mutex;
    std::set<std::string> m_seen;
};

class BatchAdBlockTest : public ::testing::Test {
protected:
    BatchAdBlockTest()
    {
        // Where the system's package would put the lists, under a data folder of our own.
        const std::filesystem::path lists = std::filesystem::path(m_dir.file("data"))
            / "chromium/extensions/ublock-origin/assets/thirdparties/easylist";
        std::filesystem::create_directories(lists);
        writeFile((lists / "easylist.txt").string(),
            "[Adblock Plus 2.0]\n! Title: test list\n"
            "/frame/banner.$subdocument,third-party\n/ads/*\n@@/ads/allowed.\n"
            "##.sponsored\n###top-banner\n##.ad-slot\n##.injected-ad\n"
            "##.promo\n127.0.0.1#@#.promo\n"
            "127.0.0.1##.local-ad\nlocalhost##.kept-box\n"
            "##div:has(> .never)\n127.0.0.1#?#div:-abp-contains(x)\n");
        writeFile((lists / "easyprivacy.txt").string(), "||localhost^$xmlhttprequest\n");
        writeFile(m_dir.file("extra.txt"), "/track/pixel.$image,third-party\n");
    }

    ProgramResult capture(std::vector<std::string> options, const std::string& path = "/page")
    {
        return captureAddress(std::move(options), m_site.url(path));
    }

    ProgramResult captureAddress(std::vector<std::string> options, const std::string& address)
    {
        writeFile(m_dir.file("list.txt"), address + "\n");
        std::vector<std::string> args {"--folder", m_dir.file("out"), "--format", "bmp", "--jobs",
            "1", "--quiet", "--no-skip", "--report", m_dir.file("report.csv")};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(m_dir.file("list.txt"));
        return runBatch(args);
    }

    Bitmap32 thumbnail()
    {
        const auto rows = readReport(m_dir.file("report.csv"));
        EXPECT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows.at(1).at(3), "Success") << rows.at(1).at(6);
        return readBmp32(rows.at(1).at(4));
    }

    TempDir m_dir;
    AdSite m_site;
};

TEST_F(BatchAdBlockTest, ListsBlockRequestsCollapseFramesAndHideElements)
{
    ScopedEnvironment data("XDG_DATA_DIRS", m_dir.file("data").c_str());
    ProgramResult result = capture({});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(closeColour(averageColour(thumbnail(), 0, 0, 200, 30), 0xFF0000))
        << "without lists the frame and the hidden elements show";
    ASSERT_TRUE(m_site.saw("/track/pixel.gif"));

    result = capture({"--block-ads", "--filter-list", m_dir.file("extra.txt")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Bitmap32 image = thumbnail();
    // The frame is gone and takes no room; so are the hidden elements, but for
    // the excepted and the other host's ones: two blue boxes, then the page.
    const int box = image.height() / 4;
    EXPECT_TRUE(closeColour(averageColour(image, 0, 2, image.width(), box - 4), 0x0000FF))
        << std::hex << averageColour(image, 0, 2, image.width(), box - 4);
    EXPECT_TRUE(closeColour(averageColour(image, 0, box + 2, image.width(), box - 4), 0x0000FF))
        << std::hex << averageColour(image, 0, box + 2, image.width(), box - 4);
    EXPECT_TRUE(closeColour(averageColour(image, 0, 2 * box + 2, image.width(), box), 0x00FF00))
        << std::hex << averageColour(image, 0, 2 * box + 2, image.width(), box);
}

TEST_F(BatchAdBlockTest, BlockedFramesInsideFramesCollapseToo)
{
    ScopedEnvironment data("XDG_DATA_DIRS", m_dir.file("data").c_str());
    for (const bool block : {false, true}) {
        std::vector<std::string> options;
        if (block)
            options.push_back("--block-ads");
        const ProgramResult result = capture(options, "/nested");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Bitmap32 image = thumbnail();
        // The outer frame's top half, where the ad frame was, right of its text.
        const std::uint32_t colour = averageColour(
            image, image.width() / 2, 2, image.width() / 2 - 2, image.height() / 4 - 4);
        EXPECT_EQ(closeColour(colour, 0x0000FF), block) << std::hex << colour;
        EXPECT_EQ(closeColour(colour, 0xFF0000), !block) << std::hex << colour;
    }
}

// Exceptions in a list of the user's for the page's own host: the list's
// generic rules, or all its hiding rules, spare the page.
TEST_F(BatchAdBlockTest, ExceptionsSpareAPageTheHidingRules)
{
    ScopedEnvironment data("XDG_DATA_DIRS", m_dir.file("data").c_str());
    const struct {
        const char* rule;
        std::uint32_t fourthBox;
    } cases[] = {
        {"@@||127.0.0.1^$generichide", 0x0000FF}, // .local-ad is hidden, .kept-box shows
        {"@@||127.0.0.1^$elemhide", 0xFF0000}, // .local-ad shows
    };
    for (const auto& c : cases) {
        writeFile(m_dir.file("spare.txt"), std::string(c.rule) + "\n");
        const ProgramResult result
            = capture({"--block-ads", "--filter-list", m_dir.file("spare.txt")});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Bitmap32 image = thumbnail();
        // No frame; .sponsored and #top-banner show, then the excepted .promo.
        const int box = image.height() / 4;
        const std::uint32_t expected[] = {0xFF0000, 0xFF0000, 0x0000FF, c.fourthBox};
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t colour
                = averageColour(image, 0, i * box + 2, image.width(), box - 4);
            EXPECT_TRUE(closeColour(colour, expected[i]))
                << c.rule << " box " << i << " " << std::hex << colour;
        }
    }
}

// The rules scoped to a host reach the page where a redirect took the row,
// and a frame of another host inside it; so does a rule for every host but
// the page's.
TEST_F(BatchAdBlockTest, ScopedRulesFollowTheDocumentsHosts)
{
    ScopedEnvironment data("XDG_DATA_DIRS", m_dir.file("data").c_str());
    for (const bool block : {false, true}) {
        std::vector<std::string> options;
        if (block)
            options.push_back("--block-ads");
        const ProgramResult result = captureAddress(options, m_site.otherHost("/hop"));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Bitmap32 image = thumbnail();
        // With the lists, the 127.0.0.1 box is gone and the frame's two boxes
        // hidden inside it: the frame's blue is on top.
        const std::uint32_t top = averageColour(image, 0, 2, image.width(), image.height() / 4 - 4);
        EXPECT_EQ(closeColour(top, 0x0000FF), block) << std::hex << top;
        EXPECT_EQ(closeColour(top, 0xFF0000), !block) << std::hex << top;
    }
}

TEST_F(BatchAdBlockTest, RulesThatNeedAnAttributeValueHideWhatCarriesIt)
{
    ScopedEnvironment data("XDG_DATA_DIRS", m_dir.file("data").c_str());
    writeFile(m_dir.file("gated.txt"),
        "##a[href^=\"https://ads.example/go/\"]\n##[data-ad-slot]\n"
        "##div[data-sponsor=\"yes\"]\n");
    for (const bool block : {false, true}) {
        std::vector<std::string> options {"--filter-list", m_dir.file("gated.txt")};
        if (!block)
            options.clear();
        const ProgramResult result = capture(options, "/gated");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Bitmap32 image = thumbnail();
        const int box = image.height() / 4;
        const std::uint32_t top = averageColour(image, 0, 2, image.width(), box - 4);
        const std::uint32_t below = averageColour(image, 0, box + 2, image.width(), box - 4);
        EXPECT_TRUE(closeColour(top, block ? 0x0000FF : 0xFF0000)) << block << std::hex << top;
        EXPECT_TRUE(closeColour(below, block ? 0x00FF00 : 0xFF0000)) << block << std::hex << below;
    }
}

TEST_F(BatchAdBlockTest, BlockedRequestsNeverReachTheServer)
{
    ScopedEnvironment data("XDG_DATA_DIRS", m_dir.file("data").c_str());
    const ProgramResult result = capture({"--block-ads", "--filter-list", m_dir.file("extra.txt")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(m_site.saw("/page"));
    EXPECT_TRUE(m_site.saw("/ads/allowed.gif")) << "an exception lets a request through";
    for (const std::string path :
        {"/frame/banner.html", "/track/pixel.gif", "/ads/blocked.gif", "/collect"})
        EXPECT_FALSE(m_site.saw(path)) << path;
}

TEST_F(BatchAdBlockTest, MissingListsEndTheRunBeforeAnyPageLoads)
{
    ScopedEnvironment data("XDG_DATA_DIRS", m_dir.file("nothing-here").c_str());
    ProgramResult result = capture({"--block-ads"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--block-ads: easylist.txt was not found (looked in "
                  + m_dir.file("nothing-here") + "/chromium/extensions/"),
        std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("--filter-list FILE"), std::string::npos) << result.err;

    result = capture({"--filter-list", m_dir.file("missing.txt")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(
        result.err.find("--filter-list \"" + m_dir.file("missing.txt") + "\""), std::string::npos)
        << result.err;
    EXPECT_FALSE(m_site.saw("/page"));
}

} // namespace
} // namespace lumivane::test
