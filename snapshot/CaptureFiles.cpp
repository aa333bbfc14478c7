#include "snapshot/CaptureFiles.h"

#include "snapshot/CaptureOptions.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lumivane {

namespace {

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
    return files;
}

} // namespace lumivane
