#pragma once

#include <string>

namespace lumivane {

/// Where the desktop program loads its settings from and saves them to.
struct SettingsFiles {
    std::string load;
    std::string save;
};

/// config.ini in the program folder while the user may write that folder.
/// Otherwise (an installed copy) the user's own lumivane/config.ini under
/// $XDG_CONFIG_HOME, else ~/.config; until that file exists, the program
/// folder's config.ini gives the starting values.
SettingsFiles settingsFiles(const std::string& programFolder);

/// Makes the folder the settings are saved in (mode 0700); a failure shows at the save.
void prepareSettingsFolder(const SettingsFiles& files);

} // namespace lumivane
