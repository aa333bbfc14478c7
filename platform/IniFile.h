#pragma once

#include "platform/IniContents.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

struct IniEntry {
    std::string key;
    std::string value;
};

/// A Windows-style INI file, read as IniContents describes; writing a key
/// replaces its line in place (or adds it) and keeps every other line.
/// Every read opens the file again, as the Windows INI functions do; read() parses
/// it once for a caller that reads several keys.
class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& path() const { return m_path; }

    /// The file as it is now, parsed once; a missing or unreadable file has no keys.
    IniContents read() const;

    std::string readString(
        std::string_view section, std::string_view key, const std::string& fallback) const;
    /// Decimal, or hexadecimal after "0x", "0X" or "$"; anything else gives the fallback.
    int readInteger(std::string_view section, std::string_view key, int fallback) const;
    /// An integer that is true when not 0.
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    /// Raises "Unable to write to <path>" when the file cannot be written; see
    /// replaceFileContents for links, modes and read-only folders.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    /// Sets every key with one rewrite of the file: a failure or a kill leaves
    /// the old file or the new one, never a mix. Raises as writeString.
    void writeStrings(std::string_view section, const std::vector<IniEntry>& entries);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);

private:
    std::string m_path;
};

/// The integer rule of the INI reader, on its own for tests and other readers.
std::optional<int> parseIniInteger(std::string_view text);

} // namespace lumivane
