#pragma once

#include <string>

namespace lumivane::test {

/// Makes a folder read-only for this process while it lives, the superuser included: a
/// read-only bind mount in a mount namespace of the process's own when it runs as root (a
/// process with threads cannot enter one), else its permissions. made() says whether it
/// worked; a test skips when it did not.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool made() const { return m_made; }
    /// Why it could not be made.
    const std::string& failure() const { return m_failure; }

private:
    std::string m_path;
    bool m_mounted = false;
    unsigned m_mode = 0;
    bool m_made = false;
    std::string m_failure;
};

} // namespace lumivane::test
