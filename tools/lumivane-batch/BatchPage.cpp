#include "tools/lumivane-batch/BatchPage.h"

#include "snapshot/SnapshotHost.h"
#include "snapshot/WebEngineBrowser.h"
#include "tools/lumivane-batch/BatchSettings.h"
#include "tools/lumivane-batch/RowOutput.h"
#include "tools/lumivane-batch/SignalWatcher.h"
#include "ui/QtText.h"
#include "urllist/UrlRow.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include <cstdio>

namespace lumivane::batch {

namespace {

// The browser tells readiness by its state only; looking this often costs
// nothing and adds a few milliseconds per page at most.
constexpr int pollMs = 5;

std::string loadError(const QWebEngineLoadingInfo& info)
{
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return "HTTP " + std::to_string(info.errorCode());
    const std::string text = fromQt(info.errorString());
    if (!text.empty())
        return text + " (" + std::to_string(info.errorCode()) + ")";
    // Left empty, the caller gives its own reason.
    return info.errorCode() ? "load failed (" + std::to_string(info.errorCode()) + ")" : "";
}

// The engine gives the main document's status in the HTTP domain, for a
// success as for an error, and a made-up 200 for file: pages, which got no
// HTTP answer at all.
std::optional<int> httpStatus(const QWebEngineLoadingInfo& info)
{
    const QString scheme = info.url().scheme();
    if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain
        || (scheme != "http" && scheme != "https"))
        return std::nullopt;
    return info.errorCode();
}

std::string secondsText(int ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", ms / 1000.0);
    return text;
}

} // namespace

BatchPage::BatchPage(const BatchSettings& settings, int timeoutMs, int delayMs, EndHandler ended)
    : m_settings(settings)
    , m_timeoutMs(timeoutMs)
    , m_delayMs(delayMs)
    , m_ended(std::move(ended))
{
    m_timeout.setSingleShot(true);
    m_delay.setSingleShot(true);
    m_poll.setInterval(pollMs);
    connect(&m_timeout, &QTimer::timeout, this, &BatchPage::timedOut);
    connect(&m_poll, &QTimer::timeout, this, &BatchPage::pollReady);
    connect(&m_delay, &QTimer::timeout, this, &BatchPage::capture);
    makeBrowser();
}

BatchPage::~BatchPage() = default;

void BatchPage::makeBrowser()
{
    m_host = std::make_unique<SnapshotHost>();
    m_host->setBrowserSize(m_settings.browserWidth, m_settings.browserHeight);
    m_host->browser().setListener(this);
    QWebEnginePage* page = m_host->view()->page();
    connect(page, &QWebEnginePage::loadingChanged, this, &BatchPage::loadingChanged);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
            rendererTerminated(status, exitCode);
        });
}

void BatchPage::load(const PlannedRow& row)
{
    m_row = row;
    m_loading = true;
    m_failed = false;
    m_rendererLost = false;
    m_reason.clear();
    m_facts = {};
    m_clock.start();
    m_timeout.start(m_timeoutMs);
    try {
        m_host->browser().Navigate(m_row.row.url);
    } catch (const Error& error) {
        // The owner hears of the end only after load has returned.
        QTimer::singleShot(
            0, this, [this, reason = std::string(error.what())] { fail(reason, false); });
        return;
    }
    m_poll.start();
}

void BatchPage::abandon()
{
    if (!m_loading)
        return;
    QTimer::singleShot(0, this, [this] {
        m_host->browser().Stop();
        end(status::pending, "interrupted", false);
    });
}

void BatchPage::BeforeNavigate2()
{
    // As in the desktop runner, a navigation after a failed one counts anew.
    if (m_loading && !m_rendererLost)
        m_failed = false;
}

void BatchPage::NavigateError()
{
    if (m_loading)
        m_failed = true;
}

void BatchPage::loadingChanged(const QWebEngineLoadingInfo& info)
{
    if (!m_loading)
        return;
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
        m_reason = loadError(info);
    m_facts.httpStatus = httpStatus(info);
}

void BatchPage::rendererTerminated(int status, int exitCode)
{
    if (m_loading && SignalWatcher::interruptRequested()) {
        // The signal reached the renderer too; nothing more will come of this page.
        end(status::pending, "interrupted", false);
        return;
    }
    if (!m_loading || status == QWebEnginePage::NormalTerminationStatus)
        return;
    m_rendererLost = true;
    m_reason = status == QWebEnginePage::KilledTerminationStatus
        ? "the page's renderer was killed"
        : "the page's renderer crashed (exit code " + std::to_string(exitCode) + ")";
}

void BatchPage::pollReady()
{
    if (!m_loading || m_host->browser().ReadyState() != WebBrowser::readyStateComplete)
        return;
    m_poll.stop();
    if (m_failed || m_rendererLost) {
        fail(m_reason.empty() ? "the page failed to load" : m_reason, m_rendererLost);
        return;
    }
    if (m_delayMs > 0)
        m_delay.start(m_delayMs);
    else
        capture();
}

void BatchPage::capture()
{
    if (m_host->browser().ReadyState() != WebBrowser::readyStateComplete) {
        // The page went on to another address during the delay: wait for that one.
        m_poll.start();
        return;
    }
    WebDocument* document = m_host->browser().Document();
    if (!document) {
        fail("the page produced no document", false);
        return;
    }
    try {
        Bitmap32 page(m_settings.browserWidth, m_settings.browserHeight);
        document->Draw(page);
        m_facts.captureMillis = m_clock.elapsed();
        writeRowOutput(page, m_settings, m_row);
    } catch (const std::exception& error) {
        fail(error.what(), false);
        return;
    }
    end(status::success, {}, false);
}

void BatchPage::timedOut()
{
    if (!m_loading)
        return;
    const bool stillLoading = m_host->browser().Busy();
    end(status::error,
        "timed out after " + secondsText(m_timeoutMs) + " s"
            + (stillLoading ? " while loading" : " while rendering"),
        true);
}

// A signal to the whole process group (a scheduler's cancel, a container's stop) ends the
// engine's helper processes as well, so a page that fails after it is not at fault: it is
// left "Pending" for the next run, as the interruption leaves the rows not yet loaded. No row
// follows an interruption, so the browser need not be replaced then.
void BatchPage::fail(const std::string& reason, bool replaceBrowser)
{
    if (SignalWatcher::interruptRequested())
        end(status::pending, "interrupted", false);
    else
        end(status::error, reason, replaceBrowser);
}

void BatchPage::end(const std::string& status, const std::string& error, bool replaceBrowser)
{
    if (!m_loading)
        return;
    m_loading = false;
    m_timeout.stop();
    m_poll.stop();
    m_delay.stop();
    notePage();
    if (replaceBrowser) {
        m_host->browser().setListener(nullptr);
        disconnect(m_host->view()->page(), nullptr, this, nullptr);
        m_host->browser().Stop();
        // Late events of the old page must not reach the next row.
        m_host.release()->deleteLater();
        makeBrowser();
    }
    m_ended(PageOutcome {status, error, m_clock.elapsed(), std::move(m_facts)});
}

void BatchPage::notePage()
{
    const QWebEnginePage* page = m_host->view()->page();
    m_facts.finalUrl = fromQt(page->url().toString(QUrl::FullyEncoded));
    // A page that got no answer shows the engine's error page, whose title is not the site's;
    // without a title element the engine names the page by its address.
    const bool noAnswer = !m_reason.empty() && !m_facts.httpStatus;
    if (!noAnswer && page->title() != page->url().toString()
        && page->title() != page->url().toDisplayString())
        m_facts.title = fromQt(page->title());
}

} // namespace lumivane::batch
