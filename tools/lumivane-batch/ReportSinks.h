#pragma once

#include "tools/lumivane-batch/ReportWriter.h"

#include <ostream>

namespace lumivane::batch {

/// The CSV report: "number,id,url,status,file,millis,error" as ever, then
/// "http_status,final_url,title,capture_millis,warning". Fields keep their bytes.
class CsvReport : public ReportSink {
public:
    explicit CsvReport(std::ostream& out);
    void write(const RowResult& result) override;

private:
    std::ostream& m_out;
};

/// The JSON Lines report: one object per row with the CSV's names as keys;
/// number, millis and capture_millis are numbers, http_status a number or null, and
/// text is made valid UTF-8.
class JsonLinesReport : public ReportSink {
public:
    explicit JsonLinesReport(std::ostream& out);
    void write(const RowResult& result) override;

private:
    std::ostream& m_out;
};

} // namespace lumivane::batch
