/*
 * Creates a uniquely named, owner-only file in the user's runtime folder, or else the temporary
 * folder, and deletes it when its owner is destroyed. It also tests whether a folder can take new
 * files.
 */
#include "platform/PrivateFile.h"

#include "platform/Error.h"
#include "platform/ProgramFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace lumivane {

namespace {

std::string privateFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // An unset, empty or non-folder $XDG_RUNTIME_DIR falls back to the temporary folder. The
    // error_code overloads keep both lookups from throwing.
    if (runtime && *runtime && std::filesystem::is_directory(runtime, error))
        return runtime;
    return std::filesystem::temp_directory_path(error).string();
}

} // namespace

PrivateFile::PrivateFile(const std::string& namePrefix)
{
    std::string pattern = joinPath(privateFolder(), namePrefix + "-XXXXXX");
    // mkstemp replaces the six X's in place, which is why pattern is a mutable copy. The
    // descriptor is closed at once because only the name is kept.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw Error("Cannot create file \"" + pattern + "\". " + std::strerror(errno));
    ::close(fd);
    m_path = pattern;
}

PrivateFile::~PrivateFile()
{
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

bool isWritableFolder(const std::string& folder)
{
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace lumivane
