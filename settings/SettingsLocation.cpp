/*
 * Chooses which config.ini the desktop program loads and saves. That is the one beside the program
 * while that folder is writable; otherwise it is a per-user file under the XDG configuration
 * folder, seeded from the program folder's file until it exists. prepareSettingsFolder then
 * creates the per-user folders before a save.
 */
#include "settings/SettingsLocation.h"

#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivane {

namespace {

constexpr const char* fileName = "config.ini";

std::string homeFolder()
{
    // $HOME comes first, then the password database entry of the effective user, then the root
    // folder.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir)
        return user->pw_dir;
    return "/";
}

// The base folder of user configuration; a relative $XDG_CONFIG_HOME is ignored.
std::string userConfigFolder()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    return joinPath(homeFolder(), ".config");
}

} // namespace

SettingsFiles settingsFiles(const std::string& programFolder)
{
    const std::string beside = joinPath(programFolder, fileName);
    // AT_EACCESS checks with the effective ids, matching the geteuid lookup of the home folder.
    if (::faccessat(AT_FDCWD, programFolder.c_str(), W_OK, AT_EACCESS) == 0)
        return {beside, beside};
    const std::string own = joinPath(joinPath(userConfigFolder(), "lumivane"), fileName);
    std::error_code error;
    // An error while checking counts as absent, so the program folder's file gives the starting
    // values.
    const bool started = std::filesystem::exists(own, error);
    return {started ? own : beside, own};
}

void prepareSettingsFolder(const SettingsFiles& files)
{
    // Folders made for the user's settings are the user's alone.
    std::filesystem::path made;
    // Each prefix of the path is made in turn. mkdir failures, including on folders that already
    // exist, are ignored, and existing folders keep their modes.
    for (const auto& part : std::filesystem::path(files.save).parent_path()) {
        made /= part;
        ::mkdir(made.c_str(), 0700);
    }
}

} // namespace lumivane
