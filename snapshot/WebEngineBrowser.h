#pragma once

#include "snapshot/ReadyRule.h"
#include "snapshot/RendererHealth.h"
#include "snapshot/WebBrowser.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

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
    /// How often a settling page is asked for its state.
    static constexpr int probeMs = 20;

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

    void Navigate(const std::string& url) override;
    void Refresh() override;
    void Stop() override;
    void GoBack() override;
    void GoForward() override;

    WebDocument* Document() override;
    int ReadyState() const override;
    std::string LocationURL() const override;
    bool Busy() const override;
    std::string failureReason() const override { return m_failure; }
    int httpStatus() const override { return m_httpStatus; }
    std::string title() const override;

signals:
    /// ReadyState has become 4.
    void completed();
    /// The page's render process ended, whatever the reason, a normal exit included.
    void rendererEnded();

private:
    enum class State { uninitialized, loading, settling, complete };

    void attachPage();
    void beginNavigation();
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void loadStopped();
    void pageStoppedItself(std::uint64_t navigation, bool itself);
    void rendererKilled(const std::string& reason);
    void rendererTerminated(int status, int exitCode);
    void startSettling(bool frameOnly);
    void step();
    void sendProbe(bool setFence);
    void probeAnswered(std::uint64_t navigation, const PageState& state);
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
    // The renderer died: the next navigation gets a fresh page.
    bool m_pageSpoiled = false;
    std::unique_ptr<WebDocument> m_document;
    ReadyRule m_rule;
    QElapsedTimer m_clock;
    QTimer m_tick;
    QTimer m_startTimeout;
    State m_state = State::uninitialized;
    bool m_hasDocument = false;
    std::string m_failure;
    int m_httpStatus = 0;
    QUrl m_target;
    // The page's own probe answered during this navigation: its document exists.
    bool m_documentAnswered = false;
    bool m_probeAdded = false;
    bool m_retried = false;
    // The engine has reported this navigation's load as started.
    bool m_loadStarted = false;
    // A renderer this browser killed: its termination, and the end of the
    // load it cut short, are already accounted for.
    bool m_expectTermination = false;
    bool m_reloadWhenTerminated = false;
    std::optional<std::uint64_t> m_killedNavigation;
    // The navigation a Stop was asked for while it loaded: its end is no error,
    // and once a later navigation has begun, that end is not the later one's.
    std::optional<std::uint64_t> m_stoppedNavigation;
    std::uint64_t m_navigation = 0;
};

} // namespace lumivane
