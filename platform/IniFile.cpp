/*
 * Reads INI files through IniContents and writes them by editing their lines. A write reads every
 * line of the file and sets each key with setKey, which uses locate to find the first section of
 * that name and the key in it. It then hands the whole text to replaceFileContents, so lines the
 * write did not touch keep their text and order. Each read opens and parses the file again.
 */
#include "platform/IniFile.h"

#include "platform/AsciiCase.h"
#include "platform/Error.h"
#include "platform/FileReplace.h"
#include "platform/TrimBlanks.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace lumivane {

namespace {

std::vector<std::string> readLines(std::istream& in)
{
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // A trailing '\r' is dropped so that CRLF and LF files give the same lines; writeLines
        // puts CRLF back on every line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Lines to rewrite: a file that exists but cannot be read fails the write, so
// its other lines are never replaced by ours alone.
std::vector<std::string> readLinesForWriting(const std::string& path)
{
    std::error_code error;
    // A missing file is treated as an empty one, so a first write creates it holding only the
    // written keys.
    if (!std::filesystem::exists(path, error))
        return {};
    std::ifstream in(path, std::ios::binary);
    auto lines = readLines(in);
    // A failed open or a read error throws here, before anything is written.
    if (!in.is_open() || in.bad())
        throw Error("Unable to write to " + path);
    return lines;
}

// "key=value" gives key, trimmed; any other line gives nothing.
std::optional<std::string_view> keyName(std::string_view line)
{
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return trimBlanks(line.substr(0, equals));
}

struct Position {
    std::optional<std::size_t> section;
    std::optional<std::size_t> key;
    std::size_t sectionEnd = 0; // one past the last non-blank line of the section
};

Position locate(
    const std::vector<std::string>& lines, std::string_view section, std::string_view key)
{
    Position found;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = iniSectionName(lines[i])) {
            // Only the first section of the name is searched, matching IniContents, which also
            // reads the first one.
            if (inside)
                break;
            inside = equalsIgnoringAsciiCase(*name, section);
            if (inside) {
                found.section = i;
                found.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside)
            continue;
        // sectionEnd moves past non-blank lines only, so a new key goes before the blank lines
        // that part this section from the next.
        if (!trimBlanks(lines[i]).empty())
            found.sectionEnd = i + 1;
        const auto name = keyName(lines[i]);
        // The first matching key wins, as in the reader, and names compare without regard to ASCII
        // case.
        if (!found.key && name && equalsIgnoringAsciiCase(*name, key))
            found.key = i;
    }
    return found;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    replaceFileContents(path, text);
}

void setKey(std::vector<std::string>& lines, std::string_view section, std::string_view key,
    std::string_view value)
{
    const auto found = locate(lines, section, key);
    // The line is rebuilt from the caller's key and value, so a replaced line takes the caller's
    // spelling of the key and loses its old spacing.
    std::string line = std::string(key) + "=" + std::string(value);
    if (found.key) {
        lines[*found.key] = std::move(line);
    } else if (found.section) {
        // For example, lines "[A]", "x=1", "", "[B]" with y=2 set in A give sectionEnd 2, so "y=2"
        // is inserted before the blank line.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(found.sectionEnd), line);
    } else {
        // A missing section is appended at the end, with the key under it.
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::move(line));
    }
}

} // namespace

IniFile::IniFile(std::string path)
    : m_path(std::move(path))
{
}

IniContents IniFile::read() const
{
    std::ifstream in(m_path, std::ios::binary);
    // A file that cannot be opened reads no lines, giving contents with no keys.
    return IniContents(in);
}

std::string IniFile::readString(
    std::string_view section, std::string_view key, const std::string& fallback) const
{
    return read().readString(section, key, fallback);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) const
{
    return read().readInteger(section, key, fallback);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const
{
    return read().readBool(section, key, fallback);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    writeStrings(section, {{std::string(key), std::string(value)}});
}

void IniFile::writeStrings(std::string_view section, const std::vector<IniEntry>& entries)
{
    auto lines = readLinesForWriting(m_path);
    // Each entry is located afresh, since an insert by the previous entry shifts the indexes.
    for (const auto& entry : entries)
        setKey(lines, section, entry.key, entry.value);
    writeLines(m_path, lines);
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

std::optional<int> parseIniInteger(std::string_view text)
{
    bool negative = false;
    // One sign may come before the prefix, so "-$10" gives -16 and "+-5" fails.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with("$")) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // An empty text, or a sign or prefix with no digits after it, gives nothing.
    if (text.empty())
        return std::nullopt;

    long long value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // Checking after each digit keeps value within long long however long the text is. The
        // limit is INT_MAX + 1 so that the magnitude of INT_MIN can still be negated.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // With a 32-bit int, "-2147483648" passes as INT_MIN, while "2147483648" exceeds INT_MAX and
    // gives nothing.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace lumivane
