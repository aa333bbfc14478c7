#pragma once

#include "snapshot/ReadyRule.h"
#include "snapshot/RendererHealth.h"
#include "snapshot/WebBrowser.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace lumivane {

class CaptureProfile;
class WebEnginePage;
struct PageState;

/// The browser control on a Qt WebEngine view. ReadyState reaches 4 only once
/// the page has settled and a frame drawn after that has reached the view
/// (see ReadyRule), so a capture shows this navigation's settled page and
/// never a blank or the previous page. A renderer that stops answering or
/// passes its memory limit is killed and its navigation fails with the
/// reason. Events go to the listener through the exception guard: no
/// exception may unwind through the engine.
class WebEngineBrowser : public QObject, public WebBrowser {
    Q_OBJECT
public:
    /// A navigation that the engine has not begun within this time is taken
    /// as done (a jump inside the same document starts no load).
    static constexpr int startTimeoutMs = 5000;
    /// How often the ready rule looks at the clock while a page settles; the
    /// page itself says when it is quiet and when its fence ran.
    static constexpr int tickMs = 20;

    /// Lives as long as `view`. Unattended: script dialogs, pop-ups, file
    /// choosers and permission prompts are answered without showing anything,
    /// and scroll bars are hidden.
    /// `capture`, when given, outlives the browser: its profile and page
    /// set-up are the pages'.
    WebEngineBrowser(QWebEngineView* view, bool unattended, CaptureProfile* capture = nullptr);
    ~WebEngineBrowser() override;

    QWebEngineView* view() const { return m_view; }
    /// The current page's renderer watch (see setMemoryLimit).
    RendererHealth& health() const { return *m_health; }
    /// Resident memory a renderer may hold while it loads and settles a page
    /// of an unattended browser; 0 for no limit.
    void setMemoryLimit(std::int64_t bytes);
    /// The page's zoom, kept by the pages that later replace it.
    void setZoomFactor(double factor);

    /// A complete page whose view changed size settles again by the same
    /// rule (content sized by the viewport, lazy images now in view);
    /// `completed` follows. False, and nothing follows, unless the page is
    /// complete and loaded.
    bool settleAgain();

    void Navigate(const std::string& url) override;
    void Refresh() override;
    void Stop() override;
    void GoBack() override;
    void GoForward() override;

    WebDocument* Document() override;
    int ReadyState() const override;
    std::string LocationURL() const override;
    bool Busy() const override;
    std::string failureReason() const override { return m_nav.failure; }
    int httpStatus() const override { return m_nav.httpStatus; }
    /// The title of this navigation's document; empty when it has none or
    /// before it arrived.
    std::string title() const override { return m_nav.title; }
    /// Where this navigation ended up: its document's address once it
    /// arrived, else the address its load reported; empty before that.
    std::string finalUrl() const;
    /// What readiness waited for last before the page was ready: "idle" (the
    /// load and its requests, images and frames in view), "backgrounds"
    /// (background images in view), "fonts", "animation" (CSS animations and
    /// transitions), "frames" (animation frames), "timers", or "cap" when the
    /// settle cap ended the wait; empty while not ready or when the navigation failed.
    std::string settledBy() const { return m_nav.settledBy; }
    /// Milliseconds from Navigate to the end of the main load; none before
    /// that or when the load failed.
    std::optional<std::int64_t> loadFinishedMillis() const { return m_nav.loadFinishedMs; }
    /// The view was seen to show this navigation's fence marker before the
    /// page was ready (the marker itself gone again), so the capture is of
    /// this navigation's document; false where the marker could not show (a
    /// dialog in the top layer, a filter on the page) and the document's own
    /// answers stood in.
    bool frameProven() const { return m_nav.proven; }

signals:
    /// ReadyState has become 4.
    void completed();
    /// The page's render process ended, whatever the reason, a normal exit included.
    void rendererEnded();

private:
    enum class State { uninitialized, loading, settling, complete };

    // Everything one navigation learns, replaced whole by the next Navigate
    // or Refresh (or a navigation the page starts before its document arrived).
    struct Navigation {
        std::uint64_t id = 0;
        QUrl target;
        std::int64_t began = 0;
        // A document that began before this is an earlier navigation's.
        double minOrigin = 0;
        // This navigation's document answered the probe.
        bool documentArrived = false;
        double origin = 0;
        // The engine has reported this navigation's load as started.
        bool loadStarted = false;
        // The page itself started a navigation after this one's document arrived.
        bool pageStarted = false;
        // Its outcome is decided: a load end that comes later is not its own.
        bool decided = false;
        bool probeAdded = false;
        // Starts the console messages in which this navigation's document
        // says its state by itself.
        QString pushTag;
        bool retried = false;
        std::string failure;
        int httpStatus = 0;
        QUrl url;
        std::string title;
        // The MIME type of the download the address turned out to be.
        std::optional<std::string> download;
        std::optional<std::int64_t> loadFinishedMs;
        // Its document kept data in the page's storage.
        bool storedData = false;
        // The hosts of the frame documents it asked for.
        QSet<QString> frameHosts;
        bool proven = false;
        std::string waitedFor = "idle";
        std::string settledBy;
    };

    void attachPage();
    void beginNavigation(const QUrl& target);
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void pageNavigationEnded(const QWebEngineLoadingInfo& info);
    void loadStopped();
    void stoppedLoadAnswered(
        std::uint64_t navigation, std::int64_t stoppedAt, const PageState& state);
    void downloadRequested(QWebEngineDownloadRequest* download);
    bool consoleMessage(const QString& message);
    void startTimedOut();
    std::string notShownReason() const;
    bool fromThisNavigation(const PageState& state);
    void rendererKilled(const std::string& reason);
    void rendererTerminated(int status, int exitCode);
    void startSettling(bool frameOnly);
    void step();
    void sendProbe(bool setFence);
    void probeAnswered(std::uint64_t navigation, const PageState& state);
    bool viewShowsMarker() const;
    void forgetCookies();
    void complete();
    void fail(const std::string& reason);
    void notifyLoadEnded();
    void notify(const std::function<void(WebBrowserListener&)>& event);
    std::int64_t now() const { return m_clock.elapsed(); }

    QWebEngineView* m_view;
    bool m_unattended;
    CaptureProfile* m_capture;
    WebEnginePage* m_page = nullptr;
    RendererHealth* m_health = nullptr;
    // What each page's renderer may hold: no limit unless unattended.
    std::int64_t m_memoryLimit;
    double m_zoomFactor = 1;
    // The renderer died: the next navigation gets a fresh page.
    bool m_pageSpoiled = false;
    std::unique_ptr<WebDocument> m_document;
    ReadyRule m_rule;
    QElapsedTimer m_clock;
    QTimer m_tick;
    QTimer m_startTimeout;
    State m_state = State::uninitialized;
    bool m_hasDocument = false;
    // The page's profile took a cookie since its cookies were last deleted.
    bool m_cookiesSet = false;
    Navigation m_nav;
    std::uint64_t m_navigations = 0;
    // The latest document any navigation of this page has seen.
    double m_lastOrigin = 0;
    // A renderer this browser killed: its termination, and the end of the
    // load it cut short, are already accounted for.
    bool m_expectTermination = false;
    bool m_reloadWhenTerminated = false;
    // The navigation a Stop was asked for while it loaded: its end is no error,
    // and once a later navigation has begun, that end is not the later one's.
    std::optional<std::uint64_t> m_stoppedNavigation;
};

} // namespace lumivane
