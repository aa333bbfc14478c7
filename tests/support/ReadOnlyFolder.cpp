/*
 * Makes a folder read-only while the object lives. A normal user gets chmod 0555, undone with the
 * saved mode. Root gets a read-only bind mount in a private mount namespace, detached in the
 * destructor.
 */
#include "tests/support/ReadOnlyFolder.h"

#include "tests/support/SmallFolder.h"

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivane::test {

ReadOnlyFolder::ReadOnlyFolder(std::string path)
    : m_path(std::move(path))
{
    if (::geteuid() != 0) {
        struct stat info { };
        // m_mode is restored only when m_made is true, so a failed stat's zeroed info is never
        // applied.
        m_made = ::stat(m_path.c_str(), &info) == 0 && ::chmod(m_path.c_str(), 0555) == 0;
        m_mode = info.st_mode & 07777;
        return;
    }
    m_failure = enterPrivateMountNamespace();
    if (!m_failure.empty())
        return;
    if (::mount(m_path.c_str(), m_path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        m_failure = std::string("no bind mount: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
    // The read-only flag takes effect only in a remount of the bind. m_mounted is already set, so
    // the destructor detaches even if this step fails.
    if (::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        m_failure = std::string("no read-only remount: ") + std::strerror(errno);
        return;
    }
    m_made = true;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_mounted)
        ::umount2(m_path.c_str(), MNT_DETACH);
    else if (m_made)
        ::chmod(m_path.c_str(), m_mode);
}

} // namespace lumivane::test
