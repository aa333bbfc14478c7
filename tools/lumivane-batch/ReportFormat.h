#pragma once

#include <string>

namespace lumivane::batch {

enum class ReportFormat { csv, jsonLines };

/// The format the report file's extension names: ".csv" or ".jsonl", in any
/// case. Raises UsageError naming the option for any other name.
ReportFormat reportFormatOf(const std::string& option, const std::string& fileName);

} // namespace lumivane::batch
