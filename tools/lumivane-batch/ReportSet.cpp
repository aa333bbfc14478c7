/*
 * Opens the report and gallery files a run asked for and wraps each in a sink. m_sinks and m_names
 * stay parallel, so writeFailure can name the file of a failing sink. Each sink holds a reference
 * to a stream in m_files. m_files is declared first and so is destroyed after the sinks.
 */
#include "tools/lumivane-batch/ReportSet.h"

#include "tools/lumivane-batch/BatchFiles.h"
#include "tools/lumivane-batch/BatchOptions.h"
#include "tools/lumivane-batch/BatchSettings.h"
#include "tools/lumivane-batch/GalleryReport.h"
#include "tools/lumivane-batch/ReportFormat.h"
#include "tools/lumivane-batch/ReportSinks.h"

#include <cstring>

namespace lumivane::batch {

ReportSet::ReportSet(
    const BatchOptions& options, const BatchSettings& settings, const ReportScope& scope)
{
    if (options.report) {
        m_files.push_back(openReport(*options.report, "report", settings.folder));
        if (reportFormatOf("--report", *options.report) == ReportFormat::csv)
            m_sinks.push_back(std::make_unique<CsvReport>(*m_files.back(), scope));
        else
            m_sinks.push_back(std::make_unique<JsonLinesReport>(*m_files.back(), scope));
        m_names.push_back("the report \"" + *options.report + "\"");
    }
    if (options.gallery) {
        m_files.push_back(openReport(*options.gallery, "gallery", settings.folder));
        m_sinks.push_back(std::make_unique<GalleryReport>(
            *m_files.back(), *options.gallery, settings.thumbWidth, settings.thumbHeight));
        m_names.push_back("the gallery \"" + *options.gallery + "\"");
    }
}

ReportSet::~ReportSet() = default;

// The pointers stay owned by this set and are valid only while it lives.
std::vector<ReportSink*> ReportSet::sinks() const
{
    std::vector<ReportSink*> sinks;
    for (const auto& sink : m_sinks)
        sinks.push_back(sink.get());
    return sinks;
}

std::string ReportSet::writeFailure() const
{
    // Only the first sink with an error, in creation order, is reported.
    for (std::size_t i = 0; i < m_sinks.size(); ++i) {
        if (const int error = m_sinks[i]->writeError())
            return "cannot write " + m_names[i] + ": " + std::strerror(error);
    }
    return {};
}

} // namespace lumivane::batch
