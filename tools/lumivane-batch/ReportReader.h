#pragma once

#include "tools/lumivane-batch/ReportWriter.h"

#include <string>
#include <vector>

namespace lumivane::batch {

/// A report as our CSV or JSON Lines writers wrote it.
struct ReadReport {
    std::vector<RowResult> rows;
    std::vector<ReportScope> scopes; ///< by row
};

/// Reads a report by its name's extension (.csv or .jsonl); CSV text loses the
/// quote csvField added. Raises UsageError naming the file when it cannot be
/// read or is not one of our reports.
ReadReport readReport(const std::string& fileName);

/// The records of CSV text: fields split at commas, quoted fields unquoted,
/// doubled quotes made single.
std::vector<std::vector<std::string>> csvRecords(const std::string& text);

} // namespace lumivane::batch
