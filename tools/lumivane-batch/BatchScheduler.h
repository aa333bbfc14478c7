#pragma once

#include "tools/lumivane-batch/ProgressPrinter.h"
#include "tools/lumivane-batch/ReportWriter.h"
#include "tools/lumivane-batch/RowGate.h"
#include "tools/lumivane-batch/RowPlanner.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumivane::batch {

/// How a page ended: "Success" or "Error" (with a reason), or "Pending" when
/// it was abandoned before it ended.
struct PageOutcome {
    std::string status;
    std::string error;
    long long millis = 0;
    PageFacts page;
    bool transient = false; ///< an "Error" that may pass when tried again
};

/// How rows whose load failed for a passing reason are tried again.
struct RetryPolicy {
    int retries = 0; ///< further attempts at most
    int timeoutMs = 30000; ///< of one attempt; a row's attempts share retries + 1 of them
    std::function<double()> clock; ///< seconds, monotonic
    /// Asks for capacityChanged to be called after this many milliseconds.
    std::function<void(int)> wake;
};

/// The pages that load rows in parallel. Each page takes one row at a time
/// and hands its outcome to BatchScheduler::pageEnded, never from inside load.
class PagePool {
public:
    virtual ~PagePool() = default;
    /// Pages 0 to size() - 1 may take rows; the size may change during a run
    /// (see BatchScheduler::capacityChanged).
    virtual int size() const = 0;
    virtual void load(int page, const PlannedRow& row) = 0;
    /// Ends every page still loading; each reports "Pending" soon after.
    virtual void abandonAll() = 0;
};

/// Feeds the rows of a list to the pages in list order, as far as the
/// RowGate lets them start, keeps the counters, the report and the progress,
/// and tells when the run is over. Rows are read only as pages become free,
/// so a list of any length needs little memory.
class BatchScheduler {
public:
    BatchScheduler(RowSource& source, RowPlanner& planner, PagePool& pages, ReportWriter& report,
        ProgressPrinter& progress, std::function<void()> onOver);

    /// Fills the free pages; the run may be over on return (an empty list).
    void start();
    /// At most this many pages of one host at a time (0: no limit); before start().
    void setPerHost(int pages) { m_gate = RowGate(pages); }
    void pageEnded(int page, PageOutcome outcome);
    /// The pool's size changed: rows go to the pages it has now.
    void capacityChanged() { dispatch(); }
    /// Pages holding a row.
    int inFlight() const;
    /// A transient failure puts the row back, after a wait, behind the rows
    /// in flight; no page is held while it waits, but later rows of its ID wait
    /// for it and it counts against its host's pages.
    void setRetries(RetryPolicy policy) { m_retry = std::move(policy); }
    /// First time: load no further rows and end when the pages in flight have
    /// ended. Second time: abandon those too.
    void interrupt(int signal);

    bool over() const { return m_over; }
    const RunCounters& counters() const { return m_counters; }
    /// 0 all rows Success or Skipped, 1 some Error, 128 + signal when interrupted,
    /// 2 when the list could not be read to its end.
    int exitCode() const;

private:
    struct Busy {
        PlannedRow row;
        bool loading = false;
    };

    struct Waiting {
        PlannedRow row;
        double due = 0;
    };

    void dispatch();
    bool retryLater(PlannedRow& row);
    void wakeForRetry();
    std::optional<PlannedRow> dueRetry();
    std::optional<PlannedRow> nextPlanned();
    std::optional<PlannedRow> acceptRow(PlannedRow row);
    void record(const PlannedRow& row, RowResult result);
    RowResult resultOf(const PlannedRow& row, const std::string& status) const;
    void finishIfIdle();
    void reportUnstarted();

    RowSource& m_source;
    RowPlanner& m_planner;
    PagePool& m_pages;
    ReportWriter& m_report;
    ProgressPrinter& m_progress;
    std::function<void()> m_onOver;
    std::vector<Busy> m_busy;
    RowGate m_gate {0};
    RetryPolicy m_retry;
    std::vector<Waiting> m_retrying; ///< in the order they failed
    RunCounters m_counters;
    int m_signal = 0;
    int m_interrupts = 0;
    bool m_listFailed = false;
    bool m_sourceEnded = false;
    bool m_over = false;
};

} // namespace lumivane::batch
