#pragma once

#include "tools/lumivane-batch/ReportWriter.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace lumivane::batch {

struct BatchOptions;
struct BatchSettings;

/// The report files a run asked for (--report, --gallery), open and ready.
class ReportSet {
public:
    /// Opens them before any page loads; raises UsageError naming the file
    /// and the reason when one cannot be created.
    ReportSet(const BatchOptions& options, const BatchSettings& settings, const ReportScope& scope);
    ~ReportSet();

    std::vector<ReportSink*> sinks() const;
    /// Why a report file lost rows ("cannot write the report ..."), or empty when all were
    /// written.
    std::string writeFailure() const;

private:
    std::vector<std::unique_ptr<std::ofstream>> m_files;
    std::vector<std::unique_ptr<ReportSink>> m_sinks;
    std::vector<std::string> m_names; ///< "the report \"F\"" or "the gallery \"F\"", by sink
};

} // namespace lumivane::batch
