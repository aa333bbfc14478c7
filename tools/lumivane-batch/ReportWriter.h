#pragma once

#include "tools/lumivane-batch/PageFacts.h"

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace lumivane::batch {

/// How one row of the run ended.
struct RowResult {
    std::string number;
    std::string id;
    std::string url;
    std::string status;
    std::string file; ///< the thumbnail written or found; empty otherwise
    long long millis = 0; ///< from navigation to the files written
    std::string error; ///< the reason of an "Error", or a warning
    PageFacts page;
    int attempts = 0; ///< loads of the row, retries included
};

/// What a report covers, written in every row so that reports of the shards of
/// one run can be told apart from reports of other lists.
struct ReportScope {
    std::string list; ///< the list's fingerprint (see ListSurvey); empty for standard input
    std::string shard; ///< "K/N"
};

/// A CSV field: quoted, with quotes doubled, when it holds a comma, a quote or
/// a line break. Text a spreadsheet would run as a formula (beginning with
/// "=", "+", "-", "@", a tab or a carriage return) gets a leading "'", and so
/// does text beginning with "'", so that a reader can always remove it
/// (csvText); other bytes are kept as they are.
std::string csvField(const std::string& text);

/// The text csvField was given, from the field as a CSV reader unquoted it.
std::string csvText(const std::string& field);

/// One file that gets the rows in list order (CSV, JSON Lines, gallery).
class ReportSink {
public:
    virtual ~ReportSink() = default;
    /// Writes the row and flushes, so an interrupted run keeps the rows so far.
    virtual void write(const RowResult& result) = 0;
    /// The run is over.
    virtual void finish() { }
    /// The system's error number of the first write that failed (a full disk), or 0.
    int writeError() const { return m_writeError; }

protected:
    /// Writes out what is buffered, remembering the first failure.
    void flushChecked(std::ostream& out);

private:
    int m_writeError = 0;
};

/// Hands the rows to the report files in list order while rows end in any
/// order: a row waits until every row before it ended.
class ReportWriter {
public:
    /// No sinks writes nothing but still keeps the order.
    explicit ReportWriter(std::vector<ReportSink*> sinks = {});

    /// The row at this 0-based position of the run has ended.
    void add(long long sequence, RowResult result);
    void finish();
    /// Rows ended but not yet written, waiting for an earlier one.
    std::size_t waiting() const { return m_waiting.size(); }
    long long written() const { return m_next; }

private:
    std::vector<ReportSink*> m_sinks;
    long long m_next = 0;
    std::map<long long, RowResult> m_waiting;
};

} // namespace lumivane::batch
