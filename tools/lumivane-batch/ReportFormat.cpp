#include "tools/lumivane-batch/ReportFormat.h"

#include "tools/lumivane-batch/BatchOptions.h"

#include <algorithm>
#include <cctype>

namespace lumivane::batch {

ReportFormat reportFormatOf(const std::string& option, const std::string& fileName)
{
    const auto dot = fileName.rfind('.');
    std::string extension = dot == std::string::npos ? "" : fileName.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".csv")
        return ReportFormat::csv;
    if (extension == ".jsonl")
        return ReportFormat::jsonLines;
    throw UsageError(option + " takes a file ending in .csv (CSV) or .jsonl (JSON Lines), not \""
        + fileName + "\"");
}

} // namespace lumivane::batch
