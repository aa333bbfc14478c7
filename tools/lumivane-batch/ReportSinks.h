#pragma once

#include "tools/lumivane-batch/ReportWriter.h"

#include <ostream>

namespace lumivane::batch {

/// The CSV report: a header of the field names (see reportFields), then a
/// line per row. Fields keep their bytes but for the quote csvField adds.
class CsvReport : public ReportSink {
public:
    explicit CsvReport(std::ostream& out, ReportScope scope = {});
    void write(const RowResult& result) override;

private:
    std::ostream& m_out;
    ReportScope m_scope;
};

/// The JSON Lines report: one object per row with the CSV's names as keys;
/// numbers are numbers (null when there is none), flags true or false, and
/// text is made valid UTF-8.
class JsonLinesReport : public ReportSink {
public:
    explicit JsonLinesReport(std::ostream& out, ReportScope scope = {});
    void write(const RowResult& result) override;

private:
    std::ostream& m_out;
    ReportScope m_scope;
};

} // namespace lumivane::batch
