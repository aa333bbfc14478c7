/*
 * Prints a run's progress. When the output is not a terminal, rowEnded() writes a plain line per
 * row; on a terminal it redraws a single status line in place, no more often than the clock
 * allows. note() and finish() first erase that line so that their text starts at the beginning of
 * the line. The rate counts only rows that were not skipped.
 */
#include "tools/lumivane-batch/ProgressPrinter.h"

#include "tools/lumivane-batch/ReportText.h"
#include "tools/lumivane-batch/ReportWriter.h"
#include "urllist/UrlRow.h"

#include <cmath>
#include <cstdio>

namespace lumivane::batch {

namespace {

// Terminal redraws at most this often; a run of skipped rows would flood it otherwise.
constexpr double redrawSeconds = 0.1;

std::string duration(double seconds)
{
    // Times are rounded to whole seconds: 3725 s gives "1h02m" and 125 s gives "2m05s".
    const long long whole = std::llround(seconds);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lldh%02lldm", whole / 3600, whole % 3600 / 60);
    else
        std::snprintf(text, sizeof text, "%lldm%02llds", whole / 60, whole % 60);
    return text;
}

} // namespace

std::string totalLine(const RunCounters& counters)
{
    return "Total: " + std::to_string(counters.total) + "  Done: " + std::to_string(counters.done)
        + "  Success: " + std::to_string(counters.success) + "  Skipped: "
        + std::to_string(counters.skipped) + "  Errors: " + std::to_string(counters.errors);
}

ProgressPrinter::ProgressPrinter(std::ostream& out, bool terminal, bool quiet, Clock clock)
    : m_out(out)
    , m_terminal(terminal)
    , m_quiet(quiet)
    , m_clock(std::move(clock))
    , m_started(m_clock())
{
}

void ProgressPrinter::rowEnded(const RowResult& result, const RunCounters& counters)
{
    if (result.status != status::skipped)
        ++m_loaded;
    if (m_quiet)
        return;
    if (!m_terminal) {
        m_out << doneOfTotal(counters.done) << ' ' << result.status << ' '
              << terminalText(result.url);
        if (!result.error.empty())
            m_out << " (" << terminalText(result.error) << ')';
        m_out << '\n' << std::flush;
        return;
    }
    const double now = m_clock();
    // A row that ends within 0.1 s of the last drawing is not shown, except the row that reaches a
    // known total, so the line ends on the full count.
    if (now - m_lastDrawn < redrawSeconds && counters.done != m_total.value_or(-1))
        return;
    m_lastDrawn = now;
    // "\r" returns to the start of the line and ESC[K erases the old text before the new line is
    // written.
    m_out << "\r\033[K" << statusLine(counters) << std::flush;
    m_lineShown = true;
}

void ProgressPrinter::note(const std::string& text)
{
    clearLine();
    m_out << terminalText(text) << '\n' << std::flush;
}

void ProgressPrinter::finish(const RunCounters& counters)
{
    clearLine();
    m_out << totalLine(counters) << '\n' << std::flush;
}

std::string ProgressPrinter::statusLine(const RunCounters& counters) const
{
    const double elapsed = m_clock() - m_started;
    // The rate is loaded rows over all the time since construction: 30 rows in 20 s gives 1.5
    // pages/s, and 70 rows left then give an ETA of 47 s, shown as "0m47s".
    const double rate = elapsed > 0 ? static_cast<double>(m_loaded) / elapsed : 0;
    char rateText[32];
    std::snprintf(rateText, sizeof rateText, "%.1f pages/s", rate);
    std::string line = doneOfTotal(counters.done) + "  success " + std::to_string(counters.success)
        + "  errors " + std::to_string(counters.errors) + "  " + rateText;
    if (m_total && rate > 0)
        line += "  ETA " + duration(static_cast<double>(*m_total - counters.done) / rate);
    return line;
}

std::string ProgressPrinter::doneOfTotal(long long done) const
{
    return std::to_string(done) + "/" + (m_total ? std::to_string(*m_total) : std::string("?"));
}

void ProgressPrinter::clearLine()
{
    // Only a status line that this printer drew is erased, so plain per-row lines are never wiped.
    if (m_lineShown)
        m_out << "\r\033[K";
    m_lineShown = false;
}

} // namespace lumivane::batch
