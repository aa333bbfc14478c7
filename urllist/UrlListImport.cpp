/*
 * Turns typed text and list files into UrlList rows. Each loader reads the bottom row's number
 * first, clears the list, then appends through RowAppender. Numbering continues from the old list
 * (old last "7" gives 8, 9, ...), and the Total panel is refreshed after each row. A file read
 * that fails empties the list and throws an Error with the path and the errno text.
 */
#include "urllist/UrlListImport.h"

#include "platform/Error.h"
#include "urllist/RowIdentifiers.h"
#include "urllist/StatusPanels.h"
#include "urllist/UrlList.h"
#include "urllist/UrlListCommands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace lumivane {

namespace {

// Appends rows numbered base + 1, base + 2, ... with the total refreshed after each.
class RowAppender {
public:
    // m_next starts one past base, so base 0 numbers the first row 1.
    RowAppender(UrlList& list, StatusPanels& panels, long long base)
        : m_list(list)
        , m_panels(panels)
        , m_next(base + 1)
    {
    }

    void append(ListEntry entry)
    {
        // m_next is incremented after each use, so consecutive appends get consecutive numbers.
        m_list.append({std::to_string(m_next++), std::move(entry.id), std::move(entry.url)});
        refreshTotal(m_list, m_panels);
    }

private:
    UrlList& m_list;
    StatusPanels& m_panels;
    long long m_next;
};

Error readError(const std::string& path, int code)
{
    return Error("Cannot read the URL list file " + path + ": " + std::strerror(code)
        + ". The URL list has been emptied.");
}

// Only a regular file counts: a pipe would block the window until something
// writes to it, and a device such as /dev/urandom never ends.
bool fileExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(std::filesystem::status(path, ignored));
}

} // namespace

bool isBlank(std::string_view text)
{
    // Empty text also counts as blank, since all_of is true over no characters.
    return std::all_of(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

bool addUrl(UrlList& list, StatusPanels& panels, const std::string& text, int linkType)
{
    if (isBlank(text))
        return false;
    // The row keeps the text untrimmed; rowId derives the id from it and the link type.
    list.append({nextRowNumber(list), rowId(text, linkType), text});
    refreshTotal(list, panels);
    return true;
}

void loadListFile(
    UrlList& list, StatusPanels& panels, const std::string& path, ListFormat format, int linkType)
{
    if (path.empty() || !fileExists(path))
        return;
    // errno is cleared so a value left by earlier calls is not blamed on this open; EACCES is
    // reported when the open fails without setting errno.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    const int openError = in ? 0 : (errno ? errno : EACCES);
    loadListStream(list, panels, in, path, format, linkType, openError);
}

void loadListStream(UrlList& list, StatusPanels& panels, std::istream& in, const std::string& path,
    ListFormat format, int linkType, int openError)
{
    // Read before clear, because an emptied list reports lastNumber as 0.
    const long long base = list.lastNumber();
    list.clear();
    RowAppender rows(list, panels, base);
    errno = 0;
    // With an open error, readLines never runs, so complete is false and that error is reported.
    const bool complete = openError == 0 && readLines(in, [&](std::string_view line) {
        rows.append(parseLine(line, format, linkType));
    });
    if (complete)
        return;
    // The open error takes precedence, then errno from reading, then EIO when neither is set.
    const int code = openError ? openError : (errno ? errno : EIO);
    // The message says the list was emptied: rows read before the failure go too.
    if (!list.empty()) {
        list.clear();
        refreshTotal(list, panels);
    }
    throw readError(path, code);
}

bool loadTypedList(UrlList& list, StatusPanels& panels, std::string_view text, int linkType)
{
    if (isBlank(text))
        return false;
    // Taken before clear so the typed rows number on from the old bottom row.
    const long long base = list.lastNumber();
    list.clear();
    RowAppender rows(list, panels, base);
    LineCutter cutter([&](std::string_view line) {
        rows.append(parseLine(line, ListFormat::oneUrlPerLine, linkType));
    });
    cutter.feed(text);
    cutter.finish();
    return true;
}

} // namespace lumivane
