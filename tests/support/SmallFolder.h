#pragma once

#include <cstddef>
#include <string>

namespace lumivane::test {

/// Mounts a file system of `bytes` bytes on a folder while it lives, in a mount namespace of
/// the process's own, so writes there run out of space as on a full disk. Needs root and a
/// process without threads; made() says whether it worked, and a test skips when it did not.
class SmallFolder {
public:
    SmallFolder(std::string path, std::size_t bytes);
    ~SmallFolder();
    SmallFolder(const SmallFolder&) = delete;
    SmallFolder& operator=(const SmallFolder&) = delete;

    bool made() const { return m_made; }
    /// Why it could not be made.
    const std::string& failure() const { return m_failure; }

private:
    std::string m_path;
    bool m_made = false;
    std::string m_failure;
};

/// Gives this process a mount namespace of its own, so mounts made later never reach the
/// machine's; the failure's reason, or empty.
std::string enterPrivateMountNamespace();

} // namespace lumivane::test
