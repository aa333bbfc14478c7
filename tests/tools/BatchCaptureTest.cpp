// lumivane-batch's capture options, seen from the servers the pages talk to and from the pixels.
#include "tests/snapshot/LoopbackServer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/BmpFile.h"
#include "tests/tools/ProgramOutput.h"
#include "tests/tools/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>

namespace lumivane::test {
namespace {

// A green page under a red overlay as a consent platform draws it, locking the page's scroll;
// 300 ms after load the page paints its top strip blue when it can scroll again, else red.
std::string consentPage(const std::string& platform)
{
    // Each overlay element gets this inline style. It is fixed, fills the viewport, sits above the
    // page and is solid red, so any overlay still on screen turns the sampled area red while the
    // body under it is green.
    const std::string cover = "position:fixed;inset:0;z-index:99999;background:#ff0000";
    std::string overlay;
    std::string script;
    // An unknown platform name leaves both overlay and script empty, which gives the plain green
    // page with its scroll lock and no overlay.
    if (platform == "onetrust") {
        overlay = "<div id='onetrust-consent-sdk'><div class='onetrust-pc-dark-filter' style='"
            + cover + "'></div><div id='onetrust-banner-sdk' style='" + cover
            + "'><button id='onetrust-accept-btn-handler'>Accept</button></div></div>";
    } else if (platform == "cookiebot") {
        overlay = "<div id='CybotCookiebotDialogBodyUnderlay' style='" + cover
            + "'></div><div id='CybotCookiebotDialog' role='dialog' style='" + cover
            + "'>We use cookies</div>";
    } else if (platform == "usercentrics") {
        // Drawn inside a shadow root, after the page loaded.
        script = "addEventListener('load', function () { var host = document.createElement('div');"
                 "host.id = 'usercentrics-root'; document.body.appendChild(host);"
                 "host.attachShadow({mode: 'open'}).innerHTML = \"<div style='"
            + cover + "'>Privacy settings</div>\"; });";
    }
    // Both html and body carry overflow:hidden, and the 3000 px body makes the page scrollable
    // once unlocked. The 20 px strip is painted by a timer 300 ms after load, which checks the
    // computed overflow of both elements. If either one is still hidden the strip turns red, so
    // unlocking only the body still gives red.
    return "<!DOCTYPE html><html style='overflow:hidden'><head><style>html,body{margin:0}"
           "body{overflow:hidden;height:3000px;background:#00ff00}"
           "#strip{height:20px}</style></head><body><div id='strip'></div>"
        + overlay + "<script>" + script
        + "addEventListener('load', function () { setTimeout(function () {"
          "var locked = getComputedStyle(document.documentElement).overflow === 'hidden'"
          " || getComputedStyle(document.body).overflow === 'hidden';"
          "document.getElementById('strip').style.background = locked ? '#ff0000' : '#0000ff';"
          "}, 300); });</script></body></html>";
}

/// Records the headers of every request by its target (the path, or the whole address a
/// proxy is asked for) and serves the pages below.
class RecordingSite : public LoopbackServer {
public:
    // `other` is the base address of a second server. Pages without a special path embed a picture
    // from it, which is how requests to another origin are observed. The handler is registered
    // before start(), so the first request already finds it.
    explicit RecordingSite(std::string other = {})
    {
        // The ".*" pattern matches every GET path, so every request is both recorded and answered.
        // Only the page content depends on the path.
        server().Get(
            ".*", [this, other](const httplib::Request& request, httplib::Response& response) {
                {
                    // Requests are handled while the test calls seen(), so writes and reads share
                    // m_mutex. A repeated target overwrites the earlier entry, keeping only the
                    // last request's headers.
                    std::lock_guard lock(m_mutex);
                    m_seen[request.target] = request.headers;
                }
                response.set_content(pageFor(request.path, other), "text/html");
            });
        start();
    }

    /// The value of a header of the request for `target`; "-" when that target was never
    /// requested, "" when it came without the header.
    std::string seen(const std::string& target, const std::string& header)
    {
        std::lock_guard lock(m_mutex);
        const auto request = m_seen.find(target);
        if (request == m_seen.end())
            return "-";
        // When a header came more than once, find returns one of its values.
        const auto value = request->second.find(header);
        return value == request->second.end() ? "" : value->second;
    }

private:
    static std::string pageFor(const std::string& path, const std::string& other)
    {
        // This is a shared start for the pages below. It has no margins, and html and body fill
        // the viewport in red; each page either adds rules to this style block or closes it.
        const std::string head = "<!DOCTYPE html><html><head><style>html,body{margin:0;"
                                 "height:100%;background:#ff0000}";
        // A full-height blue element of class ad covers the red, so hiding ".ad" brings the red
        // back.
        if (path == "/ad")
            return head
                + "</style></head><body><div class=ad style='height:100%;"
                  "background:#0000ff'></div></body></html>";
        // The blue element is added 2500 ms after the script runs. A capture taken before then
        // shows red, and one that waits for "#late" shows blue.
        if (path == "/late")
            return head
                + "</style></head><body><script>setTimeout(function () { "
                  "var late = document.createElement('div'); late.id = 'late'; "
                  "late.style.cssText = 'height:100%;background:#0000ff'; "
                  "document.body.appendChild(late); }, 2500)</script></body></html>";
        // The prefix "/consent/" is 9 characters long, so "/consent/x".substr(9) yields the
        // platform name "x" for consentPage.
        if (path.rfind("/consent/", 0) == 0)
            return consentPage(path.substr(9));
        // This page is red by default and black only under a dark colour-scheme preference, so a
        // light preference keeps it red.
        if (path == "/scheme")
            return head
                + "@media (prefers-color-scheme: dark){html,body{background:#000000}}"
                  "</style></head><body></body></html>";
        // A page with a picture from another origin.
        return head + "</style></head><body><img src='" + other
            + "/third-party.png'></body></html>";
    }

    // m_mutex guards m_seen against the server's request handling and the test's reads.
    std::mutex m_mutex;
    // m_seen is keyed by request target and holds the headers of the last request for that target.
    std::map<std::string, httplib::Headers> m_seen;
};

class BatchCaptureTest : public ::testing::Test {
protected:
    // writeList writes each URL on its own line to list.txt in the fixture's folder and replaces
    // any earlier list there. It returns the file's path.
    std::string writeList(const std::vector<std::string>& urls)
    {
        std::string text;
        for (const std::string& url : urls)
            text += url + "\n";
        const std::string path = m_dir.file("list.txt");
        writeFile(path, text);
        return path;
    }

    /// Runs the program over `urls` with `options` and returns the report's rows.
    std::vector<Fields> run(const std::vector<std::string>& urls, std::vector<std::string> options)
    {
        const std::string report = m_dir.file("report.csv");
        // These are fixed options for every call, with bitmap output so the pixels can be read
        // back and a single job. The caller's options follow them, and the list file comes last.
        std::vector<std::string> args {"--folder", m_dir.file("out"), "--format", "bmp", "--jobs",
            "1", "--quiet", "--no-skip", "--report", report};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(writeList(urls));
        const ProgramResult result = runBatch(args);
        // An EXPECT rather than an ASSERT records a non-zero exit with its stderr but still reads
        // the report, so the caller's own checks also run.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return readReport(report);
    }

    /// The report's warning field of `row`, found by the header's name.
    static std::string warningOf(const std::vector<Fields>& rows, std::size_t row)
    {
        // Row 0 is the header row, and the warning column is found by name. If the name is
        // missing, column equals the header's size and at() throws.
        const auto& names = rows.at(0);
        const auto column = std::find(names.begin(), names.end(), "warning") - names.begin();
        return rows.at(row).at(static_cast<std::size_t>(column));
    }

    std::uint32_t colourOf(const Fields& row)
    {
        // Column 4 holds the thumbnail's path, and the colour is averaged over the whole image.
        const Bitmap32 thumbnail = readBmp32(row.at(4));
        return averageColour(thumbnail, 0, 0, thumbnail.width(), thumbnail.height());
    }

    // m_third is declared before m_site, so it is constructed first and its address can be handed
    // to m_site. Members are built in declaration order.
    RecordingSite m_third;
    RecordingSite m_site {m_third.url("")};
    TempDir m_dir;
};

TEST_F(BatchCaptureTest, HeadersUserAgentAndCookiesReachTheRowsOriginOnly)
{
    // Expiry times are relative to now, so one cookie expires a day ahead and one expired a day
    // ago. The session cookie has expiry 0.
    const std::time_t now = std::time(nullptr);
    const std::string cookies = m_dir.file("cookies.txt");
    // These are Netscape cookie lines with tab-separated domain, subdomain flag, path, secure
    // flag, expiry, name and value. The "#HttpOnly_" prefix marks an HttpOnly cookie rather than a
    // comment line.
    writeFile(cookies,
        "# Netscape HTTP Cookie File\n"
        "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\ts1\n"
        "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t"
            + std::to_string(now + 86400) + "\tkept\tk2\n127.0.0.1\tFALSE\t/\tFALSE\t"
            + std::to_string(now - 86400) + "\texpired\tx3\n");
    // Every row has a browser profile of its own: each gets the file's cookies.
    const auto rows = run({m_site.url("/first"), m_site.url("/second"), m_site.url("/third")},
        {"--user-agent", "Thumbs/1 (test)", "--header", "Authorization: Bearer abc",
            "--header=X-Two: 2", "--cookies", cookies});
    // The report holds a header row plus one row per URL, so three URLs give 4 rows.
    ASSERT_EQ(rows.size(), 4u);
    for (const std::string path : {"/first", "/second", "/third"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(m_site.seen(path, "Authorization"), "Bearer abc");
        EXPECT_EQ(m_site.seen(path, "X-Two"), "2");
        EXPECT_EQ(m_site.seen(path, "User-Agent"), "Thumbs/1 (test)");
        // The expired cookie is absent, and the two live cookies come in file order.
        EXPECT_EQ(m_site.seen(path, "Cookie"), "session=s1; kept=k2");
    }
    // The picture of another origin gets the user agent, never the credentials.
    EXPECT_EQ(m_third.seen("/third-party.png", "User-Agent"), "Thumbs/1 (test)");
    // An empty string means the picture was requested but without the header; "-" would mean it
    // was never requested at all.
    EXPECT_EQ(m_third.seen("/third-party.png", "Authorization"), "");
    EXPECT_EQ(m_third.seen("/third-party.png", "X-Two"), "");
}

TEST_F(BatchCaptureTest, AProxySeesEveryRequestLoopbackIncluded)
{
    // pages.example need not resolve, because m_site answers it as the proxy. The second URL is
    // the loopback address of m_third.
    const auto rows = run(
        {"http://pages.example/via-proxy", m_third.url("/direct")}, {"--proxy", m_site.url("")});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][3], "Success") << rows[1][6];
    // A proxied request arrives with an absolute target, so it is looked up by the whole address,
    // and its Host header names the original host.
    EXPECT_EQ(m_site.seen("http://pages.example/via-proxy", "Host"), "pages.example");
    // The loopback page reached m_site, so it went through the proxy too.
    EXPECT_NE(m_site.seen(m_third.url("/direct"), "Host"), "-");
    EXPECT_EQ(m_third.seen("/direct", "Host"), "-") << "a loopback page went around the proxy";
}

TEST_F(BatchCaptureTest, HiddenSelectorsStyleAndColourSchemeShowInThePixels)
{
    const std::string style = m_dir.file("green.css");
    writeFile(style, "html, body { background: #00ff00 !important; }");
    // The style file does not apply to pages it does not match; run the cases one by one.
    auto rows = run({m_site.url("/ad")}, {"--hide", ".ad"});
    ASSERT_EQ(rows.size(), 2u);
    // The blue .ad element is hidden, so the red page shows through.
    EXPECT_TRUE(closeColour(colourOf(rows[1]), 0xFF0000)) << std::hex << colourOf(rows[1]);

    // An unparsable selector comes first here, and ".ad" must still be hidden.
    rows = run({m_site.url("/ad")}, {"--hide", "div:unknown-thing(1)", "--hide", ".ad"});
    EXPECT_TRUE(closeColour(colourOf(rows[1]), 0xFF0000))
        << "a selector the engine cannot parse must not void the others";

    rows = run({m_site.url("/scheme")}, {"--style", style});
    // The style file's !important rule turns the red page green.
    EXPECT_TRUE(closeColour(colourOf(rows[1]), 0x00FF00)) << std::hex << colourOf(rows[1]);

    rows = run({m_site.url("/scheme")}, {"--color-scheme", "dark"});
    EXPECT_TRUE(closeColour(colourOf(rows[1]), 0x000000)) << std::hex << colourOf(rows[1]);

    rows = run({m_site.url("/scheme")}, {"--color-scheme", "light"});
    EXPECT_TRUE(closeColour(colourOf(rows[1]), 0xFF0000)) << std::hex << colourOf(rows[1]);
}

TEST_F(BatchCaptureTest, AScriptChangesThePageAndItsErrorIsAWarningNotAnError)
{
    const std::string script = m_dir.file("paint.js");
    // What it starts is waited for: the colour comes from a timer.
    writeFile(
        script, "setTimeout(function () { document.body.style.background = '#0000ff'; }, 200);");
    // The script starts a 200 ms timer, and the blue only shows if the capture waits for it.
    auto rows = run({m_site.url("/scheme")}, {"--script", script});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(closeColour(colourOf(rows[1]), 0x0000FF)) << std::hex << colourOf(rows[1]);
    // An empty warning field means the script ran without an error.
    EXPECT_EQ(warningOf(rows, 1), "");

    // There are two failing scripts, one throwing at run time and one with a syntax error. Each
    // row must still be Success with an empty error field and only a warning.
    const struct {
        const char* source;
        const char* warning;
    } failing[] = {
        {"document.body.style.background = '#0000ff'; missingFunction();",
            "the --script file failed: missingFunction is not defined"},
        {"document.body.style.background = (;", "the --script file did not run (a syntax error?)"},
    };
    for (const auto& c : failing) {
        writeFile(script, c.source);
        rows = run({m_site.url("/scheme")}, {"--script", script});
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1][3], "Success");
        EXPECT_EQ(rows[1][6], "");
        EXPECT_EQ(warningOf(rows, 1), c.warning);
    }
    // After the loop, rows holds the syntax-error run. Nothing in that file ran, so the page stays
    // red even though its first statement would paint it blue.
    EXPECT_TRUE(closeColour(colourOf(rows[1]), 0xFF0000)) << "a script that did not run";
}

TEST_F(BatchCaptureTest, WaitForHoldsTheCaptureUntilTheSelectorMatches)
{
    // Without --wait-for the test expects the capture to come before the 2500 ms timer, so the
    // page is still red.
    auto rows = run({m_site.url("/late")}, {});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(closeColour(colourOf(rows[1]), 0xFF0000))
        << "without --wait-for the page is taken before its element comes";

    rows = run({m_site.url("/late")}, {"--wait-for", "#late"});
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[1][3], "Success") << rows[1][6];
    EXPECT_TRUE(closeColour(colourOf(rows[1]), 0x0000FF)) << std::hex << colourOf(rows[1]);

    // The returned path is not used. The call rewrites list.txt, which the command below names
    // directly.
    writeList({m_site.url("/late"), m_site.url("/first")});
    // "#late:not(div)" can never match, because the late element is a div. With --timeout 3 every
    // row fails, and the run exits 1.
    const ProgramResult result = runBatch(
        {"--folder", m_dir.file("out"), "--quiet", "--no-skip", "--timeout", "3", "--wait-for",
            "#late:not(div)", "--report", m_dir.file("never.csv"), m_dir.file("list.txt")});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    rows = readReport(m_dir.file("never.csv"));
    // There is a header plus two rows. Even /first, which has no late element, ends with the same
    // error.
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t row = 1; row < rows.size(); ++row) {
        EXPECT_EQ(rows[row][3], "Error");
        EXPECT_EQ(rows[row][6], "the element \"#late:not(div)\" never appeared within 3 s");
    }
}

TEST_F(BatchCaptureTest, ConsentOverlaysOfThreePlatformsGoAndScrollingComesBack)
{
    const std::vector<std::string> pages {m_site.url("/consent/onetrust"),
        m_site.url("/consent/cookiebot"), m_site.url("/consent/usercentrics")};
    auto rows = run(pages, {});
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t row = 1; row < rows.size(); ++row) {
        const Bitmap32 thumbnail = readBmp32(rows[row][4]);
        // The sampled area is x 0, y 20, 200 wide and 130 high, just below the 20 px strip. Red
        // there means the overlay covers the green body.
        EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 20, 200, 130), 0xFF0000))
            << rows[row][2] << ": the overlay must cover the page without --hide-consent";
    }

    rows = run(pages, {"--hide-consent"});
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t row = 1; row < rows.size(); ++row) {
        SCOPED_TRACE(rows[row][2]);
        ASSERT_EQ(rows[row][3], "Success") << rows[row][6];
        const Bitmap32 thumbnail = readBmp32(rows[row][4]);
        EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 20, 200, 130), 0x00FF00))
            << std::hex << averageColour(thumbnail, 0, 20, 200, 130);
        // The top 4 pixel rows lie inside the strip. Blue there means the page read both locks as
        // lifted 300 ms after load.
        EXPECT_TRUE(closeColour(averageColour(thumbnail, 0, 0, 200, 4), 0x0000FF))
            << "the scroll lock stays: " << std::hex << averageColour(thumbnail, 0, 0, 200, 4);
    }
}

} // namespace
} // namespace lumivane::test
