/*
 * Mounts a tmpfs of a given size on a folder inside a private mount namespace while the object
 * lives, and keeps the reason when it cannot.
 */
#include "tests/support/SmallFolder.h"

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace lumivane::test {

std::string enterPrivateMountNamespace()
{
    // Making every mount private after unshare stops later mounts from propagating to the
    // machine's shared mounts.
    if (::unshare(CLONE_NEWNS) != 0
        || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("no mount namespace of its own: ") + std::strerror(errno);
    return {};
}

SmallFolder::SmallFolder(std::string path, std::size_t bytes)
    : m_path(std::move(path))
{
    if (::geteuid() != 0) {
        m_failure = "only root can mount a small file system";
        return;
    }
    m_failure = enterPrivateMountNamespace();
    if (!m_failure.empty())
        return;
    const std::string options = "size=" + std::to_string(bytes);
    // The tmpfs hides whatever the folder held until the destructor's lazy detach.
    if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        m_failure = std::string("no tmpfs: ") + std::strerror(errno);
        return;
    }
    m_made = true;
}

SmallFolder::~SmallFolder()
{
    if (m_made)
        ::umount2(m_path.c_str(), MNT_DETACH);
}

} // namespace lumivane::test
