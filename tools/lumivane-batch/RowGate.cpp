/*
 * Decides when a planned row may start loading. A row waits while a row with the same id is
 * loading or waiting ahead of it, or while its host already has m_perHost pages loading. Ids and
 * hosts are counted in maps whose entries are erased at zero, so a key is present only while its
 * count is positive. started and ended must each be called once per loading row, with the same
 * URL, so the counts return to zero.
 */
#include "tools/lumivane-batch/RowGate.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace lumivane::batch {

namespace {

bool isSchemeCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+'
        || c == '-' || c == '.';
}

// Erasing at zero or below keeps has() true only for positive counts.
void count(std::unordered_map<std::string, int>& counts, const std::string& key, int step)
{
    const int total = counts[key] += step;
    if (total <= 0)
        counts.erase(key);
}

bool has(const std::unordered_map<std::string, int>& counts, const std::string& key)
{
    return counts.count(key) != 0;
}

} // namespace

std::string hostOf(const std::string& url)
{
    std::string_view text(url);
    const auto first = text.find_first_not_of(" \t");
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
    const auto scheme = text.find("://");
    const auto pathStart = text.find_first_of("/?#\\");
    if (scheme != std::string_view::npos && scheme > 0 && scheme <= pathStart
        && std::all_of(
            text.begin(), text.begin() + static_cast<std::ptrdiff_t>(scheme), isSchemeCharacter)) {
        text.remove_prefix(scheme + 3);
    } else {
        // "about:blank" names no host; "example.com:8080/a" is a host and its port.
        const auto colon = text.find(':');
        if (colon != std::string_view::npos && colon < pathStart
            && !(colon + 1 < text.size() && text[colon + 1] >= '0' && text[colon + 1] <= '9'))
            return {};
    }
    std::string_view authority = text.substr(0, text.find_first_of("/?#\\"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    // A bracketed IPv6 host keeps its brackets and ends after "]", so "[::1]:80" gives "[::1]".
    const auto end = authority.empty() || authority.front() != '[' ? authority.find(':')
                                                                   : authority.find(']') + 1;
    return lowerAscii(authority.substr(0, std::min(end, authority.size())));
}

bool RowGate::mayStart(const PlannedRow& row) const
{
    // Waiting ids are checked too, so a new row cannot overtake an earlier waiting row with the
    // same id.
    return !has(m_idsLoading, row.row.id) && !has(m_idsWaiting, row.row.id)
        && hostFree(hostOf(row.row.url));
}

void RowGate::wait(PlannedRow row)
{
    count(m_idsWaiting, row.row.id, 1);
    std::string host = hostOf(row.row.url);
    m_waiting.push_back({std::move(row), std::move(host)});
}

std::optional<PlannedRow> RowGate::takeReady()
{
    std::unordered_set<std::string> idsBefore;
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        const std::string& id = it->row.row.id;
        // Rows are tried in waiting order. idsBefore holds the ids of rows already passed over, so
        // no row starts ahead of an earlier one with its id. A row whose host is busy does not
        // block rows of other hosts.
        if (!has(m_idsLoading, id) && !idsBefore.count(id) && hostFree(it->host)) {
            PlannedRow row = std::move(it->row);
            m_waiting.erase(it);
            count(m_idsWaiting, row.row.id, -1);
            return row;
        }
        idsBefore.insert(id);
    }
    return std::nullopt;
}

std::deque<PlannedRow> RowGate::takeWaiting()
{
    std::deque<PlannedRow> rows;
    for (Waiting& waiting : m_waiting)
        rows.push_back(std::move(waiting.row));
    // Only the waiting state is cleared; loading counts stay until ended is called.
    m_waiting.clear();
    m_idsWaiting.clear();
    return rows;
}

void RowGate::started(const PlannedRow& row)
{
    count(m_idsLoading, row.row.id, 1);
    count(m_hostPages, hostOf(row.row.url), 1);
}

void RowGate::ended(const PlannedRow& row)
{
    count(m_idsLoading, row.row.id, -1);
    count(m_hostPages, hostOf(row.row.url), -1);
}

bool RowGate::hostFree(const std::string& host) const
{
    // A limit of 0 or less means no limit, and a URL without a host is never held back.
    if (m_perHost <= 0 || host.empty())
        return true;
    const auto pages = m_hostPages.find(host);
    return pages == m_hostPages.end() || pages->second < m_perHost;
}

} // namespace lumivane::batch
