#pragma once

#include "platform/FileDescriptor.h"

#include <optional>
#include <string>
#include <vector>

namespace lumivane {

/// The folders and files the Updater keeps its work in, below the program folder.
inline constexpr const char* stagingFolderName = ".update-staging";
inline constexpr const char* backupFolderName = ".update-backup";
inline constexpr const char* journalName = ".update-journal";

/// One file an update moves into place: its path below the program folder, the SHA-256 of its
/// new contents, and whether an old file stood there (it then waits in the backup folder).
struct JournalFile {
    std::string path;
    std::string sha256;
    bool hadOld = false;
};

/// Everything needed to undo or finish an update that was stopped halfway: written before
/// the first file moves, removed once the update is complete or wholly undone.
struct UpdateJournal {
    /// Folders the update makes, parents first.
    std::vector<std::string> madeFolders;
    std::vector<JournalFile> files;
};

/// Writes the journal so that it is either absent or complete, whenever the process dies.
void writeUpdateJournal(const std::string& programFolder, const UpdateJournal& journal);

/// The journal in the program folder; nullopt when there is none. Raises lumivane::Error when
/// one is there but cannot be read, or names a path that leaves the folder.
std::optional<UpdateJournal> readUpdateJournal(const std::string& programFolder);

/// Puts every old file back, removes what the update added, then the backup folder and the
/// journal. Each step can be repeated, so a roll-back stopped halfway is finished by the next.
/// False when something could not be put back; the journal then stays.
bool rollBackUpdate(const std::string& programFolder, const UpdateJournal& journal) noexcept;

/// Completes an update whose files are all in place: drops the backups, then the journal.
void commitUpdate(const std::string& programFolder);

/// The exclusive right to change the program folder's files (an advisory lock on the folder,
/// released by the system however the holder ends).
class UpdateLock {
public:
    explicit UpdateLock(std::string programFolder);

    /// False while another process (an Updater at work) holds it.
    bool held() const { return m_folder.valid(); }
    const std::string& programFolder() const { return m_programFolder; }

private:
    std::string m_programFolder;
    FileDescriptor m_folder;
};

enum class UpdateRecovery { Nothing, RolledBack, RolledForward, Busy };

/// Finishes an update a stopped Updater left behind, before anything else uses the folder: when
/// every new file is in place and matches its hash the update is completed, otherwise it is
/// rolled back; a leftover staging folder is removed. Busy when the lock is not held. Raises
/// lumivane::Error when the roll-back cannot put every file back.
UpdateRecovery finishUnfinishedUpdate(const UpdateLock& lock);

} // namespace lumivane
