#pragma once

#include "platform/PrivateFile.h"

#include <optional>
#include <string>

namespace lumivane {

/// Where a profile's plaintext lives while it is read or written: dbsettings.sim beside the
/// program when that folder can be written, else a PrivateFile (mode 0600, in $XDG_RUNTIME_DIR
/// or the system's temporary folder), so a brand loads from a read-only (installed) program
/// folder. The file exists, empty, once this is made, and is
/// removed when it goes out of scope.
class TemporaryPlaintext {
public:
    /// Raises lumivane::Error when the file beside the program cannot be made for another
    /// reason than a folder that cannot be written (dbsettings.sim is a folder, say), or the
    /// private file cannot be made.
    explicit TemporaryPlaintext(const std::string& programFolder);
    ~TemporaryPlaintext();
    TemporaryPlaintext(const TemporaryPlaintext&) = delete;
    TemporaryPlaintext& operator=(const TemporaryPlaintext&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::optional<PrivateFile> m_private;
};

} // namespace lumivane
