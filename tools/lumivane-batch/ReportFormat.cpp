/*
 * Picks the report format from the extension at the end of the file name, in any letter case.
 */
#include "tools/lumivane-batch/ReportFormat.h"

#include "platform/AsciiCase.h"
#include "tools/lumivane-batch/BatchOptions.h"

namespace lumivane::batch {

ReportFormat reportFormatOf(const std::string& option, const std::string& fileName)
{
    // Only the text from the last dot counts: "Runs.JSONL" is JSON Lines, while "a.csv.bak" or a
    // name without a dot raises UsageError.
    const auto dot = fileName.rfind('.');
    const std::string extension = lowerAscii(
        dot == std::string::npos ? std::string_view() : std::string_view(fileName).substr(dot));
    if (extension == ".csv")
        return ReportFormat::csv;
    if (extension == ".jsonl")
        return ReportFormat::jsonLines;
    throw UsageError(option + " takes a file ending in .csv (CSV) or .jsonl (JSON Lines), not \""
        + fileName + "\"");
}

} // namespace lumivane::batch
