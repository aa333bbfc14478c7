#pragma once

#include "urllist/UrlListFormat.h"

#include <array>
#include <deque>
#include <istream>
#include <optional>
#include <string>

namespace lumivane::batch {

/// One row of the list as the desktop import makes it: numbered from 1 in
/// file order, ID and URL by the line format and the ID rule.
struct ListRow {
    long long index = 0; ///< 0-based position in the list
    std::string number;
    std::string id;
    std::string url;
};

/// Reads a URL list a piece at a time, so a list of any length costs one
/// buffer of memory; rows come out in file order.
class RowSource {
public:
    RowSource(std::istream& in, ListFormat format, int linkType);

    /// The next row, or nothing after the last; raises lumivane::Error when
    /// the stream fails before its end.
    std::optional<ListRow> next();

private:
    bool fill();

    std::istream& m_in;
    ListFormat m_format;
    int m_linkType;
    LineCutter m_cutter;
    std::deque<std::string> m_lines;
    std::array<char, 64 * 1024> m_buffer {};
    long long m_nextIndex = 0;
    bool m_ended = false;
};

/// What a list file holds, found in one pass without keeping its rows.
struct ListSurvey {
    long long rows = 0;
    /// "ROWS:HASH", the hash 16 hexadecimal digits of the SHA-256 of the rows: tells
    /// whether two reports came from the same list.
    std::string fingerprint;
};

/// Surveys the list; nothing when the stream fails.
std::optional<ListSurvey> surveyList(std::istream& in);

} // namespace lumivane::batch
