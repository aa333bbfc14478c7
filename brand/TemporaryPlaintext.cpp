/*
 * Chooses where the profile's plaintext is written: a fixed file name in the program folder when
 * that file can be created, otherwise a private temporary location.
 */
#include "brand/TemporaryPlaintext.h"

#include "brand/ProfileFile.h"
#include "platform/Error.h"
#include "platform/ProgramFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace lumivane {

TemporaryPlaintext::TemporaryPlaintext(const std::string& programFolder)
{
    const auto beside = joinPath(programFolder, plaintextFileName);
    // Created with mode 0600 and truncated, then closed at once; only the path is kept, and any
    // old plaintext there is emptied.
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        m_path = beside;
        ::close(fd);
        return;
    }
    // Only permission and read-only errors fall back to the private location; any other failure
    // throws.
    if (errno != EACCES && errno != EPERM && errno != EROFS)
        throw Error("Cannot create file \"" + beside + "\". " + std::strerror(errno));
    m_private.emplace("lumivane-dbsettings");
    m_path = m_private->path();
}

TemporaryPlaintext::~TemporaryPlaintext()
{
    // Only the file beside the program is removed here; this destructor does not touch the
    // fallback path.
    if (!m_private) {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
}

} // namespace lumivane
