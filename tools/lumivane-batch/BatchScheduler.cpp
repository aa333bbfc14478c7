/*
 * Hands the rows of a list to the pool's pages and turns each page's outcome into a report line
 * and counters. dispatch fills free pages in index order, taking first a retry that is due, then a
 * row the RowGate released, then new rows read from the source; rows that end at once (skipped,
 * unusable ID) are recorded without a page. pageEnded either parks a transient failure in
 * m_retrying or records its result, and then dispatches again. m_busy is indexed by page number
 * and only grows, so an outcome can always find its row. finishIfIdle ends the run once no page is
 * loading and nothing is left to read, wait or retry, or, after an interrupt, once the pages in
 * flight are done.
 */
#include "tools/lumivane-batch/BatchScheduler.h"

#include "platform/Error.h"
#include "snapshot/ThumbnailFile.h"
#include "tools/lumivane-batch/RetryRule.h"
#include "urllist/UrlRow.h"

#include <algorithm>
#include <cmath>

namespace lumivane::batch {

namespace {

std::string duplicateWarning(const PlannedRow& row, const std::string& status)
{
    if (!row.duplicateOf)
        return {};
    const std::string base = "warning: same ID as row " + *row.duplicateOf;
    // Only a successful duplicate replaced the earlier row's file, so only it says so.
    return status == status::success ? base + ", whose thumbnail file this row replaced" : base;
}

// A failure always says why, even when the browser gave no reason.
std::string failureReason(const std::string& status, const std::string& error)
{
    // An error made only of spaces and tabs counts as empty; other statuses keep their text
    // unchanged.
    if (status != status::error || error.find_first_not_of(" \t") != std::string::npos)
        return error;
    return "the page failed and the browser gave no reason";
}

std::string joinNotes(const std::string& first, const std::string& second)
{
    // ("a", "") gives "a", and ("a", "b") gives "a; b", so no dangling separator appears.
    if (first.empty() || second.empty())
        return first + second;
    return first + "; " + second;
}

} // namespace

// m_busy starts at the pool's size then (often one page); dispatch grows it as the pool makes more
// pages.
BatchScheduler::BatchScheduler(RowSource& source, RowPlanner& planner, PagePool& pages,
    ReportWriter& report, ProgressPrinter& progress, std::function<void()> onOver)
    : m_source(source)
    , m_planner(planner)
    , m_pages(pages)
    , m_report(report)
    , m_progress(progress)
    , m_onOver(std::move(onOver))
    , m_busy(static_cast<std::size_t>(pages.size()))
{
}

void BatchScheduler::start()
{
    dispatch();
}

void BatchScheduler::pageEnded(int page, PageOutcome outcome)
{
    Busy& busy = m_busy.at(static_cast<std::size_t>(page));
    // An outcome for a page that holds no row is dropped, so a row is recorded at most once.
    if (!busy.loading)
        return;
    busy.loading = false;
    // A row waiting for its retry keeps its ID and its host's place in the gate.
    if (outcome.transient && retryLater(busy.row)) {
        dispatch();
        return;
    }
    m_gate.ended(busy.row);
    RowResult result = resultOf(busy.row, outcome.status);
    result.attempts = busy.row.attempts;
    result.millis = outcome.millis;
    result.error = joinNotes(failureReason(outcome.status, outcome.error), result.error);
    result.page = std::move(outcome.page);
    // A row that did not succeed names no thumbnail file in the report.
    if (outcome.status != status::success)
        result.file.clear();
    record(busy.row, std::move(result));
    dispatch();
}

void BatchScheduler::interrupt(int signal)
{
    if (m_over)
        return;
    // Only the first signal is kept for the exit code; a second abandons the pages, which then end
    // "Pending".
    if (++m_interrupts == 1) {
        m_signal = signal;
        m_progress.note("lumivane-batch: interrupted: finishing the pages in flight and writing "
                        "the report (interrupt again to stop them now)");
    } else {
        m_pages.abandonAll();
    }
    finishIfIdle();
}

int BatchScheduler::exitCode() const
{
    if (m_listFailed)
        return exitUsage;
    // For example, signal 2 gives 130; a failed list read wins over a signal.
    if (m_signal)
        return 128 + m_signal;
    return m_counters.errors ? exitRowErrors : exitAllDone;
}

int BatchScheduler::inFlight() const
{
    return static_cast<int>(
        std::count_if(m_busy.begin(), m_busy.end(), [](const Busy& busy) { return busy.loading; }));
}

void BatchScheduler::dispatch()
{
    // The max keeps a negative size from wrapping; entries past `usable` are not handed new rows
    // but still receive their outcomes.
    const auto usable = static_cast<std::size_t>(std::max(m_pages.size(), 0));
    if (m_busy.size() < usable)
        m_busy.resize(usable);
    while (!m_interrupts && !m_over) {
        const auto end = m_busy.begin() + static_cast<std::ptrdiff_t>(usable);
        const auto freePage
            = std::find_if(m_busy.begin(), end, [](const Busy& busy) { return !busy.loading; });
        if (freePage == end)
            break;
        auto row = nextPlanned();
        // No row can start now; rows may still be waiting out their backoff, so a wake is asked
        // for.
        if (!row) {
            wakeForRetry();
            break;
        }
        const int page = static_cast<int>(freePage - m_busy.begin());
        // firstStarted is set only on the first attempt, so every retry's budget is measured from
        // it; likewise only the first attempt enters the gate.
        if (++row->attempts == 1 && m_retry.clock)
            row->firstStarted = m_retry.clock();
        *freePage = Busy {std::move(*row), true};
        if (freePage->row.attempts == 1)
            m_gate.started(freePage->row);
        m_pages.load(page, freePage->row);
    }
    finishIfIdle();
}

// A retry may take no longer than what is left of the row's budget.
bool BatchScheduler::retryLater(PlannedRow& row)
{
    // `attempts` counts attempts made, so with retries 2 a row may be tried at most three times.
    if (row.attempts > m_retry.retries || m_interrupts || !m_retry.clock)
        return false;
    const double now = m_retry.clock();
    const int backoffMs = retryBackoffMs(row.attempts + 1);
    const double budgetMs = static_cast<double>(m_retry.timeoutMs) * (m_retry.retries + 1);
    // With timeoutMs 30000 and retries 2 the budget is 90000 ms; if the row first started 70 s ago
    // and the backoff were 5000 ms, 15000 ms are left and become the next attempt's limit.
    const double leftMs = budgetMs - (now - row.firstStarted) * 1000 - backoffMs;
    // Under 1 ms left: the failure is recorded now instead of retried.
    if (leftMs < 1)
        return false;
    row.timeLimitMs = static_cast<int>(std::min<double>(m_retry.timeoutMs, leftMs));
    m_retrying.push_back({std::move(row), now + backoffMs / 1000.0});
    return true;
}

// A page that is free while rows wait for their retry asks to be woken when the
// first is due (again if the timer fired a little early).
void BatchScheduler::wakeForRetry()
{
    if (m_retrying.empty() || !m_retry.wake)
        return;
    const double now = m_retry.clock();
    std::optional<double> first;
    for (const Waiting& waiting : m_retrying) {
        // Rows already due are skipped, since dueRetry would have handed them out; the wake is
        // rounded to at least 1 ms.
        if (waiting.due > now)
            first = std::min(first.value_or(waiting.due), waiting.due);
    }
    if (first)
        m_retry.wake(std::max(1, static_cast<int>(std::lround((*first - now) * 1000))));
}

std::optional<PlannedRow> BatchScheduler::dueRetry()
{
    // The clock is read only when rows wait; the first due row in failure order is taken.
    const double now = m_retrying.empty() ? 0 : m_retry.clock();
    for (auto waiting = m_retrying.begin(); waiting != m_retrying.end(); ++waiting) {
        if (waiting->due > now)
            continue;
        PlannedRow row = std::move(waiting->row);
        m_retrying.erase(waiting);
        return row;
    }
    return std::nullopt;
}

// The next row that needs a page and may start; rows that end without one
// are recorded on the way.
std::optional<PlannedRow> BatchScheduler::nextPlanned()
{
    if (auto retry = dueRetry())
        return retry;
    if (auto row = m_gate.takeReady())
        return row;
    // Reading stops while the gate is full, so the list is never read far ahead of the pages.
    while (!m_sourceEnded && !m_gate.full()) {
        std::optional<ListRow> next;
        try {
            next = m_source.next();
        } catch (const Error& error) {
            m_progress.note(std::string("lumivane-batch: ") + error.what());
            m_listFailed = true;
        }
        if (!next) {
            m_sourceEnded = true;
            break;
        }
        // Rows of other shards get no report line.
        if (!m_planner.inShard(next->index))
            continue;
        auto row = acceptRow(m_planner.plan(std::move(*next)));
        if (!row)
            continue;
        if (m_gate.mayStart(*row))
            return row;
        m_gate.wait(std::move(*row));
    }
    return std::nullopt;
}

// A planned row that needs a page, or nothing when it ended at once.
std::optional<PlannedRow> BatchScheduler::acceptRow(PlannedRow row)
{
    if (row.status == status::skipped) {
        record(row, resultOf(row, status::skipped));
        return std::nullopt;
    }
    // An ID containing "/" cannot name a thumbnail file, so the row ends "Error" without loading.
    if (!thumbnailIdUsable(row.row.id)) {
        RowResult result = resultOf(row, status::error);
        result.file.clear();
        result.error
            = joinNotes("the ID contains \"/\" and cannot name a file in the folder", result.error);
        record(row, std::move(result));
        return std::nullopt;
    }
    return row;
}

void BatchScheduler::record(const PlannedRow& row, RowResult result)
{
    ++m_counters.total;
    // "Pending" rows count in the total but not as done.
    if (result.status != status::pending)
        ++m_counters.done;
    if (result.status == status::success)
        ++m_counters.success;
    if (result.status == status::skipped)
        ++m_counters.skipped;
    if (result.status == status::error)
        ++m_counters.errors;
    m_progress.rowEnded(result, m_counters);
    m_report.add(row.sequence, std::move(result));
}

RowResult BatchScheduler::resultOf(const PlannedRow& row, const std::string& status) const
{
    RowResult result {row.row.number, row.row.id, row.row.url, status, row.file, 0, {}, {}};
    if (status == status::pending)
        result.file.clear();
    result.error = duplicateWarning(row, status);
    return result;
}

void BatchScheduler::finishIfIdle()
{
    if (m_over)
        return;
    const bool loading
        = std::any_of(m_busy.begin(), m_busy.end(), [](const Busy& busy) { return busy.loading; });
    // Without an interrupt the run also waits for unread rows, gate waiters and retries; after
    // one, only for pages still loading.
    if (loading
        || (!m_interrupts && (!m_sourceEnded || m_gate.anyWaiting() || !m_retrying.empty())))
        return;
    if (m_interrupts)
        reportUnstarted();
    m_over = true;
    m_progress.finish(m_counters);
    m_onOver();
}

// After an interrupt every row not loaded still gets its report line.
void BatchScheduler::reportUnstarted()
{
    // Waiting retries release their gate place here and keep their attempt count.
    for (Waiting& waiting : m_retrying) {
        m_gate.ended(waiting.row);
        RowResult result = resultOf(waiting.row, status::pending);
        result.attempts = waiting.row.attempts;
        record(waiting.row, std::move(result));
    }
    m_retrying.clear();
    for (const PlannedRow& row : m_gate.takeWaiting())
        record(row, resultOf(row, status::pending));
    if (m_sourceEnded)
        return;
    // Set before reading so the source is never read again; the rest of the list is recorded with
    // its planned status.
    m_sourceEnded = true;
    try {
        while (auto next = m_source.next()) {
            if (!m_planner.inShard(next->index))
                continue;
            const PlannedRow row = m_planner.plan(std::move(*next));
            record(row, resultOf(row, row.status));
        }
    } catch (const Error& error) {
        m_progress.note(std::string("lumivane-batch: ") + error.what());
        m_listFailed = true;
    }
}

} // namespace lumivane::batch
