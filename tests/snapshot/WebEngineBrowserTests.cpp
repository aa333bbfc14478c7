#include "LocalServer.h"
#include "platform/Error.h"
#include "snapshot/PageProbe.h"
#include "snapshot/SnapshotHost.h"
#include "snapshot/SnapshotMirror.h"
#include "snapshot/WebEngineBrowser.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

namespace lumivane::test {
namespace {

constexpr int loadTimeoutMs = 20000;

/// Stands in for the desktop's opener of addresses the engine does not show.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder()
    {
        for (const char* scheme : {"mailto", "lumivane-test-app"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        for (const char* scheme : {"mailto", "lumivane-test-app"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    std::vector<QString> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url.toString()); }
};

struct EventLog : WebBrowserListener {
    void BeforeNavigate2() override { ++beforeNavigate; }
    void NavigateError() override { ++errors; }
    void ProgressChange(int progress, int progressMax) override
    {
        lastProgress = progress;
        lastProgressMax = progressMax;
    }
    void NavigateComplete2() override { ++navigateComplete; }
    void DocumentComplete() override { ++documentComplete; }
    void DownloadComplete() override { ++downloadComplete; }

    int beforeNavigate = 0, errors = 0, navigateComplete = 0, documentComplete = 0,
        downloadComplete = 0;
    int lastProgress = -1, lastProgressMax = -1;
};

class WebEngineBrowserTest : public ::testing::Test {
protected:
    WebEngineBrowserTest()
    {
        host.setBrowserSize(320, 240);
        browser().setListener(&log);
    }

    WebEngineBrowser& browser() { return host.browser(); }
    bool loaded()
    {
        return waitFor([this] { return browser().ReadyState() == 4; }, loadTimeoutMs);
    }
    /// The centre pixel of the page image, which the colour pages leave uncovered.
    std::uint32_t centrePixel() { return pagePixel(160, 120); }
    std::uint32_t pagePixel(int x, int y)
    {
        Bitmap32 page(320, 240, 0x00123456);
        browser().Document()->Draw(page);
        return page.pixel(x, y);
    }

    LocalServer server;
    SnapshotHost host;
    EventLog log;
};

TEST_F(WebEngineBrowserTest, APageLoadsReportsItsEventsAndIsReadyOncePainted)
{
    EXPECT_EQ(browser().ReadyState(), 0);
    EXPECT_EQ(browser().Document(), nullptr);
    const auto url = server.url("/colour/ff0000");
    browser().Navigate(url);
    EXPECT_NE(browser().ReadyState(), 4);
    EXPECT_TRUE(browser().Busy());
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(browser().Busy());
    EXPECT_GE(log.beforeNavigate, 1);
    EXPECT_EQ(log.errors, 0);
    EXPECT_EQ(log.lastProgress, -1) << "the end of a load";
    EXPECT_EQ(log.lastProgressMax, 100);
    EXPECT_GE(log.navigateComplete, 1);
    EXPECT_EQ(log.documentComplete, 1);
    EXPECT_EQ(log.downloadComplete, 1);
    EXPECT_EQ(browser().LocationURL(), url);
    ASSERT_NE(browser().Document(), nullptr);
    EXPECT_EQ(centrePixel(), 0xFF0000u);
}

TEST_F(WebEngineBrowserTest, EachCaptureShowsItsOwnPageEvenWithTheListPageInFront)
{
    // The main window's arrangement: the browser's page hidden behind the list.
    QTabWidget pages;
    pages.addTab(new QLabel(QStringLiteral("list")), QStringLiteral("URL List"));
    auto* box = new QScrollArea;
    box->setWidget(new SnapshotMirror(host.view(), box));
    pages.addTab(box, QStringLiteral("Browser"));
    pages.setCurrentIndex(0);
    pages.show();

    const char* colours[] = {"ff0000", "00ff00", "0000ff", "ffff00", "ff00ff", "00ffff"};
    for (const char* colour : colours) {
        SCOPED_TRACE(colour);
        browser().Navigate(server.url(std::string("/colour/") + colour));
        ASSERT_TRUE(loaded());
        EXPECT_EQ(centrePixel(), std::stoul(colour, nullptr, 16));
        EXPECT_EQ(pages.currentIndex(), 0);
    }
    EXPECT_EQ(log.errors, 0);
}

TEST_F(WebEngineBrowserTest, FailedNavigationsReportAnErrorAndStillComplete)
{
    const std::string failing[] = {
        server.url("/missing"),
        "http://127.0.0.1:" + std::to_string(LocalServer::closedPort()) + "/",
        "file:///nonexistent/lumivane/page.html",
        "javascript:alert('x')",
        "mailto:someone@example.com",
    };
    for (const auto& url : failing) {
        SCOPED_TRACE(url);
        log = EventLog {};
        browser().Navigate(url);
        ASSERT_TRUE(loaded());
        EXPECT_EQ(log.errors, 1);
    }
}

TEST_F(WebEngineBrowserTest, AnAddressTheEngineCannotTakeRaises)
{
    for (const std::string url : {"", "   "}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(browser().Navigate(url), Error);
    }
}

TEST_F(WebEngineBrowserTest, AFailingFrameLoadsThePageWithoutError)
{
    browser().Navigate(server.url("/frame-error"));
    ASSERT_TRUE(loaded());
    EXPECT_GE(log.beforeNavigate, 2);
    EXPECT_EQ(centrePixel(), 0x0000FFu);
}

TEST_F(WebEngineBrowserTest, DialogsAndPopupsNeverBlockTheSnapshotBrowser)
{
    const auto windowsBefore = QApplication::topLevelWidgets().size();
    browser().Navigate(server.url("/popups"));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(centrePixel(), 0x00FF00u);
    EXPECT_LE(QApplication::topLevelWidgets().size(), windowsBefore);
}

TEST_F(WebEngineBrowserTest, StopEndsAPageThatNeverFinishes)
{
    browser().Navigate(server.url("/hang"));
    ASSERT_TRUE(waitFor([this] { return log.beforeNavigate > 0; }, loadTimeoutMs));
    EXPECT_NE(browser().ReadyState(), 4);
    browser().Stop();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(log.errors, 0);
}

TEST_F(WebEngineBrowserTest, ANavigationRightAfterStopIsNoErrorAndShowsItsPage)
{
    // Stop and then Start in one go: the stopped load ends after the next one began.
    browser().Navigate(server.url("/hang"));
    ASSERT_TRUE(waitFor([this] { return log.beforeNavigate > 0; }, loadTimeoutMs));
    browser().Stop();
    browser().Navigate(server.url("/colour/00ff00"));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(centrePixel(), 0x00FF00u);
    EXPECT_EQ(log.errors, 0);
}

TEST_F(WebEngineBrowserTest, ACrashedRendererIsAnErrorAndTheNextPageLoads)
{
    browser().Navigate(server.url("/colour/ff0000"));
    ASSERT_TRUE(loaded());
    const auto pid = host.view()->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(waitFor([this] { return log.errors == 1; }, loadTimeoutMs));
    EXPECT_EQ(browser().ReadyState(), 4);

    browser().Navigate(server.url("/colour/00ff00"));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(centrePixel(), 0x00FF00u);
}

// Each page's final picture comes after its main load: a capture at readiness must show it.
TEST_F(WebEngineBrowserTest, ReadyShowsThePageItsScriptsAndResourcesSettleOn)
{
    const struct {
        const char* page;
        std::uint32_t colour;
        bool atCap; ///< only the settle cap ends its wait
    } cases[] = {
        {"delayed-image", 0x00FF00, false},
        {"delayed-font", 0x000000, false},
        {"delayed-fetch", 0x0000FF, false},
        {"script-redirect", 0x0000FF, false},
        {"meta-refresh", 0x00FFFF, false},
        {"stops-itself", 0x00FF00, false},
        {"draws-on-frames", 0x0000FF, false},
        {"transition", 0x0000FF, false},
        {"keyframes", 0x00FF00, false},
        {"timer-chain", 0x00FF00, false},
        {"late-timer", 0x0000FF, false},
        // Its image far below the viewport is never requested and never waited for.
        {"lazy-below", 0x00FF00, false},
        // A background image in view arrives late; one far below it never arrives.
        {"background-late", 0x00FF00, false},
        {"background-below", 0x00FF00, false},
        // Connections that stay open are not waited for, beyond a first message that draws.
        {"streams", 0x0000FF, false},
        {"stream-draws", 0x0000FF, false},
        // A script added once the page has loaded draws it.
        {"script-after-load", 0x0000FF, false},
        // Its animation never ends, yet it is captured long before its late change of colour.
        {"animates-forever", 0xFF00FF, false},
        // Its request never ends: captured at the settle cap, long before its own change.
        {"long-poll", 0xFFFF00, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        log = EventLog {};
        browser().Navigate(server.url(std::string("/settles/") + c.page));
        ASSERT_TRUE(loaded());
        EXPECT_EQ(log.errors, 0);
        EXPECT_EQ(browser().failureReason(), "");
        EXPECT_EQ(centrePixel(), c.colour) << std::hex << centrePixel();
        EXPECT_EQ(browser().settledBy() == "cap", c.atCap) << browser().settledBy();
        EXPECT_TRUE(browser().loadFinishedMillis().has_value());
    }
}

// An address that brings no document of its own leaves the previous one in
// the page; nothing of that one may pass for this navigation's.
// The view is seen to show this navigation's marker before the page is ready, and the
// capture never shows it; where the marker cannot show, the page is captured all the same.
TEST_F(WebEngineBrowserTest, TheFrameIsProvenThisNavigationsAndTheCaptureHasNoMarker)
{
    for (const char* colour : {"ff0000", "0000ff", "ff0000"}) {
        SCOPED_TRACE(colour);
        browser().Navigate(server.url(std::string("/colour/") + colour));
        ASSERT_TRUE(loaded());
        EXPECT_TRUE(browser().frameProven());
        // The page's own black block is in the corner, where the marker was.
        for (const auto& [x, y] : {std::pair {1, 1}, {3, 1}})
            EXPECT_EQ(pagePixel(x, y), 0u) << x;
        EXPECT_EQ(centrePixel(), std::stoul(colour, nullptr, 16));
    }
    browser().Navigate(server.url("/settles/modal-dialog"));
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(browser().frameProven()) << "the dialog's backdrop covers the marker";
    EXPECT_EQ(browser().failureReason(), "");
    EXPECT_EQ(browser().settledBy(), "idle");
}

TEST_F(WebEngineBrowserTest, AnAddressThatBringsNoDocumentIsItsOwnErrorWhateverCameBefore)
{
    const struct {
        std::string url;
        const char* reason;
    } cases[] = {
        {server.url("/download"), "the address is a download (application/zip)"},
        {"mailto:someone@example.com", "the scheme mailto: is not shown"},
        {"lumivane-test-app:open", "the scheme lumivane-test-app: is not shown"},
    };
    for (const char* before : {"/stops-red", "/titled"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(before + (" then " + c.url));
            browser().Navigate(server.url(before));
            ASSERT_TRUE(loaded());
            ASSERT_EQ(browser().failureReason(), "");
            log = EventLog {};
            browser().Navigate(c.url);
            ASSERT_TRUE(loaded());
            EXPECT_EQ(log.errors, 1);
            EXPECT_EQ(browser().failureReason(), c.reason);
            EXPECT_EQ(browser().finalUrl(), c.url);
            EXPECT_EQ(browser().title(), "");
            EXPECT_EQ(browser().httpStatus(), 0);
        }
    }
}

TEST_F(WebEngineBrowserTest, APdfIsShownInTheEnginesViewer)
{
    browser().Navigate(server.url("/pdf"));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(browser().failureReason(), "");
    EXPECT_EQ(browser().httpStatus(), 200);
    EXPECT_EQ(browser().finalUrl(), server.url("/pdf"));
}

TEST_F(WebEngineBrowserTest, TitleAddressAndStatusAreThoseOfThisNavigationsDocument)
{
    browser().Navigate(server.url("/titled"));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(browser().title(), "Green & good");
    EXPECT_EQ(browser().finalUrl(), server.url("/titled"));
    EXPECT_EQ(browser().httpStatus(), 200);
    browser().Navigate(server.url("/colour/ff0000"));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(browser().title(), "") << "a page without a title has none";
    browser().Navigate(server.url("/settles/script-redirect"));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(browser().finalUrl(), server.url("/colour/0000ff"));
}

// A page that itself goes to an address the engine will not show keeps its
// own document, and nothing reaches the desktop's opener.
TEST_F(WebEngineBrowserTest, APageThatFollowsALinkThatBringsNoDocumentIsCapturedAsItShows)
{
    UrlRecorder opener;
    const struct {
        const char* page;
        std::uint32_t colour;
    } cases[] = {{"clicks-mail", 0x00FFFF}, {"app-scheme", 0xFFFF00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        browser().Navigate(server.url("/colour/ff0000"));
        ASSERT_TRUE(loaded());
        log = EventLog {};
        const std::string url = server.url(std::string("/settles/") + c.page);
        browser().Navigate(url);
        ASSERT_TRUE(loaded());
        EXPECT_EQ(browser().failureReason(), "");
        EXPECT_EQ(centrePixel(), c.colour) << std::hex << centrePixel();
        EXPECT_EQ(browser().finalUrl(), url);
    }
    EXPECT_TRUE(opener.urls.empty()) << opener.urls.front().toStdString();
}

TEST_F(WebEngineBrowserTest, TheFenceRunsAgainAndAgainInOneDocument)
{
    browser().Navigate(server.url("/colour/00ff00"));
    ASSERT_TRUE(loaded());
    QWebEnginePage* page = host.view()->page();
    for (int fence = 1; fence <= 3; ++fence) {
        SCOPED_TRACE(fence);
        page->runJavaScript(pageProbeCall(true, 0), QWebEngineScript::MainWorld);
        // Answers still on their way when the wait ends land here, not on a gone stack.
        const auto fenced = std::make_shared<bool>(false);
        ASSERT_TRUE(waitFor(
            [&] {
                page->runJavaScript(pageProbeCall(false, 0), QWebEngineScript::MainWorld,
                    [fenced](const QVariant& answer) { *fenced = pageStateOf(answer).fenced; });
                return *fenced;
            },
            loadTimeoutMs));
    }
}

TEST_F(WebEngineBrowserTest, NoCookieOrStorageOfAnEarlierPageReachesTheNext)
{
    // The first sets cookies and storage, the second a cookie by its header only.
    for (const char* setter : {"/cookie/set", "/cookie/header"}) {
        SCOPED_TRACE(setter);
        browser().Navigate(server.url(setter));
        ASSERT_TRUE(loaded());
        browser().Navigate(server.url("/cookie/show"));
        ASSERT_TRUE(loaded());
        EXPECT_EQ(centrePixel(), 0x00FF00u) << std::hex << centrePixel();
    }
}

TEST_F(WebEngineBrowserTest, HistoryAndRefresh)
{
    EXPECT_THROW(browser().Refresh(), Error);
    browser().GoBack();
    browser().GoForward();
    browser().Navigate(server.url("/colour/ff0000"));
    ASSERT_TRUE(loaded());
    browser().Navigate(server.url("/colour/0000ff"));
    ASSERT_TRUE(loaded());
    browser().GoBack();
    ASSERT_TRUE(waitFor([this] { return centrePixel() == 0xFF0000u; }, loadTimeoutMs));
    EXPECT_EQ(browser().LocationURL(), server.url("/colour/ff0000"));
    browser().Refresh();
    EXPECT_TRUE(browser().Busy());
    ASSERT_TRUE(loaded());
    EXPECT_EQ(centrePixel(), 0xFF0000u);
}

} // namespace
} // namespace lumivane::test

#include "WebEngineBrowserTests.moc"
