/*
 * Finds and starts the desktop's default web browser on a freedesktop system. defaultHttpCommand
 * builds XdgDirs from the environment and asks xdg-mime for the desktop id of the http handler.
 * When that id has no desktop entry on disk, it walks the mimeapps.list files in order of
 * precedence instead, and the Exec line of the chosen entry is the command. OpenInDefaultBrowser
 * checks the URL with allowOpening first, then hands the command and URL to browserCommandLine and
 * starts the result detached. Each lookup treats a missing file, variable or entry as empty rather
 * than failing.
 */
#include "platform/DefaultBrowser.h"

#include "platform/AsciiCase.h"
#include "platform/BrowserCommand.h"
#include "platform/OpenableUrl.h"
#include "platform/ProcessStarter.h"
#include "platform/TrimBlanks.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace lumivane {

namespace {

std::string environment(const char* name, const std::string& fallback)
{
    // An unset variable and one set to the empty string both give the fallback, so
    // XDG_CONFIG_HOME="" still yields home + "/.config".
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

std::vector<std::string> splitList(const std::string& text, char separator)
{
    std::vector<std::string> items;
    std::string item;
    // Appending one separator flushes the last item, and empty items are dropped, so "a::b:" gives
    // {"a", "b"}.
    for (const char c : text + separator) {
        if (c != separator) {
            item += c;
        } else if (!item.empty()) {
            items.push_back(item);
            item.clear();
        }
    }
    return items;
}

// The value of key in [group] of a desktop-entry-style file; empty when missing.
std::string iniValue(const std::string& path, const std::string& group, const std::string& key)
{
    // A missing or unreadable file reads no lines and gives empty. Group names match exactly, with
    // case, and a later header of the same group turns matching back on.
    std::ifstream in(path);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        line = std::string(trimBlanks(line));
        if (!line.empty() && line.front() == '[') {
            inGroup = line == "[" + group + "]";
        } else if (inGroup) {
            const auto equals = line.find('=');
            const std::string_view view(line);
            // Both sides of '=' are trimmed, and the first matching key of the group wins.
            if (equals != std::string::npos && trimBlanks(view.substr(0, equals)) == key)
                return std::string(trimBlanks(view.substr(equals + 1)));
        }
    }
    return {};
}

// mimeapps.list files from the most to the least important.
std::vector<std::string> mimeAppsFiles(const XdgDirs& dirs)
{
    // Config folders come before data folders, and home folders before system ones. Within each
    // folder the desktop-specific files go before the plain mimeapps.list, and the defaults.list
    // files of the data folders come last of all.
    std::vector<std::string> folders {dirs.configHome};
    folders.insert(folders.end(), dirs.configDirs.begin(), dirs.configDirs.end());
    folders.push_back(dirs.dataHome + "/applications");
    for (const auto& data : dirs.dataDirs)
        folders.push_back(data + "/applications");
    std::vector<std::string> files;
    for (const auto& folder : folders) {
        for (const auto& desktop : dirs.desktops)
            files.push_back(folder + "/" + desktop + "-mimeapps.list");
        files.push_back(folder + "/mimeapps.list");
    }
    for (const auto& data : dirs.dataDirs)
        files.push_back(data + "/applications/defaults.list");
    return files;
}

// A desktop id "vendor-app.desktop" may also live as "vendor/app.desktop".
std::vector<std::string> entryPaths(const std::string& folder, const std::string& desktopId)
{
    std::vector<std::string> paths {folder + "/" + desktopId};
    std::string nested = desktopId;
    // Dashes turn into slashes one at a time from the left, and each step is kept: "a-b-c.desktop"
    // gives "a-b-c.desktop", "a/b-c.desktop" and "a/b/c.desktop". The search restarts at the
    // replaced position, which now holds '/'.
    for (auto dash = nested.find('-'); dash != std::string::npos; dash = nested.find('-', dash)) {
        nested[dash] = '/';
        paths.push_back(folder + "/" + nested);
    }
    return paths;
}

std::string desktopEntryPath(const XdgDirs& dirs, const std::string& desktopId)
{
    // An empty id or one holding ".." finds nothing, so an id cannot climb out of an applications
    // folder.
    if (desktopId.empty() || desktopId.find("..") != std::string::npos)
        return {};
    std::vector<std::string> folders {dirs.dataHome};
    folders.insert(folders.end(), dirs.dataDirs.begin(), dirs.dataDirs.end());
    // dataHome is searched before the dataDirs, and the first regular file found wins. An error
    // from the check counts as not found.
    for (const auto& folder : folders) {
        for (const auto& path : entryPaths(folder + "/applications", desktopId)) {
            std::error_code error;
            if (std::filesystem::is_regular_file(path, error))
                return path;
        }
    }
    return {};
}

std::string askXdgMime()
{
    // stderr is discarded, so a missing xdg-mime gives empty output rather than a message.
    FILE* pipe = popen("xdg-mime query default x-scheme-handler/http 2>/dev/null", "r");
    if (!pipe)
        return {};
    std::string answer;
    char chunk[256];
    while (const auto got = std::fread(chunk, 1, sizeof chunk, pipe))
        answer.append(chunk, got);
    pclose(pipe);
    // Only the first line of output, trimmed, is taken as the desktop id.
    return std::string(trimBlanks(std::string_view(answer).substr(0, answer.find('\n'))));
}

} // namespace

XdgDirs XdgDirs::fromEnvironment()
{
    const std::string home = environment("HOME", "");
    XdgDirs dirs;
    dirs.configHome = environment("XDG_CONFIG_HOME", home + "/.config");
    dirs.configDirs = splitList(environment("XDG_CONFIG_DIRS", "/etc/xdg"), ':');
    dirs.dataHome = environment("XDG_DATA_HOME", home + "/.local/share");
    dirs.dataDirs = splitList(environment("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':');
    for (const auto& desktop : splitList(environment("XDG_CURRENT_DESKTOP", ""), ':'))
        dirs.desktops.push_back(lowerAscii(desktop));
    return dirs;
}

std::string defaultHandlerFromMimeApps(const XdgDirs& dirs, const std::string& mimeType)
{
    for (const auto& file : mimeAppsFiles(dirs)) {
        const auto handlers = iniValue(file, "Default Applications", mimeType);
        // A listed handler whose desktop entry is missing is skipped, so the next id or the next
        // file can answer.
        for (const auto& id : splitList(handlers, ';')) {
            if (!desktopEntryPath(dirs, id).empty())
                return id;
        }
    }
    return {};
}

std::string desktopEntryExec(const XdgDirs& dirs, const std::string& desktopId)
{
    const auto path = desktopEntryPath(dirs, desktopId);
    return path.empty() ? std::string() : iniValue(path, "Desktop Entry", "Exec");
}

std::string defaultHttpCommand()
{
    const auto dirs = XdgDirs::fromEnvironment();
    auto id = askXdgMime();
    // The xdg-mime answer is kept only if its entry exists. Otherwise, and also when xdg-mime
    // printed nothing, the mimeapps.list files decide. An empty id leads to an empty command.
    if (desktopEntryPath(dirs, id).empty())
        id = defaultHandlerFromMimeApps(dirs, "x-scheme-handler/http");
    return desktopEntryExec(dirs, id);
}

bool openWithBrowserCommand(
    const std::string& command, const std::string& url, const ProcessStart& start)
{
    const auto argv = browserCommandLine(command, url);
    // An empty result from browserCommandLine starts nothing and gives false.
    return argv && start(*argv);
}

bool OpenInDefaultBrowser(const std::string& url)
{
    // mailto is not allowed here, so only http and https links reach the browser.
    if (!allowOpening(url, false))
        return false;
    return openWithBrowserCommand(defaultHttpCommand(), url, startDetached);
}

} // namespace lumivane
