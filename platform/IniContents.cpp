/*
 * Parses INI text into a map of sections, each holding a map of keys, with both kinds of name
 * lower-cased, and answers typed lookups from it. The parser keeps the first of each section and
 * the first of each key. readInteger and readBool go through parseIniInteger and fall back for
 * anything it rejects.
 */
#include "platform/IniContents.h"

#include "platform/AsciiCase.h"
#include "platform/IniFile.h"
#include "platform/TrimBlanks.h"

namespace lumivane {

namespace {

constexpr std::size_t maxValueLength = 2047;

} // namespace

std::string_view iniValueText(std::string_view rawValue)
{
    auto value = trimBlanks(rawValue);
    // At least two characters are needed, so a lone quote stays, and a value opened and closed by
    // different quote marks keeps both.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

std::optional<std::string_view> iniSectionName(std::string_view line)
{
    line = trimBlanks(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    // Text after the first ']' is ignored, so "[ Main ] x" gives "Main".
    return trimBlanks(line.substr(1, close - 1));
}

IniContents::IniContents(std::istream& in)
{
    Keys* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (const auto name = iniSectionName(line)) {
            // A section named again later adds nothing: the first one counts.
            const auto [section, added] = m_sections.try_emplace(lowerAscii(*name));
            current = added ? &section->second : nullptr;
            continue;
        }
        const auto equals = line.find('=');
        // Lines before the first section, and lines of a repeated section, have no current map and
        // are skipped.
        if (!current || equals == std::string::npos)
            continue;
        const std::string_view view(line);
        // try_emplace keeps the first value of a repeated key.
        current->try_emplace(lowerAscii(trimBlanks(view.substr(0, equals))),
            std::string(iniValueText(view.substr(equals + 1)).substr(0, maxValueLength)));
    }
}

std::optional<std::string> IniContents::value(std::string_view section, std::string_view key) const
{
    const auto found = m_sections.find(lowerAscii(section));
    if (found == m_sections.end())
        return std::nullopt;
    const auto entry = found->second.find(lowerAscii(key));
    if (entry == found->second.end())
        return std::nullopt;
    return entry->second;
}

std::string IniContents::readString(
    std::string_view section, std::string_view key, const std::string& fallback) const
{
    return value(section, key).value_or(fallback);
}

int IniContents::readInteger(std::string_view section, std::string_view key, int fallback) const
{
    // A missing key reads as "", which parseIniInteger rejects, so the fallback is returned.
    return parseIniInteger(readString(section, key, {})).value_or(fallback);
}

bool IniContents::readBool(std::string_view section, std::string_view key, bool fallback) const
{
    // The fallback passes through as 1 or 0, so a missing or non-numeric value gives the fallback
    // itself, while "0x0" gives false.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

} // namespace lumivane
