/*
 * Holds the CSV quoting helpers and the writer that hands rows to every sink in sequence order.
 * Rows that end early are held in a map keyed by sequence.
 */
#include "tools/lumivane-batch/ReportWriter.h"

#include <cerrno>
#include <ostream>
#include <string_view>

namespace lumivane::batch {

std::string csvField(const std::string& text)
{
    const bool formula
        = !text.empty() && std::string_view("=+-@\t\r'").find(text[0]) != std::string_view::npos;
    // "=1+1" becomes '=1+1 and "'x" becomes ''x, so csvText always removes exactly one quote to
    // get the text back.
    std::string shown = formula ? "'" + text : text;
    if (shown.find_first_of(",\"\r\n") == std::string::npos)
        return shown;
    std::string quoted = "\"";
    for (const char c : shown) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::string csvText(const std::string& field)
{
    return !field.empty() && field[0] == '\'' ? field.substr(1) : field;
}

ReportWriter::ReportWriter(std::vector<ReportSink*> sinks)
    : m_sinks(std::move(sinks))
{
}

void ReportWriter::add(long long sequence, RowResult result)
{
    m_waiting.emplace(sequence, std::move(result));
    // Rows leave in consecutive order from m_next. After add(1) that row waits; add(0) then writes
    // rows 0 and 1, and m_next becomes 2.
    for (auto first = m_waiting.begin(); first != m_waiting.end() && first->first == m_next;
         first = m_waiting.erase(first)) {
        for (ReportSink* sink : m_sinks)
            sink->write(first->second);
        ++m_next;
    }
}

void ReportSink::flushChecked(std::ostream& out)
{
    // Only the first failure is kept. EIO is recorded when the stream failed without setting
    // errno.
    errno = 0;
    out.flush();
    if (!out && m_writeError == 0)
        m_writeError = errno ? errno : EIO;
}

void ReportWriter::finish()
{
    for (ReportSink* sink : m_sinks)
        sink->finish();
}

} // namespace lumivane::batch
