#include "brand/TemporaryPlaintext.h"

#include "brand/ProfileFile.h"
#include "platform/Error.h"
#include "platform/ProgramFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace lumivane {

namespace {

std::string privateFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    if (runtime && *runtime && std::filesystem::is_directory(runtime, error))
        return runtime;
    return std::filesystem::temp_directory_path(error).string();
}

} // namespace

TemporaryPlaintext::TemporaryPlaintext(const std::string& programFolder)
{
    const auto beside = joinPath(programFolder, plaintextFileName);
    int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        m_path = beside;
    } else if (errno != EACCES && errno != EPERM && errno != EROFS) {
        throw Error("Cannot create file \"" + beside + "\". " + std::strerror(errno));
    } else {
        std::string pattern = joinPath(privateFolder(), "lumivane-dbsettings-XXXXXX");
        fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw Error("Cannot create file \"" + pattern + "\". " + std::strerror(errno));
        m_path = pattern;
    }
    ::close(fd);
}

TemporaryPlaintext::~TemporaryPlaintext()
{
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

} // namespace lumivane
