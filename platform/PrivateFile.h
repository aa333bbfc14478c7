#pragma once

#include <string>

namespace lumivane {

/// A fresh, empty file only its owner can read or write (mode 0600, made by mkstemp) in
/// $XDG_RUNTIME_DIR or, without one, the system's temporary folder; removed when this goes out
/// of scope. For data that must not lie where others could read it or where it cannot be
/// written (a read-only program folder).
class PrivateFile {
public:
    /// namePrefix starts the file's name. Raises lumivane::Error when no file can be made.
    explicit PrivateFile(const std::string& namePrefix);
    ~PrivateFile();
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

/// True when files can be made in folder (it is not read-only for this process).
bool isWritableFolder(const std::string& folder);

} // namespace lumivane
