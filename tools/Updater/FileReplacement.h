#pragma once

#include "online/UpdateManifest.h"

#include <functional>
#include <string>
#include <vector>

namespace lumivane {

/// Called after each step that changes the program folder.
using UpdateStepHook = std::function<void()>;

/// Moves each staged file (stagedFolder/path) over its target (programFolder/path), checking
/// each target with checkTargetInside right before it is touched. Before the first move it
/// writes the update journal; a file it replaces goes to the backup folder first and lends the
/// new file its permissions. Every step is a rename, so a process stopped anywhere leaves a
/// folder finishUnfinishedUpdate can make wholly old or wholly new. When a step fails, every
/// file already replaced is put back and lumivane::Error is raised; on success the backup
/// folder and the journal are removed.
void replaceFiles(const std::string& programFolder, const std::string& stagedFolder,
    const std::vector<UpdateFile>& files, const UpdateStepHook& afterStep = {});

/// Raises lumivane::Error unless folder/path can be written without leaving folder: no part
/// of it below folder is a symbolic link, the parts before the last are folders where they
/// exist, and the last is a regular file where it exists.
void checkTargetInside(const std::string& folder, const std::string& path);

} // namespace lumivane
