#pragma once

#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace lumivane::batch {

/// The list to read: a file, or standard input for "-".
struct ListInput {
    std::unique_ptr<std::ifstream> file;
    std::istream* stream = nullptr;
    /// Rows of a file, counted before the run; unknown for standard input.
    std::optional<long long> rows;
    std::string fingerprint; ///< of a file, see ListSurvey; empty for standard input
};

/// Opens the list and, for a regular file, counts its rows. Raises UsageError naming
/// the file and the reason when it cannot be read.
ListInput openList(const std::string& listFile, std::istream& standardInput);

/// Creates the folder and its parents when missing; raises UsageError naming
/// the option and the reason when that fails or the name is not a folder.
void makeFolder(const std::string& folder, const std::string& what);

/// Removes the temporary files that an earlier run of ours, killed while it
/// wrote, left in the folder: names of our own kind whose process is gone and
/// that have not changed for a minute. Returns how many went.
int removeStaleTemporaries(const std::string& folder);

/// Opens a report file for writing, making its folder first when that lies in the output
/// folder; raises UsageError naming `what` ("report", "gallery"), the file and the reason
/// when it cannot be created.
std::unique_ptr<std::ofstream> openReport(
    const std::string& fileName, const std::string& what, const std::string& outputFolder);

} // namespace lumivane::batch
