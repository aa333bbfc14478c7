/*
 * Replaces program files with staged ones in a way an interrupted or failed update can undo.
 * replaceFiles checks every target path first, notes the folders that must be made and whether
 * each target already exists, and writes that plan as an UpdateJournal before touching anything.
 * Replacement then makes the folders and, for each file, moves the old one aside and renames the
 * staged one into place, calling the step hook after each change. On an exception the journal
 * drives rollBackUpdate; on success commitUpdate ends the update.
 */
#include "tools/Updater/FileReplacement.h"

#include "online/UpdateJournal.h"
#include "platform/Error.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// The folders below programFolder that must be made for path, parents first.
void noteMissingFolders(
    const fs::path& programFolder, const std::string& path, std::vector<std::string>& made)
{
    // Builds the path one part at a time, so for a/b/c.txt it tests a and then a/b, parents before
    // children.
    fs::path relative;
    const fs::path parent = fs::path(path).parent_path();
    for (const auto& part : parent) {
        relative /= part;
        const auto name = relative.string();
        // symlink_status keeps a link to a folder from counting as a folder; a name already noted
        // for an earlier file is not added twice.
        if (!fs::is_directory(fs::symlink_status(programFolder / relative))
            && std::find(made.begin(), made.end(), name) == made.end())
            made.push_back(name);
    }
}

// Holds the folders and the step hook for one replaceFiles call; m_afterStep refers to the
// caller's hook rather than holding a copy.
class Replacement {
public:
    Replacement(fs::path programFolder, fs::path stagedFolder, const UpdateStepHook& afterStep)
        : m_programFolder(std::move(programFolder))
        , m_stagedFolder(std::move(stagedFolder))
        , m_afterStep(afterStep)
    {
    }

    void makeFolder(const std::string& folder)
    {
        fs::create_directory(m_programFolder / folder);
        step();
    }

    void moveIntoPlace(const JournalFile& file)
    {
        // Checked again here: a link may have appeared while the program was ending.
        checkTargetInside(m_programFolder.string(), file.path);
        const auto target = m_programFolder / file.path;
        const auto staged = m_stagedFolder / file.path;
        // Compared with what the journal noted before the program ended; a target that appeared or
        // vanished since then stops the update.
        const bool hasOld = fs::exists(fs::symlink_status(target));
        if (hasOld != file.hadOld)
            throw Error(file.path + " appeared or went away during the update");
        if (file.hadOld) {
            // The staged file takes the old file's permissions before the swap.
            fs::permissions(staged, fs::status(target).permissions());
            // The old file is kept below the backup folder at the same relative path.
            const auto backup = m_programFolder / backupFolderName / file.path;
            fs::create_directories(backup.parent_path());
            fs::rename(target, backup);
            step();
        }
        fs::rename(staged, target);
        step();
    }

    void step() const
    {
        if (m_afterStep)
            m_afterStep();
    }

private:
    fs::path m_programFolder;
    fs::path m_stagedFolder;
    const UpdateStepHook& m_afterStep;
};

} // namespace

void replaceFiles(const std::string& programFolder, const std::string& stagedFolder,
    const std::vector<UpdateFile>& files, const UpdateStepHook& afterStep)
{
    const fs::path folder(programFolder);
    UpdateJournal journal;
    for (const auto& file : files) {
        checkTargetInside(programFolder, file.path);
        noteMissingFolders(folder, file.path, journal.madeFolders);
        journal.files.push_back(
            {file.path, file.sha256, fs::exists(fs::symlink_status(folder / file.path))});
    }
    writeUpdateJournal(programFolder, journal);
    Replacement replacement(folder, stagedFolder, afterStep);
    // This first step comes after the journal is written and before any file moves.
    replacement.step();
    try {
        for (const auto& made : journal.madeFolders)
            replacement.makeFolder(made);
        for (const auto& file : journal.files)
            replacement.moveIntoPlace(file);
    } catch (const std::exception& failure) {
        // False from rollBackUpdate means some old files are still in the backup folder, so the
        // message names that folder.
        if (!rollBackUpdate(programFolder, journal))
            throw Error(std::string("Replacing files failed and not every file could be put "
                                    "back; the next start finishes putting back the old files "
                                    "kept in ")
                + (folder / backupFolderName).string() + ": " + failure.what());
        throw Error(
            std::string("Replacing files failed, the old files were put back: ") + failure.what());
    }
    commitUpdate(programFolder);
    // The final step runs only after the commit.
    replacement.step();
}

void checkTargetInside(const std::string& folder, const std::string& path)
{
    fs::path current(folder);
    const fs::path relative(path);
    // Walks from the folder one part at a time; the first part that does not exist ends the check,
    // since nothing below it exists either.
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        current /= *part;
        const auto status = fs::symlink_status(current);
        if (!fs::exists(status))
            return;
        if (fs::is_symlink(status))
            throw Error("Refused: " + path + " passes through a symbolic link");
        // Only the last part may be a regular file; every part before it must be a folder.
        const bool last = std::next(part) == relative.end();
        if (last ? !fs::is_regular_file(status) : !fs::is_directory(status))
            throw Error("Refused: " + path + " does not match the files in the program folder");
    }
}

} // namespace lumivane
