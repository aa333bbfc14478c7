#include "snapshot/WebEngineBrowser.h"

#include "platform/Error.h"
#include "snapshot/CaptureProfile.h"
#include "snapshot/LoadInfo.h"
#include "snapshot/PageProbe.h"
#include "snapshot/PaintWatcher.h"
#include "snapshot/RendererHealth.h"
#include "snapshot/ViewDocument.h"
#include "snapshot/WebEnginePage.h"
#include "ui/ExceptionReporting.h"
#include "ui/QtText.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <limits>
#include <utility>

namespace lumivane {

WebEngineBrowser::WebEngineBrowser(QWebEngineView* view, bool unattended, CaptureProfile* capture)
    : QObject(view)
    , m_view(view)
    , m_unattended(unattended)
    , m_capture(capture)
    , m_memoryLimit(unattended ? RendererHealth::defaultMemoryLimit : 0)
    , m_document(std::make_unique<ViewDocument>(view))
{
    // The watcher lives as the view's child, where PaintWatcher::grab finds it.
    connect(new PaintWatcher(view), &PaintWatcher::frame, this, [this] {
        m_rule.frame(now());
        if (m_rule.phase() == ReadyRule::Phase::framing)
            step();
    });
    m_clock.start();
    attachPage();
    // Scripts of the profile reach every document reliably; a page's own
    // scripts can miss the first documents of a renderer it shares.
    QWebEngineScriptCollection& scripts = *m_page->profile()->scripts();
    const QWebEngineScript probe = pageProbeScript();
    if (scripts.find(probe.name()).isEmpty())
        scripts.insert(probe);
    m_startTimeout.setSingleShot(true);
    m_startTimeout.setInterval(startTimeoutMs);
    connect(&m_startTimeout, &QTimer::timeout, this, [this] { startSettling(true); });
    m_tick.setInterval(probeMs);
    connect(&m_tick, &QTimer::timeout, this, &WebEngineBrowser::step);
}

void WebEngineBrowser::setMemoryLimit(std::int64_t bytes)
{
    m_memoryLimit = m_unattended ? bytes : 0;
    m_health->setMemoryLimit(m_memoryLimit);
}

// A page whose renderer died is replaced before its next navigation: the
// view's surface of the dead renderer is not trusted to show the next page.
void WebEngineBrowser::attachPage()
{
    WebEnginePage* old = m_page;
    if (m_health) {
        m_health->stop();
        m_health->disconnect(this);
    }
    m_page = new WebEnginePage(m_unattended, m_view, m_capture ? m_capture->profile() : nullptr);
    if (m_capture)
        m_capture->preparePage(*m_page);
    m_health = new RendererHealth(m_page);
    m_health->setMemoryLimit(m_memoryLimit);
    m_pageSpoiled = false;
    m_expectTermination = false;
    m_reloadWhenTerminated = false;
    m_page->setNavigationObserver([this](bool mainFrame) {
        notify(&WebBrowserListener::BeforeNavigate2);
        // The engine tells of no frame's arrival; the top-level location a
        // frame leaves unchanged is reported as its navigation starts.
        if (!mainFrame)
            notify(&WebBrowserListener::NavigateComplete2);
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEngineBrowser::loadingChanged);
    connect(m_page, &QWebEnginePage::loadProgress, this,
        [this](int progress) { notify([progress](auto& l) { l.ProgressChange(progress, 100); }); });
    connect(m_page, &QWebEnginePage::urlChanged, this,
        [this] { notify(&WebBrowserListener::NavigateComplete2); });
    connect(m_health, &RendererHealth::killed, this, &WebEngineBrowser::rendererKilled);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
            rendererTerminated(status, exitCode);
        });
    m_view->setPage(m_page);
    if (old) {
        old->disconnect(this);
        old->setNavigationObserver(nullptr);
        old->deleteLater();
    }
}

WebEngineBrowser::~WebEngineBrowser() = default;

void WebEngineBrowser::Navigate(const std::string& url)
{
    const QString text = toQt(url);
    const QUrl target = QUrl::fromUserInput(text);
    if (!target.isValid() || text.trimmed().isEmpty())
        throw Error("Cannot navigate to \"" + url + "\": it is not an address");
    const bool script = target.scheme() == QLatin1String("javascript");
    if (script && !m_unattended) {
        // The page shown runs it, as a browser's address bar does; no load follows.
        m_page->load(target);
        return;
    }
    if (m_pageSpoiled)
        attachPage();
    beginNavigation();
    m_target = target;
    m_retried = false;
    if (script) {
        // Script addresses load no page; running one would change the page
        // shown and leave a capture of the previous row's page.
        QTimer::singleShot(0, this, [this, navigation = m_navigation] {
            if (navigation == m_navigation)
                fail("a script address loads no page");
        });
        return;
    }
    m_page->load(target);
}

void WebEngineBrowser::Refresh()
{
    if (m_page->url().isEmpty())
        throw Error("There is no page to refresh");
    beginNavigation();
    m_target = m_page->url();
    m_page->triggerAction(QWebEnginePage::Reload);
}

void WebEngineBrowser::Stop()
{
    if (m_state == State::loading)
        m_stoppedNavigation = m_navigation;
    m_page->triggerAction(QWebEnginePage::Stop);
    if (m_state == State::settling)
        complete();
}

void WebEngineBrowser::GoBack()
{
    m_page->triggerAction(QWebEnginePage::Back);
}

void WebEngineBrowser::GoForward()
{
    m_page->triggerAction(QWebEnginePage::Forward);
}

WebDocument* WebEngineBrowser::Document()
{
    return m_hasDocument ? m_document.get() : nullptr;
}

int WebEngineBrowser::ReadyState() const
{
    switch (m_state) {
    case State::uninitialized:
        return 0;
    case State::loading:
        return 1;
    case State::settling:
        return 3;
    case State::complete:
        break;
    }
    return readyStateComplete;
}

std::string WebEngineBrowser::LocationURL() const
{
    // As the engine sends it: percent-encoded, never decoded to spaces or raw UTF-8.
    return fromQt(m_page->url().toString(QUrl::FullyEncoded));
}

bool WebEngineBrowser::Busy() const
{
    return m_state == State::loading;
}

std::string WebEngineBrowser::title() const
{
    return fromQt(m_page->title());
}

void WebEngineBrowser::beginNavigation()
{
    ++m_navigation;
    m_killedNavigation.reset();
    m_loadStarted = false;
    m_state = State::loading;
    m_failure.clear();
    m_httpStatus = 0;
    m_documentAnswered = false;
    m_probeAdded = false;
    m_rule.cancel();
    m_tick.stop();
    if (m_unattended)
        m_health->start();
    m_startTimeout.start();
}

void WebEngineBrowser::loadingChanged(const QWebEngineLoadingInfo& info)
{
    // The end of a load cut short by a new navigation or by a renderer killed
    // here can come after the new navigation began: it is not the new one's.
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus
        && (!m_loadStarted || (m_killedNavigation && *m_killedNavigation == m_navigation)))
        return;
    m_startTimeout.stop();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        // Also a redirect by script or meta refresh while the page settled:
        // the navigation goes on to the final page.
        if (m_state != State::loading)
            beginNavigation();
        m_loadStarted = true;
        m_startTimeout.stop();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_httpStatus = httpStatusOf(info);
        startSettling(false);
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        loadStopped();
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_httpStatus = httpStatusOf(info);
        m_failure = loadFailureText(info);
        notify(&WebBrowserListener::NavigateError);
        startSettling(true);
        break;
    }
    notifyLoadEnded();
}

void WebEngineBrowser::loadStopped()
{
    if (m_stoppedNavigation && *m_stoppedNavigation != m_navigation) {
        // The stopped load of an earlier navigation ends after Navigate began the next.
        m_stoppedNavigation.reset();
        return;
    }
    if (m_stoppedNavigation) {
        m_stoppedNavigation.reset();
        startSettling(true);
        notifyLoadEnded();
        return;
    }
    // A stop nobody here asked for: the page's own window.stop() after it
    // drew, or the engine refusing the address. Only the page can tell.
    m_page->runJavaScript(pageProbeCall(false), QWebEngineScript::MainWorld,
        [this, navigation = m_navigation](const QVariant& answer) {
            pageStoppedItself(navigation, pageStateOf(answer).stoppedItself);
        });
}

void WebEngineBrowser::pageStoppedItself(std::uint64_t navigation, bool itself)
{
    if (navigation != m_navigation || m_state != State::loading)
        return;
    if (itself) {
        startSettling(false);
    } else {
        m_failure = "the engine refused the address";
        notify(&WebBrowserListener::NavigateError);
        startSettling(true);
    }
    notifyLoadEnded();
}

void WebEngineBrowser::notifyLoadEnded()
{
    // Progress -1 marks the end of a load, which brings a gauge back to empty.
    notify([](auto& l) { l.ProgressChange(-1, 100); });
    notify(&WebBrowserListener::DownloadComplete);
    notify(&WebBrowserListener::DocumentComplete);
}

void WebEngineBrowser::rendererKilled(const std::string& reason)
{
    m_expectTermination = true;
    m_pageSpoiled = true;
    // A renderer stuck in the previous page's script holds up this navigation
    // before it has a document: once that renderer is gone, load again.
    if (m_state == State::loading && !m_documentAnswered && !m_retried && !m_target.isEmpty()
        && reason == RendererHealth::unansweredReason) {
        m_retried = true;
        m_reloadWhenTerminated = true;
        m_loadStarted = false;
        return;
    }
    m_killedNavigation = m_navigation;
    fail(reason);
}

void WebEngineBrowser::rendererTerminated(int status, int exitCode)
{
    emit rendererEnded();
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    if (m_expectTermination) {
        m_expectTermination = false;
        if (std::exchange(m_reloadWhenTerminated, false)) {
            m_health->start();
            m_page->load(m_target);
        }
        return;
    }
    m_pageSpoiled = true;
    if (m_state == State::uninitialized)
        return;
    fail(status == QWebEnginePage::KilledTerminationStatus
            ? "the page's renderer was killed"
            : "the page's renderer crashed (exit code " + std::to_string(exitCode) + ")");
}

void WebEngineBrowser::startSettling(bool frameOnly)
{
    m_startTimeout.stop();
    m_stoppedNavigation.reset();
    m_hasDocument = true;
    m_state = State::settling;
    if (frameOnly)
        m_rule.beginFrameOnly(now());
    else
        m_rule.begin(now());
    m_tick.start();
    step();
}

void WebEngineBrowser::step()
{
    if (m_state != State::settling)
        return;
    switch (m_rule.next(now())) {
    case ReadyRule::Action::none:
        return;
    case ReadyRule::Action::probe:
        sendProbe(false);
        return;
    case ReadyRule::Action::setFence:
        sendProbe(true);
        return;
    case ReadyRule::Action::ready:
        complete();
        return;
    case ReadyRule::Action::unresponsive:
        if (!m_health->kill(RendererHealth::unansweredReason))
            fail(RendererHealth::unansweredReason);
        return;
    }
}

void WebEngineBrowser::sendProbe(bool setFence)
{
    m_rule.sent(now());
    m_page->runJavaScript(pageProbeCall(setFence), QWebEngineScript::MainWorld,
        [this, navigation = m_navigation](
            const QVariant& answer) { probeAnswered(navigation, pageStateOf(answer)); });
}

void WebEngineBrowser::probeAnswered(std::uint64_t navigation, const PageState& state)
{
    if (navigation != m_navigation || m_state != State::settling)
        return;
    m_documentAnswered = m_documentAnswered || state.probed;
    if (!state.probed && !m_probeAdded) {
        // The engine can miss putting the probe into a document: put it in
        // now, late, and let the page settle from here.
        m_probeAdded = true;
        m_page->runJavaScript(pageProbeScript().sourceCode(), QWebEngineScript::MainWorld);
        m_rule.answered(now(), -1, false);
        return;
    }
    // A document that takes no probe has nothing to wait for.
    const bool movedOn = state.probed
        ? m_rule.answered(now(), state.idleFor, state.fenced)
        : m_rule.answered(now(), std::numeric_limits<std::int64_t>::max(), true);
    if (movedOn)
        step();
}

void WebEngineBrowser::complete()
{
    m_tick.stop();
    m_rule.cancel();
    // A page that grew past its limit while it settled ends with the renderer's death.
    if (!m_health->memoryWithinLimit())
        return;
    m_health->stop();
    m_state = State::complete;
    emit completed();
}

void WebEngineBrowser::fail(const std::string& reason)
{
    m_tick.stop();
    m_rule.cancel();
    m_startTimeout.stop();
    m_health->stop();
    m_failure = reason;
    m_hasDocument = true;
    m_state = State::complete;
    notify(&WebBrowserListener::NavigateError);
    emit completed();
}

void WebEngineBrowser::notify(const std::function<void(WebBrowserListener&)>& event)
{
    if (auto* target = listener())
        guarded([&] { event(*target); });
}

} // namespace lumivane
