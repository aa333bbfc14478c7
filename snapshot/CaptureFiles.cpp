/*
 * Reads the files the capture options name, once: the cookies file, parsed against the given time;
 * the style and script texts; and an ad filter. The filter is compiled from the --block-ads lists
 * found under the XDG data folders, followed by any --filter-list files in the order given. A file
 * that cannot be read, a --block-ads list that is not found, and a cookies file that fails to
 * parse each become a CaptureOptionError naming the option and the path.
 */
#include "snapshot/CaptureFiles.h"

#include "snapshot/AdFilter.h"
#include "snapshot/CaptureOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumivane {

namespace {

// Reads in binary so the bytes are unchanged. Only the input stream's state is checked, so an
// empty file gives an empty string rather than an error.
std::string readWhole(const std::string& option, const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file)
        text << file.rdbuf();
    if (!file || file.bad())
        throw CaptureOptionError(
            option + " \"" + path + "\": the file cannot be read (" + std::strerror(errno) + ")");
    return text.str();
}

// Returns the first folder, in the given order, that holds a regular file of that name; a
// filesystem error counts as absent. On failure the message lists every folder searched.
std::string foundList(const std::string& name, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder + "/" + name, error))
            return folder + "/" + name;
    }
    std::string looked;
    for (const std::string& folder : folders)
        looked += (looked.empty() ? "" : ", ") + folder;
    throw CaptureOptionError("--block-ads: " + name + " was not found (looked in " + looked
        + "); install the package webext-ublock-origin-chromium, which ships EasyList and "
          "EasyPrivacy, or name filter lists with --filter-list FILE");
}

std::shared_ptr<const AdFilter> readAdFilter(const CaptureOptions& options)
{
    std::vector<std::string> texts;
    if (options.blockAds) {
        // An unset variable is passed on as an empty string.
        const char* dataDirs = std::getenv("XDG_DATA_DIRS");
        const auto folders = blockAdsFolders(dataDirs ? dataDirs : "");
        for (const std::string& name : blockAdsListNames())
            texts.push_back(readWhole("--block-ads", foundList(name, folders)));
    }
    for (const std::string& list : options.filterLists)
        texts.push_back(readWhole("--filter-list", list));
    // Texts go in the order read: the block-ads lists in blockAdsListNames() order, then the
    // filter-list files.
    return std::make_shared<const AdFilter>(compileFilterLists(texts));
}

} // namespace

CaptureFiles readCaptureFiles(const CaptureOptions& options, std::int64_t now)
{
    CaptureFiles files;
    if (!options.cookiesFile.empty()) {
        try {
            files.cookies = parseCookiesFile(readWhole("--cookies", options.cookiesFile), now);
        } catch (const CaptureOptionError&) {
            throw;
        } catch (const Error& error) {
            throw CaptureOptionError("--cookies \"" + options.cookiesFile + "\": " + error.what());
        }
    }
    if (!options.styleFile.empty())
        files.style = readWhole("--style", options.styleFile);
    if (!options.scriptFile.empty())
        files.script = readWhole("--script", options.scriptFile);
    // Without either option, adFilter stays null.
    if (options.blockAds || !options.filterLists.empty())
        files.adFilter = readAdFilter(options);
    return files;
}

} // namespace lumivane
