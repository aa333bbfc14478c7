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

#include <QDateTime>
#include <QImage>
#include <QRandomGenerator>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace lumivane {

namespace {

// The engine's network error numbers for a load cut short and for addresses
// it will not show.
constexpr int abortedError = -3;
constexpr int disallowedSchemeError = -301;
constexpr int unknownSchemeError = -302;

// How long after a load that brought no document a download may still be named.
constexpr int downloadWaitMs = 1000;

// Every push tag starts with this; a page's own message never does by chance.
constexpr QLatin1StringView pushTagPrefix("lumivane-ready:");

} // namespace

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
    m_startTimeout.setSingleShot(true);
    m_startTimeout.setInterval(startTimeoutMs);
    connect(&m_startTimeout, &QTimer::timeout, this, &WebEngineBrowser::startTimedOut);
    m_tick.setInterval(tickMs);
    connect(&m_tick, &QTimer::timeout, this, &WebEngineBrowser::step);
}

void WebEngineBrowser::setMemoryLimit(std::int64_t bytes)
{
    m_memoryLimit = m_unattended ? bytes : 0;
    m_health->setMemoryLimit(m_memoryLimit);
}

void WebEngineBrowser::setZoomFactor(double factor)
{
    m_zoomFactor = factor;
    m_page->setZoomFactor(factor);
}

WebEngineBrowser::~WebEngineBrowser()
{
    // A profile must outlive its pages.
    QWebEngineProfile* profile = m_page->profile();
    delete m_page;
    if (profile != QWebEngineProfile::defaultProfile())
        delete profile;
}

// A page whose renderer died is replaced before its next navigation: the
// view's surface of the dead renderer is not trusted to show the next page.
// An unattended page has a profile of its own, kept in memory only, so pages
// of other browsers share nothing with it; its cookies go at the end of each
// navigation, and a document that kept data in storage leaves a page and
// profile that the next navigation replaces (a new page costs about half a
// second, so only then).
void WebEngineBrowser::attachPage()
{
    WebEnginePage* old = m_page;
    if (m_health) {
        m_health->stop();
        m_health->disconnect(this);
    }
    QWebEngineProfile* profile
        = m_unattended ? new QWebEngineProfile(m_view) : QWebEngineProfile::defaultProfile();
    // Scripts of the profile reach every document reliably; a page's own
    // scripts can miss the first documents of a renderer it shares.
    QWebEngineScriptCollection& scripts = *profile->scripts();
    const QWebEngineScript probe = pageProbeScript();
    if (scripts.find(probe.name()).isEmpty())
        scripts.insert(probe);
    if (m_capture && profile != QWebEngineProfile::defaultProfile())
        m_capture->prepareProfile(*profile);
    m_page = new WebEnginePage(profile, m_unattended, m_view);
    m_page->setZoomFactor(m_zoomFactor);
    if (m_capture)
        m_capture->preparePage(*m_page,
            [this](const QUrl& url) { m_nav.frameHosts.insert(url.host(QUrl::FullyEncoded)); });
    m_cookiesSet = false;
    if (m_unattended)
        connect(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded, m_page,
            [this] { m_cookiesSet = true; });
    m_health = new RendererHealth(m_page);
    m_health->setMemoryLimit(m_memoryLimit);
    m_pageSpoiled = false;
    m_expectTermination = false;
    m_reloadWhenTerminated = false;
    m_page->setConsoleObserver([this](const QString& message) { return consoleMessage(message); });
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
    connect(m_page->profile(), &QWebEngineProfile::downloadRequested, m_page,
        [this, page = m_page](QWebEngineDownloadRequest* download) {
            if (download->page() == page)
                downloadRequested(download);
        });
    m_view->setPage(m_page);
    if (old) {
        old->disconnect(this);
        old->setNavigationObserver(nullptr);
        old->setConsoleObserver(nullptr);
        QWebEngineProfile* oldProfile = old->profile();
        if (oldProfile != QWebEngineProfile::defaultProfile())
            connect(old, &QObject::destroyed, oldProfile, &QObject::deleteLater);
        old->deleteLater();
    }
}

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
    if (m_pageSpoiled || (m_unattended && m_nav.storedData))
        attachPage();
    beginNavigation(target);
    if (script) {
        // Script addresses load no page; running one would change the page
        // shown and leave a capture of the previous row's page.
        QTimer::singleShot(0, this, [this, navigation = m_nav.id] {
            if (navigation == m_nav.id)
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
    beginNavigation(m_page->url());
    m_page->triggerAction(QWebEnginePage::Reload);
}

void WebEngineBrowser::Stop()
{
    if (m_state == State::loading)
        m_stoppedNavigation = m_nav.id;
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

std::string WebEngineBrowser::finalUrl() const
{
    return fromQt(m_nav.url.toString(QUrl::FullyEncoded));
}

void WebEngineBrowser::beginNavigation(const QUrl& target)
{
    // Documents are told apart by when their navigation began: a document
    // any earlier navigation has seen is never this one's. The engine's clock
    // runs up to a tenth of a second behind ours (measured), so the wall
    // clock only rules out documents well older than this navigation.
    constexpr double clockSlackMs = 1000;
    m_nav = Navigation {};
    m_nav.id = ++m_navigations;
    m_nav.target = target;
    m_nav.url = target;
    m_nav.began = now();
    m_nav.pushTag = pushTagPrefix + QString::number(QRandomGenerator::system()->generate64(), 16)
        + QLatin1Char(':');
    m_nav.minOrigin = std::max(m_lastOrigin + 0.001,
        static_cast<double>(QDateTime::currentMSecsSinceEpoch()) - clockSlackMs);
    m_state = State::loading;
    m_rule.cancel();
    m_tick.stop();
    if (m_unattended)
        m_health->start();
    m_startTimeout.start();
}

void WebEngineBrowser::loadingChanged(const QWebEngineLoadingInfo& info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_startTimeout.stop();
        if (m_state != State::loading) {
            // A navigation the page starts once its document is here may
            // never arrive (a mail link, a download): that document stays.
            // Before, it is a redirect by script on the way to the page.
            if ((m_nav.documentArrived || m_nav.loadFinishedMs) && m_nav.failure.empty()) {
                m_nav.pageStarted = true;
                m_nav.decided = false;
                m_state = State::loading;
                m_rule.cancel();
                m_tick.stop();
            } else {
                beginNavigation(info.url());
            }
        }
        m_nav.loadStarted = true;
        m_nav.url = info.url();
        return;
    }
    // A load that outlived the renderer killed here ends without a new start,
    // whether or not the load given again replaced it: either brings this
    // navigation's page. A load cut short never ends in success.
    if (m_nav.retried && info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
        m_nav.loadStarted = true;
    // The end of a load cut short by a new navigation or by a renderer killed
    // here can come after the new navigation began: it is not the new one's.
    if (!m_nav.loadStarted || m_nav.decided || m_state != State::loading)
        return;
    m_startTimeout.stop();
    if (m_nav.pageStarted) {
        pageNavigationEnded(info);
        return;
    }
    m_nav.url = info.url();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_nav.httpStatus = httpStatusOf(info);
        m_nav.loadFinishedMs = now() - m_nav.began;
        startSettling(false);
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        loadStopped();
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_nav.httpStatus = httpStatusOf(info);
        // An address the engine will not show leaves no error page behind.
        m_nav.failure
            = info.errorCode() == unknownSchemeError || info.errorCode() == disallowedSchemeError
            ? notShownReason()
            : loadFailureText(info);
        notify(&WebBrowserListener::NavigateError);
        startSettling(true);
        break;
    }
    notifyLoadEnded();
}

// The page's own navigation ended. One that brought a document goes on as
// this navigation; one that brought none leaves the page's document shown.
void WebEngineBrowser::pageNavigationEnded(const QWebEngineLoadingInfo& info)
{
    const bool noDocument = info.status() == QWebEngineLoadingInfo::LoadStoppedStatus
        || (info.status() == QWebEngineLoadingInfo::LoadFailedStatus
            && info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain
            && (info.errorCode() == abortedError || info.errorCode() == unknownSchemeError
                || info.errorCode() == disallowedSchemeError));
    if (noDocument) {
        startSettling(false);
        return;
    }
    m_nav.pageStarted = false;
    m_nav.documentArrived = false;
    m_nav.minOrigin = std::max(m_nav.minOrigin, m_nav.origin + 0.001);
    m_nav.url = info.url();
    m_nav.title.clear();
    m_nav.httpStatus = httpStatusOf(info);
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        m_nav.loadFinishedMs = now() - m_nav.began;
        startSettling(false);
    } else {
        m_nav.failure = loadFailureText(info);
        notify(&WebBrowserListener::NavigateError);
        startSettling(true);
    }
    notifyLoadEnded();
}

void WebEngineBrowser::loadStopped()
{
    if (m_stoppedNavigation && *m_stoppedNavigation != m_nav.id) {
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
    // drew, or an address that brought no document. Only a document of this
    // navigation can say it stopped itself.
    m_page->runJavaScript(pageProbeCall(false, m_rule.limits().idleMs), QWebEngineScript::MainWorld,
        [this, navigation = m_nav.id, stoppedAt = now()](const QVariant& answer) {
            stoppedLoadAnswered(navigation, stoppedAt, pageStateOf(answer));
        });
}

void WebEngineBrowser::stoppedLoadAnswered(
    std::uint64_t navigation, std::int64_t stoppedAt, const PageState& state)
{
    if (navigation != m_nav.id || m_state != State::loading || m_nav.decided)
        return;
    if (state.probed && fromThisNavigation(state) && state.stoppedItself) {
        m_nav.loadFinishedMs = stoppedAt - m_nav.began;
        startSettling(false);
        notifyLoadEnded();
        return;
    }
    // The engine names a download only after the load it ended: give it a moment.
    QTimer::singleShot(downloadWaitMs, this, [this, navigation] {
        if (navigation == m_nav.id && m_state == State::loading && !m_nav.decided)
            fail(notShownReason());
    });
}

void WebEngineBrowser::downloadRequested(QWebEngineDownloadRequest* download)
{
    if (!m_unattended)
        return;
    download->cancel();
    // A download link the page follows leaves its document shown.
    if (m_state != State::loading || m_nav.pageStarted || m_nav.decided)
        return;
    m_nav.download = fromQt(download->mimeType());
    fail(notShownReason());
}

// The engine began no load: a jump inside the document shown is done, any
// other address brought nothing to show.
void WebEngineBrowser::startTimedOut()
{
    if (m_nav.target.adjusted(QUrl::RemoveFragment) == m_page->url().adjusted(QUrl::RemoveFragment)
        && m_nav.target.hasFragment()) {
        m_nav.documentArrived = true;
        startSettling(true);
        return;
    }
    fail(notShownReason());
}

std::string WebEngineBrowser::notShownReason() const
{
    if (m_nav.download) {
        if (*m_nav.download == "application/pdf")
            return "the address is a PDF document, which this engine does not show";
        if (m_nav.download->empty())
            return "the address is a download";
        return "the address is a download (" + *m_nav.download + ")";
    }
    const QString scheme = m_nav.target.scheme();
    static const QStringList shown {QStringLiteral("http"), QStringLiteral("https"),
        QStringLiteral("file"), QStringLiteral("data"), QStringLiteral("about")};
    if (!shown.contains(scheme))
        return "the scheme " + fromQt(scheme) + ": is not shown";
    return "the load ended before the page arrived";
}

// Every answer about the page is taken only from this navigation's document;
// an earlier one stays in the page until a new document replaces it.
bool WebEngineBrowser::fromThisNavigation(const PageState& state)
{
    if (state.timeOrigin < m_nav.minOrigin)
        return false;
    m_nav.documentArrived = true;
    m_nav.origin = state.timeOrigin;
    m_lastOrigin = std::max(m_lastOrigin, state.timeOrigin);
    m_nav.url = state.url;
    m_nav.title = state.title;
    m_nav.waitedFor = state.reason;
    m_nav.storedData = m_nav.storedData || state.storedData;
    return true;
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
    // Before this navigation's document arrived, the renderer that was stuck or
    // grew is the previous page's: once it is gone, load again, and only a
    // second such end is this row's.
    if (m_state == State::loading && !m_nav.documentArrived && !m_nav.retried
        && !m_nav.target.isEmpty()) {
        m_nav.retried = true;
        m_nav.loadStarted = false;
        m_reloadWhenTerminated = true;
        return;
    }
    fail(reason);
}

void WebEngineBrowser::rendererTerminated(int status, int exitCode)
{
    emit rendererEnded();
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    if (m_expectTermination) {
        m_expectTermination = false;
        if (std::exchange(m_reloadWhenTerminated, false) && !m_nav.loadStarted) {
            m_health->start();
            m_page->load(m_nav.target);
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
    if (frameOnly) {
        m_rule.beginFrameOnly(now());
    } else {
        // The lists' rules for the hosts of the page and its frames come
        // before the first probe, so settling sees what they hide.
        const QString hiding
            = m_capture ? m_capture->scopedHidingCall(m_page->url(), m_nav.frameHosts) : QString();
        if (!hiding.isEmpty())
            m_page->runJavaScript(hiding, QWebEngineScript::ApplicationWorld);
        m_rule.begin(now());
    }
    m_tick.start();
    step();
}

bool WebEngineBrowser::settleAgain()
{
    if (m_state != State::complete || !m_nav.failure.empty() || !m_nav.documentArrived)
        return false;
    m_nav.decided = false;
    m_health->start();
    startSettling(false);
    return true;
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
        // The cap passed and no document of this navigation ever answered:
        // the page still shows an earlier one.
        if (!m_nav.documentArrived) {
            fail(notShownReason());
            return;
        }
        m_nav.settledBy = m_rule.cappedSettle() ? "cap" : m_nav.waitedFor;
        sendProbe(true);
        return;
    case ReadyRule::Action::checkFrame:
        m_rule.markerSeen(now(), viewShowsMarker());
        step();
        return;
    case ReadyRule::Action::unmark:
        m_rule.sent(now());
        m_page->runJavaScript(pageUnmarkCall(), QWebEngineScript::MainWorld,
            [this, navigation = m_nav.id](const QVariant&) {
                if (navigation != m_nav.id || m_state != State::settling)
                    return;
                m_rule.unmarked(now());
                step();
            });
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
    m_page->runJavaScript(
        pageProbeCall(setFence, m_rule.limits().idleMs, fenceMarkerFor(m_nav.id), m_nav.pushTag),
        QWebEngineScript::MainWorld, [this, navigation = m_nav.id](const QVariant& answer) {
            probeAnswered(navigation, pageStateOf(answer));
        });
}

// The centre of each of the marker's squares in the view's frame.
bool WebEngineBrowser::viewShowsMarker() const
{
    // Only the corner: a full-page view can be many screens tall. A CSS
    // pixel is the page's zoom in logical pixels.
    const int side = static_cast<int>(std::ceil(4 * m_zoomFactor)) + 1;
    const QPixmap frame = PaintWatcher::grab(m_view, QRect(0, 0, side, side));
    const QImage image = frame.toImage();
    const double ratio = frame.devicePixelRatio() * m_zoomFactor;
    const auto shown = [&](double cssX) {
        const QPoint at(qRound(cssX * ratio), qRound(ratio));
        return image.valid(at) ? image.pixel(at) & 0xFFFFFFu : 0u;
    };
    const FenceMarker marker = fenceMarkerFor(m_nav.id);
    return sameMarkerColour(shown(1), marker.first) && sameMarkerColour(shown(3), marker.second);
}

void WebEngineBrowser::probeAnswered(std::uint64_t navigation, const PageState& state)
{
    if (navigation != m_nav.id || m_state != State::settling)
        return;
    if (!state.probed && !m_nav.probeAdded) {
        // The engine can miss putting the probe into a document: put it in
        // now, late, and let the page settle from here.
        m_nav.probeAdded = true;
        m_page->runJavaScript(pageProbeScript().sourceCode(), QWebEngineScript::MainWorld);
        m_rule.answered(now(), -1, false);
        return;
    }
    if (!state.probed) {
        // A document that takes no probe has nothing to wait for.
        m_nav.documentArrived = true;
        if (m_rule.answered(now(), std::numeric_limits<std::int64_t>::max(), true))
            step();
        return;
    }
    // An earlier document answers until this navigation's arrives: wait.
    const bool ours = fromThisNavigation(state);
    if (ours)
        m_rule.pagePushes();
    if (m_rule.answered(now(), ours ? state.idleFor : -1, ours && state.fenced))
        step();
}

// The page's own word that it settled or that its fence ran; a message of an
// earlier navigation's document goes nowhere.
bool WebEngineBrowser::consoleMessage(const QString& message)
{
    if (!message.startsWith(pushTagPrefix))
        return false;
    const std::optional<PageState> state = pushedPageState(message, m_nav.pushTag);
    if (state && m_state == State::settling && fromThisNavigation(*state)
        && m_rule.pushed(now(), state->idleFor, state->fenced))
        step();
    return true;
}

void WebEngineBrowser::forgetCookies()
{
    if (!std::exchange(m_cookiesSet, false))
        return;
    m_page->profile()->cookieStore()->deleteAllCookies();
    // The capture's own cookies are every row's.
    if (m_capture)
        m_capture->setCookies(*m_page->profile());
}

void WebEngineBrowser::complete()
{
    m_tick.stop();
    m_nav.proven = m_rule.proven();
    m_rule.cancel();
    // A page that grew past its limit while it settled ends with the renderer's death.
    if (!m_health->memoryWithinLimit())
        return;
    m_health->stop();
    if (m_nav.settledBy.empty())
        m_nav.settledBy = "idle";
    m_nav.decided = true;
    m_state = State::complete;
    forgetCookies();
    emit completed();
}

void WebEngineBrowser::fail(const std::string& reason)
{
    m_tick.stop();
    m_rule.cancel();
    m_startTimeout.stop();
    m_health->stop();
    m_nav.failure = reason;
    m_nav.settledBy.clear();
    m_nav.decided = true;
    m_hasDocument = true;
    m_state = State::complete;
    forgetCookies();
    notify(&WebBrowserListener::NavigateError);
    emit completed();
}

void WebEngineBrowser::notify(const std::function<void(WebBrowserListener&)>& event)
{
    if (auto* target = listener())
        guarded([&] { event(*target); });
}

} // namespace lumivane
