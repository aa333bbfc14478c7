#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumivane {

/// The values of a Windows-style INI text, parsed in one pass: section and key names match
/// without regard to case, the first section of a name and the first key of a name in it
/// count, values are trimmed, one pair of matching double or single quotes around a value is
/// removed, and values are cut to 2047 characters. Only sections and keys are kept, so the
/// memory follows what the text defines, not how many lines it has.
class IniContents {
public:
    IniContents() = default;
    explicit IniContents(std::istream& in);

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(
        std::string_view section, std::string_view key, const std::string& fallback) const;
    /// Decimal, or hexadecimal after "0x", "0X" or "$"; anything else gives the fallback.
    int readInteger(std::string_view section, std::string_view key, int fallback) const;
    /// An integer that is true when not 0.
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

private:
    using Keys = std::unordered_map<std::string, std::string>;
    std::unordered_map<std::string, Keys> m_sections;
};

/// The value as the INI reader gives it: trimmed, without one pair of matching quotes.
std::string_view iniValueText(std::string_view rawValue);

/// "[name]" gives name, trimmed; any other line gives nothing.
std::optional<std::string_view> iniSectionName(std::string_view line);

} // namespace lumivane
