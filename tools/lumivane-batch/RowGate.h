#pragma once

#include "tools/lumivane-batch/RowPlanner.h"

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

namespace lumivane::batch {

/// The host a page of this address comes from, lower-case, without user or
/// port, read as the browser reads a typed address ("example.com/a" is on
/// example.com); empty for addresses of no host (file:, data:, about:).
std::string hostOf(const std::string& url);

/// Which rows read from the list may start now. A row waits while a row with
/// its ID loads or waits before it, so the later row of an ID writes its file
/// after the earlier one; and while its host already has `perHost` pages (0:
/// no limit), so a list of one site's pages does not hammer that site. Rows
/// of other hosts start meanwhile; among the rows that may start, the first in
/// list order goes first.
class RowGate {
public:
    /// Rows read ahead of the list while looking for one that may start.
    static constexpr std::size_t maxWaiting = 1000;

    explicit RowGate(int perHost)
        : m_perHost(perHost)
    {
    }

    /// Whether a row just read from the list may start now.
    bool mayStart(const PlannedRow& row) const;
    /// Keeps a row that may not start yet.
    void wait(PlannedRow row);
    /// The first waiting row that may start now, no longer waiting.
    std::optional<PlannedRow> takeReady();
    /// All waiting rows in list order, none waiting after.
    std::deque<PlannedRow> takeWaiting();
    bool full() const { return m_waiting.size() >= maxWaiting; }
    bool anyWaiting() const { return !m_waiting.empty(); }

    void started(const PlannedRow& row);
    void ended(const PlannedRow& row);

private:
    struct Waiting {
        PlannedRow row;
        std::string host;
    };

    bool hostFree(const std::string& host) const;

    int m_perHost;
    std::deque<Waiting> m_waiting;
    std::unordered_map<std::string, int> m_idsWaiting;
    std::unordered_map<std::string, int> m_idsLoading;
    std::unordered_map<std::string, int> m_hostPages;
};

} // namespace lumivane::batch
