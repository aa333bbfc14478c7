#include "tools/lumivane-batch/BatchPage.h"

#include "platform/Error.h"
#include "snapshot/PageInjection.h"
#include "snapshot/RendererHealth.h"
#include "snapshot/SnapshotHost.h"
#include "snapshot/WebEngineBrowser.h"
#include "tools/lumivane-batch/BatchSettings.h"
#include "tools/lumivane-batch/CaptureSizes.h"
#include "tools/lumivane-batch/RetryRule.h"
#include "tools/lumivane-batch/RowOutput.h"
#include "tools/lumivane-batch/SignalWatcher.h"
#include "urllist/UrlRow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace lumivane::batch {

namespace {

std::string secondsText(int ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", ms / 1000.0);
    return text;
}

// A selector as a script's string literal.
std::string jsonString(const std::string& text)
{
    const QByteArray array
        = QJsonDocument(QJsonArray {QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).toStdString();
}

} // namespace

BatchPage::BatchPage(
    const BatchSettings& settings, Limits limits, CaptureProfile& capture, EndHandler ended)
    : m_settings(settings)
    , m_limits(limits)
    , m_capture(capture)
    , m_ended(std::move(ended))
{
    m_timeout.setSingleShot(true);
    m_delay.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &BatchPage::timedOut);
    connect(&m_delay, &QTimer::timeout, this, &BatchPage::capture);
    m_selectorPoll.setInterval(selectorPollMs);
    connect(&m_selectorPoll, &QTimer::timeout, this, &BatchPage::waitForSelector);
    makeBrowser();
}

BatchPage::~BatchPage() = default;

void BatchPage::makeBrowser()
{
    m_host = std::make_unique<SnapshotHost>(nullptr, &m_capture);
    m_viewHeight = 0;
    setViewHeight(m_settings.browserHeight);
    WebEngineBrowser& browser = m_host->browser();
    browser.setMemoryLimit(m_limits.memoryBytes);
    connect(&browser, &WebEngineBrowser::completed, this, &BatchPage::pageCompleted);
    connect(&browser, &WebEngineBrowser::rendererEnded, this, &BatchPage::rendererEnded);
}

// Late events of the old page must not reach the next row.
void BatchPage::replaceBrowser()
{
    WebEngineBrowser& browser = m_host->browser();
    disconnect(&browser, nullptr, this, nullptr);
    browser.Stop();
    m_host.release()->deleteLater();
    makeBrowser();
}

void BatchPage::setViewHeight(int height)
{
    if (height == m_viewHeight)
        return;
    m_viewHeight = height;
    m_host->setBrowserSize(m_settings.browserWidth, height, m_settings.capture.scale);
}

void BatchPage::load(const PlannedRow& row)
{
    setViewHeight(m_settings.browserHeight);
    m_resizes = 0;
    m_pageSized = false;
    m_resettling = false;
    m_row = row;
    m_loading = true;
    m_ending = false;
    m_timedOut = false;
    m_captureMillis.reset();
    m_warning.clear();
    m_readyMillis.reset();
    m_writeMillis.reset();
    m_thumbnail.reset();
    ++m_rowCount;
    m_clock.start();
    // A retried row may have less left of its time than a whole limit.
    m_timeLimitMs = row.timeLimitMs > 0 ? row.timeLimitMs : m_limits.timeoutMs;
    m_timeout.start(m_timeLimitMs);
    try {
        m_host->browser().Navigate(m_row.row.url);
    } catch (const Error& error) {
        // The owner hears of the end only after load has returned.
        QTimer::singleShot(
            0, this, [this, rowCount = m_rowCount, reason = std::string(error.what())] {
                if (rowCount == m_rowCount)
                    fail(reason, false);
            });
    }
}

void BatchPage::abandon()
{
    if (!m_loading || m_ending)
        return;
    QTimer::singleShot(0, this, [this] {
        if (!m_loading || m_ending)
            return;
        stopInterrupted();
    });
}

void BatchPage::pageCompleted()
{
    if (!m_loading || m_ending || m_delay.isActive())
        return;
    const std::string failure = m_host->browser().failureReason();
    if (!failure.empty()) {
        // A renderer killed for its conduct leaves a page not worth keeping.
        fail(failure, !m_host->browser().health().killReason().empty());
        return;
    }
    if (std::exchange(m_resettling, false)) {
        capture();
        return;
    }
    m_readyMillis = m_clock.elapsed();
    if (m_settings.captureFiles.script.empty()) {
        awaitCapture();
        return;
    }
    // The user's script ran at load; what went wrong with it goes to the report.
    m_host->view()->page()->runJavaScript(scriptWarningCall(), QWebEngineScript::MainWorld,
        [this, rowCount = m_rowCount](const QVariant& warning) {
            if (rowCount != m_rowCount || !m_loading || m_ending)
                return;
            m_warning = warning.toString().toStdString();
            awaitCapture();
        });
}

void BatchPage::awaitCapture()
{
    if (m_delay.isActive() || m_waitingForSelector)
        return;
    if (!m_settings.capture.waitFor.empty()) {
        m_waitingForSelector = true;
        waitForSelector();
        m_selectorPoll.start();
    } else if (m_limits.delayMs > 0) {
        m_delay.start(m_limits.delayMs);
    } else {
        capture();
    }
}

void BatchPage::waitForSelector()
{
    if (!m_loading || m_ending || !m_waitingForSelector)
        return;
    // The page's own scripts cannot answer in its place from their world.
    const QString query = QStringLiteral("!!document.querySelector(%1)")
                              .arg(QString::fromStdString(jsonString(m_settings.capture.waitFor)));
    m_host->view()->page()->runJavaScript(query, QWebEngineScript::ApplicationWorld,
        [this, rowCount = m_rowCount](
            const QVariant& found) { selectorAnswered(rowCount, found.toBool()); });
}

void BatchPage::selectorAnswered(std::uint64_t rowCount, bool found)
{
    if (rowCount != m_rowCount || !found || !m_waitingForSelector || m_ending)
        return;
    m_waitingForSelector = false;
    m_selectorPoll.stop();
    m_delay.start(std::max(m_limits.delayMs, afterSelectorMs));
}

// A signal to the whole process group ends the renderers too, often with a
// normal exit that fails no load: the row would wait for its time limit.
void BatchPage::rendererEnded()
{
    if (!m_loading || m_ending || !SignalWatcher::interruptRequested())
        return;
    stopInterrupted();
}

void BatchPage::stopInterrupted()
{
    // Stopping can complete the page: it must not be captured now.
    m_ending = true;
    m_host->browser().Stop();
    end(status::pending, "interrupted", false);
}

void BatchPage::capture()
{
    // A page that went on to another address during the delay is captured
    // once that one is ready: its completion starts the delay again.
    if (!m_loading || m_ending || m_host->browser().ReadyState() != WebBrowser::readyStateComplete)
        return;
    if (m_settings.capture.fullPage && !m_pageSized) {
        measurePage();
        return;
    }
    try {
        m_captureMillis = m_clock.elapsed();
        m_thumbnail = writeRowOutput(m_host->browser(), m_settings, m_row, m_viewHeight);
        m_writeMillis = m_clock.elapsed() - *m_captureMillis;
    } catch (const std::exception& error) {
        fail(error.what(), false);
        return;
    }
    end(status::success, {}, false);
}

void BatchPage::measurePage()
{
    const QString height = QStringLiteral(
        "Math.max(document.documentElement ? document.documentElement.scrollHeight : 0,"
        " document.body ? document.body.scrollHeight : 0)");
    m_host->view()->page()->runJavaScript(height, QWebEngineScript::ApplicationWorld,
        [this, rowCount = m_rowCount](const QVariant& answer) {
            if (rowCount != m_rowCount || !m_loading || m_ending)
                return;
            const int wanted = fullPageViewHeight(m_settings, answer.toLongLong());
            if (wanted == m_viewHeight || m_resizes == maxFullPageResizes) {
                m_pageSized = true;
                capture();
                return;
            }
            ++m_resizes;
            setViewHeight(wanted);
            awaitViewport();
        });
}

void BatchPage::awaitViewport()
{
    m_host->view()->page()->runJavaScript(QStringLiteral("innerHeight"),
        QWebEngineScript::ApplicationWorld, [this, rowCount = m_rowCount](const QVariant& answer) {
            if (rowCount != m_rowCount || !m_loading || m_ending)
                return;
            if (answer.toInt() != m_viewHeight) {
                QTimer::singleShot(viewportPollMs, this, [this, rowCount] {
                    if (rowCount == m_rowCount && m_loading && !m_ending)
                        awaitViewport();
                });
                return;
            }
            m_resettling = m_host->browser().settleAgain();
            if (!m_resettling)
                capture();
        });
}

void BatchPage::timedOut()
{
    if (!m_loading || m_ending)
        return;
    if (m_waitingForSelector) {
        end(status::error,
            "the element \"" + m_settings.capture.waitFor + "\" never appeared within "
                + secondsText(m_limits.timeoutMs) + " s",
            false);
        return;
    }
    const bool stillLoading = m_host->browser().Busy();
    m_timedOut = true;
    end(status::error,
        "timed out after " + secondsText(m_timeLimitMs) + " s"
            + (stillLoading ? " while loading" : " while rendering"),
        true);
}

bool BatchPage::answeredLately() const
{
    return m_readyMillis && m_clock.elapsed() - *m_readyMillis <= answeredWithinMs;
}

PageFacts BatchPage::pageFacts() const
{
    const WebEngineBrowser& browser = m_host->browser();
    PageFacts facts;
    if (browser.httpStatus() != 0)
        facts.httpStatus = browser.httpStatus();
    facts.finalUrl = browser.finalUrl();
    facts.title = browser.title();
    facts.captureMillis = m_captureMillis;
    facts.warning = m_warning;
    if (const auto loaded = browser.loadFinishedMillis())
        facts.loadMillis = *loaded;
    if (facts.loadMillis && m_captureMillis)
        facts.settleMillis = *m_captureMillis - *facts.loadMillis;
    facts.settledBy = browser.settledBy();
    facts.writeMillis = m_writeMillis;
    facts.thumbnail = m_thumbnail;
    return facts;
}

// A signal to the whole process group (a scheduler's cancel, a container's
// stop) ends the engine's helper processes as well, so a page that fails
// after it is not at fault: it is left "Pending" for the next run. No row
// follows an interruption, so the browser need not be replaced then.
void BatchPage::fail(const std::string& reason, bool replace)
{
    if (SignalWatcher::interruptRequested())
        end(status::pending, "interrupted", false);
    else
        end(status::error, reason, replace);
}

// The row's outcome goes out only once the page is fit for the next row.
void BatchPage::end(const std::string& status, const std::string& error, bool replace)
{
    m_ending = true;
    m_timeout.stop();
    m_delay.stop();
    m_selectorPoll.stop();
    m_waitingForSelector = false;
    PageOutcome outcome {status, error, m_clock.elapsed(), pageFacts()};
    outcome.transient = status == status::error
        && (m_timedOut || transientFailure(outcome.page.httpStatus, error));
    const auto finish = [this](PageOutcome result, bool healthy) {
        if (!healthy)
            replaceBrowser();
        m_loading = false;
        m_ending = false;
        m_ended(std::move(result));
    };
    if (replace) {
        finish(std::move(outcome), false);
        return;
    }
    if (SignalWatcher::interruptRequested()) {
        // No row follows, and a renderer the signal ended would hold the
        // report until the scheduler's kill.
        finish(std::move(outcome), true);
        return;
    }
    if (status == status::success && answeredLately()) {
        // The renderer answered that the page was ready moments ago: a
        // round-trip would tell nothing more; only its memory may have grown.
        finish(std::move(outcome), m_host->browser().health().memoryWithinLimit());
        return;
    }
    m_host->browser().health().checkNow(
        [finish, outcome = std::move(outcome)](
            bool healthy) mutable { finish(std::move(outcome), healthy); });
}

} // namespace lumivane::batch
