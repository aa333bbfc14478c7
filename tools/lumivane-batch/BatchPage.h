#pragma once

#include "tools/lumivane-batch/BatchScheduler.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumivane {
class CaptureProfile;
class SnapshotHost;
} // namespace lumivane

namespace lumivane::batch {

struct BatchSettings;

/// One browser of the run: loads a row, waits until the browser says the page
/// is ready (plus the user's delay), captures it and writes the files, all
/// within the row's time limit. After every row the page's renderer must be
/// within its memory limit and have answered: the page's readiness within
/// the last `answeredWithinMs` counts as its answer, otherwise it must answer
/// a round-trip. A page that does not, or that ran over its time, is replaced
/// by a fresh browser before its next row, so nothing of a hostile page
/// reaches a later row.
class BatchPage : public QObject {
    Q_OBJECT
public:
    using EndHandler = std::function<void(PageOutcome)>;

    /// How often a page is asked whether the --wait-for selector matches.
    static constexpr int selectorPollMs = 100;
    /// What a page gets to draw what came with the selector before its capture.
    static constexpr int afterSelectorMs = 200;
    /// How recent readiness must be to stand for the renderer's answer.
    static constexpr int answeredWithinMs = 1000;
    /// How often a resized page is asked whether its viewport has the new size.
    static constexpr int viewportPollMs = 20;
    /// How often a full-page capture follows a document that grows once it is
    /// shown taller (content sized by the viewport, lazy content).
    static constexpr int maxFullPageResizes = 3;

    struct Limits {
        int timeoutMs = 30000;
        int delayMs = 0;
        std::int64_t memoryBytes = 0; ///< renderer resident memory; 0 for none
    };

    /// `capture` is the profile of the run's pages and outlives them.
    BatchPage(
        const BatchSettings& settings, Limits limits, CaptureProfile& capture, EndHandler ended);
    ~BatchPage() override;

    void load(const PlannedRow& row);
    /// Stops a page still loading; it ends "Pending".
    void abandon();
    bool loading() const { return m_loading; }

private:
    void makeBrowser();
    void replaceBrowser();
    void pageCompleted();
    void rendererEnded();
    /// Stops the page and ends its row "Pending".
    void stopInterrupted();
    /// Captures after the --wait-for selector matched and the delay passed.
    void awaitCapture();
    /// Captures once the row's --wait-for selector matches (at once without one).
    void waitForSelector();
    void selectorAnswered(std::uint64_t rowCount, bool found);
    void capture();
    /// Asks the page for its document's height and shows it whole, or
    /// captures once the view already does.
    void measurePage();
    /// Settles the page again once its viewport has the view's new height.
    void awaitViewport();
    void setViewHeight(int height);
    void timedOut();
    /// Ends the row "Error" with the reason, or "Pending" once the run is interrupted.
    void fail(const std::string& reason, bool replace);
    void end(const std::string& status, const std::string& error, bool replace);
    bool answeredLately() const;
    PageFacts pageFacts() const;

    const BatchSettings& m_settings;
    Limits m_limits;
    CaptureProfile& m_capture;
    EndHandler m_ended;
    std::unique_ptr<SnapshotHost> m_host;
    QTimer m_timeout;
    QTimer m_delay;
    QTimer m_selectorPoll;
    bool m_waitingForSelector = false;
    int m_viewHeight = 0; ///< CSS pixels
    int m_resizes = 0;
    bool m_pageSized = false; ///< the view shows the whole document, as far as it may
    bool m_resettling = false; ///< the page settles again after a resize
    QElapsedTimer m_clock;
    PlannedRow m_row;
    bool m_loading = false;
    bool m_ending = false;
    std::uint64_t m_rowCount = 0;
    int m_timeLimitMs = 0;
    bool m_timedOut = false;
    std::optional<long long> m_captureMillis;
    std::string m_warning;
    std::optional<long long> m_readyMillis; ///< the renderer said the page was ready
    std::optional<long long> m_writeMillis;
    std::optional<ThumbnailPrint> m_thumbnail;
};

} // namespace lumivane::batch
