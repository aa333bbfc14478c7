/*
 * Writes and reads the Updater's journal of a file replacement and uses it to recover after a
 * stop. The journal is a header line, one "made" line per created folder, one "file" line per
 * replaced file, then a footer; a text cut off before the footer raises when read. Under an
 * UpdateLock, finishUnfinishedUpdate either commits (backups dropped, then the journal) or rolls
 * back in reverse order, then clears leftover journal temporaries and the staging folder.
 */
#include "online/UpdateJournal.h"

#include "online/FileDigest.h"
#include "online/UpdateManifest.h"
#include "platform/Error.h"
#include "platform/ReplacingFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lumivane {

namespace fs = std::filesystem;

namespace {

constexpr const char* header = "lumivane update journal 1";
constexpr const char* footer = "end";

std::string journalText(const UpdateJournal& journal)
{
    std::string text = std::string(header) + "\n";
    for (const auto& folder : journal.madeFolders)
        text += "made\t" + folder + "\n";
    for (const auto& file : journal.files)
        text += std::string("file\t") + (file.hadOld ? "old" : "new") + "\t" + file.sha256 + "\t"
            + file.path + "\n";
    return text + footer + "\n";
}

// Splits "a\tb\tc" into at most count fields; the last keeps any further tabs.
std::vector<std::string> fields(const std::string& line, std::size_t count)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The last field takes the rest whole: count 4 on "file\told\tab12\tdir/a\tb" gives file, old,
    // ab12 and "dir/a\tb".
    while (parts.size() + 1 < count) {
        const auto tab = line.find('\t', start);
        if (tab == std::string::npos)
            break;
        parts.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    parts.push_back(line.substr(start));
    return parts;
}

bool present(const fs::path& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a link counts as present even when its target is
    // gone; a status error counts as absent.
    return fs::exists(fs::symlink_status(path, error));
}

// A journal being written when the Updater stopped; under the lock no writer is at work.
void removeJournalTemporaries(const fs::path& folder)
{
    const std::string prefix = "." + std::string(journalName) + ".";
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // A failed removal sets error, which ends the scan.
        if (name.starts_with(prefix) && ReplacingFile::temporaryOwner(name))
            fs::remove(it->path(), error);
    }
}

bool everyNewFileInPlace(const fs::path& folder, const UpdateJournal& journal)
{
    for (const auto& file : journal.files) {
        const auto target = folder / file.path;
        // A symlink or folder at the target fails the check, and hashes must match as exact text.
        // An empty file list passes, so recovery rolls forward.
        if (!fs::is_regular_file(fs::symlink_status(target))
            || sha256OfFile(target.string()) != file.sha256)
            return false;
    }
    return true;
}

} // namespace

void writeUpdateJournal(const std::string& programFolder, const UpdateJournal& journal)
{
    const auto path = (fs::path(programFolder) / journalName).string();
    ReplacingFile file(path,
        {0600, Durability::fileAndFolder, [&path](int) { return "Could not write " + path; }});
    const std::string text = journalText(journal);
    file.write(text.data(), text.size());
    file.commit();
}

std::optional<UpdateJournal> readUpdateJournal(const std::string& programFolder)
{
    const auto path = fs::path(programFolder) / journalName;
    if (!present(path))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // A journal that is present but has the wrong first line raises rather than reading as absent.
    if (!std::getline(in, line) || line != header)
        throw Error("Cannot read the update journal " + path.string());
    UpdateJournal journal;
    while (std::getline(in, line)) {
        if (line == footer)
            return journal;
        // Each line is first tried as a two-field "made" line. A "file" line fails that test and
        // is split again into four fields, with the path last so it may hold tabs.
        const auto kind = fields(line, 2);
        // Recovery renames and removes what the journal names: only paths inside the folder.
        if (kind.size() == 2 && kind[0] == "made" && isSafeRelativePath(kind[1])) {
            journal.madeFolders.push_back(kind[1]);
            continue;
        }
        const auto file = fields(line, 4);
        // An unknown, malformed or unsafe line breaks out to the raise below, as does reaching the
        // end without the footer.
        if (file.size() != 4 || file[0] != "file" || (file[1] != "old" && file[1] != "new")
            || !isSafeRelativePath(file[3]))
            break;
        journal.files.push_back({file[3], file[2], file[1] == "old"});
    }
    throw Error("Cannot read the update journal " + path.string());
}

bool rollBackUpdate(const std::string& programFolder, const UpdateJournal& journal) noexcept
{
    const fs::path folder(programFolder);
    bool complete = true;
    std::error_code error;
    // Files are undone in reverse order. error is cleared for each file, so complete records every
    // failure, not only the last.
    for (auto file = journal.files.rbegin(); file != journal.files.rend(); ++file) {
        const auto target = folder / file->path;
        const auto backup = folder / backupFolderName / file->path;
        // An old file not in the backup folder was never moved, or is already back.
        error.clear();
        if (present(backup))
            fs::rename(backup, target, error);
        else if (!file->hadOld && present(target))
            fs::remove(target, error);
        complete = complete && !error;
    }
    // Children are listed after their parents, so reverse order removes them first. Removing a
    // folder that still holds files fails, and that failure is ignored.
    for (auto made = journal.madeFolders.rbegin(); made != journal.madeFolders.rend(); ++made)
        fs::remove(folder / *made, error);
    if (!complete)
        return false;
    fs::remove_all(folder / backupFolderName, error);
    fs::remove(folder / journalName, error);
    // Each error_code call resets error, so the result reflects only the journal removal.
    return !error;
}

void commitUpdate(const std::string& programFolder)
{
    const fs::path folder(programFolder);
    // Backups go before the journal. If the process stops between the two, the journal stays with
    // every new file in place, and the next recovery commits again.
    fs::remove_all(folder / backupFolderName);
    fs::remove(folder / journalName);
}

UpdateLock::UpdateLock(std::string programFolder)
    : m_programFolder(std::move(programFolder))
    , m_folder(::open(m_programFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    // LOCK_NB makes a held lock fail at once instead of waiting. The descriptor is then dropped,
    // so held() is false, as it is when the folder cannot be opened.
    if (m_folder.valid() && ::flock(m_folder.get(), LOCK_EX | LOCK_NB) != 0)
        m_folder = FileDescriptor();
}

UpdateRecovery finishUnfinishedUpdate(const UpdateLock& lock)
{
    if (!lock.held())
        return UpdateRecovery::Busy;
    const fs::path folder(lock.programFolder());
    const auto journal = readUpdateJournal(folder.string());
    auto outcome = UpdateRecovery::Nothing;
    if (journal && everyNewFileInPlace(folder, *journal)) {
        commitUpdate(folder.string());
        outcome = UpdateRecovery::RolledForward;
    } else if (journal) {
        if (!rollBackUpdate(folder.string(), *journal))
            throw Error("An unfinished update could not be rolled back; its old files are kept in "
                + (folder / backupFolderName).string());
        outcome = UpdateRecovery::RolledBack;
    }
    std::error_code error;
    // This cleanup runs after every outcome that does not raise, including when there was no
    // journal.
    removeJournalTemporaries(folder);
    fs::remove_all(folder / stagingFolderName, error);
    return outcome;
}

} // namespace lumivane
