/*
 * Opens the inputs and outputs of a batch run and turns every failure into a UsageError that names
 * the file and the reason. openList hands back either standard input or an owned file stream; for
 * a regular file it reads the whole file once through surveyList to count rows and take a
 * fingerprint, then rewinds so the run reads it again from the start. makeFolder and openReport
 * prepare output locations, and openReport creates a report's folder only when that folder lies
 * inside the output folder. removeStaleTemporaries clears leftovers whose writing process has
 * ended.
 */
#include "tools/lumivane-batch/BatchFiles.h"

#include "platform/ReplacingFile.h"
#include "tools/lumivane-batch/BatchOptions.h"
#include "tools/lumivane-batch/RowSource.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace lumivane::batch {

namespace {

// Falls back to EIO when errno is still zero, so a stream that failed without setting errno still
// gets a readable reason instead of "Success".
std::string reason(int code)
{
    return std::strerror(code ? code : EIO);
}

UsageError unreadable(const std::string& listFile, const std::string& why)
{
    return UsageError("cannot read the list file \"" + listFile + "\": " + why);
}

} // namespace

ListInput openList(const std::string& listFile, std::istream& standardInput)
{
    ListInput input;
    // "-" reads standard input: no file is owned, and rows and fingerprint stay empty because a
    // stream of unknown length cannot be counted.
    if (listFile == "-") {
        input.stream = &standardInput;
        return input;
    }
    std::error_code error;
    // Checked before opening, so a folder name gets this plain message instead of whatever the
    // open or the later read would report.
    if (std::filesystem::is_directory(listFile, error))
        throw unreadable(listFile, "it is a folder");
    // Cleared so that the reason reported below comes from this open only.
    errno = 0;
    input.file = std::make_unique<std::ifstream>(listFile, std::ios::binary);
    if (!*input.file)
        throw unreadable(listFile, reason(errno));
    input.stream = input.file.get();
    // A pipe can be read only once: its rows are not counted first.
    if (!std::filesystem::is_regular_file(listFile, error))
        return input;
    // Reads the file to its end, which leaves the stream at end-of-file.
    const auto survey = surveyList(*input.file);
    if (!survey)
        throw unreadable(listFile, reason(errno));
    input.rows = survey->rows;
    input.fingerprint = survey->fingerprint;
    // clear() must come first: a stream with eof or fail set ignores seekg, and the rewound read
    // would find nothing.
    input.file->clear();
    input.file->seekg(0);
    if (!*input.file)
        throw unreadable(listFile, "it cannot be read twice (use - to stream it)");
    return input;
}

void makeFolder(const std::string& folder, const std::string& what)
{
    std::error_code error;
    // Succeeds without error when the folder already exists.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw UsageError("cannot create the " + what + " \"" + folder + "\": " + error.message());
    // Catches a name that exists as a file rather than a folder.
    if (!std::filesystem::is_directory(folder, error))
        throw UsageError("the " + what + " \"" + folder + "\" is not a folder");
}

int removeStaleTemporaries(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Files written within the last minute are kept, so a temporary still being written is never
    // taken.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    int removed = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto owner = ReplacingFile::temporaryOwner(it->path().filename().string());
        if (!owner || !it->is_regular_file(error) || it->last_write_time(error) > old)
            continue;
        // kill with signal 0 only probes the process: success means it is alive, and any errno but
        // ESRCH (such as EPERM) means it exists under another user, so only a missing process lets
        // the file go.
        if (::kill(static_cast<pid_t>(*owner), 0) == 0 || errno != ESRCH)
            continue;
        std::error_code ignored;
        removed += fs::remove(it->path(), ignored) ? 1 : 0;
    }
    return removed;
}

std::unique_ptr<std::ofstream> openReport(
    const std::string& fileName, const std::string& what, const std::string& outputFolder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Both paths are made absolute and normalized, so "out/./r/a.csv" and "out/r/a.csv" compare
    // alike.
    const fs::path folder = fs::absolute(fileName, error).lexically_normal().parent_path();
    const fs::path within
        = folder.lexically_relative(fs::absolute(outputFolder, error).lexically_normal());
    // The run is about to make the output folder anyway; a file placed in it must not wait.
    if (!outputFolder.empty() && !within.empty() && *within.begin() != "..")
        makeFolder(folder.string(), "output folder");
    errno = 0;
    // trunc replaces any earlier report of that name rather than appending to it.
    auto report = std::make_unique<std::ofstream>(fileName, std::ios::binary | std::ios::trunc);
    if (!*report)
        throw UsageError("cannot create the " + what + " \"" + fileName + "\": " + reason(errno));
    return report;
}

} // namespace lumivane::batch
