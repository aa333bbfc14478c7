#pragma once

#include <string>
#include <vector>

namespace lumivane::batch {

/// What "lumivane-batch merge" was asked for.
struct MergeOptions {
    std::string report; ///< .csv or .jsonl; empty for none
    std::string gallery; ///< empty for none
    std::vector<std::string> inputs;
};

/// Parses the arguments after "merge"; raises UsageError.
MergeOptions parseMergeOptions(const std::vector<std::string>& args);

/// Merges the reports of the shards of one run into one report in list order
/// and one gallery. Raises UsageError, before writing anything, when the
/// reports are of different lists, a shard is given twice or one is missing.
void mergeReports(const MergeOptions& options, int thumbWidth, int thumbHeight);

} // namespace lumivane::batch
