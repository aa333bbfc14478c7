#pragma once

#include "platform/MessagePump.h"
#include "snapshot/WebBrowser.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lumivane {

class InnerPages;
class MessageDialog;
class ProgressGauge;
class RunSettings;
class RunTimer;
class StatusPanels;
class UrlList;

/// What the runner works with; everything is owned by the caller.
struct RunnerPorts {
    UrlList& list;
    const RunSettings& settings;
    WebBrowser& browser;
    RunTimer& timer;
    ProgressGauge& gauge;
    InnerPages& pages;
    StatusPanels& panels;
    MessageDialog& messages;
    /// Lets pending window messages run at the end of every UpdateCounters.
    MessagePump pump;
    /// Captures the browser's page into a thumbnail file of the given name.
    std::function<void(const std::string& fileName)> saveSnapshot;
    /// The monotonic clock a row's time limit is measured on.
    std::function<std::chrono::steady_clock::time_point()> now;
};

/// The batch run: Start marks the selected rows and loads the first pending
/// one, each tick that finds the page complete captures it and loads the next,
/// the snapshot browser's events mark the row and move the gauge, Stop ends it.
/// Listen to the snapshot browser with it.
class BatchRunner : public WebBrowserListener {
public:
    explicit BatchRunner(RunnerPorts ports);

    void Start();
    void Stop();
    /// One tick of the poll timer.
    void Tick();

    void BeforeNavigate2() override;
    void NavigateError() override;
    void ProgressChange(int progress, int progressMax) override;

    /// Recounts the rows, refreshes the status panels and lets messages run.
    void UpdateCounters();
    /// The first "Pending" row, or -1 (with a message when nothing can start).
    int FindNextPending();

    /// The row being loaded, followed through sorts and deletions; -1 for none.
    int currentRow() const;
    bool stopFlag() const { return m_stopped; }
    int errors() const { return m_errors; }
    int done() const { return m_done; }
    int success() const { return m_success; }
    int pending() const { return m_pending; }
    int total() const { return m_total; }

private:
    void markSelectedRows(std::uint64_t generation);
    void finishCurrentRow(std::uint64_t generation);
    bool rowTimedOut() const;
    void endTimedOutRow(std::uint64_t generation);
    void loadNextRow(std::uint64_t generation);
    void loadCurrentRow();
    void stopBrowser();
    void setCurrentRow(int index);
    /// The current row, when events of its page may still change it.
    std::optional<std::size_t> rowOfThePage() const;

    RunnerPorts m_ports;
    bool m_stopped = false;
    int m_errors = 0;
    int m_done = 0;
    int m_success = 0;
    int m_pending = 0;
    int m_total = 0;

    // Grows with every Stop and every Start that takes the run over, so a
    // handler that let messages run can tell that it no longer owns the run.
    std::uint64_t m_generation = 0;
    // The browser refused the current row's address: it loads nothing, and
    // whatever it still shows belongs to another row.
    bool m_navigationRefused = false;
    std::chrono::steady_clock::time_point m_rowStarted;
};

} // namespace lumivane
