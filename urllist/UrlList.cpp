/*
 * Keeps the URL rows in a vector and reports each change to one optional observer: an "about to"
 * hook runs before the vector changes and a confirming hook runs after it. Alongside the rows it
 * tracks one followed position. remove, removeSelected, sortByColumn and clear shift or drop that
 * position so it keeps naming the same row. Sorting remembers the last column and direction
 * between calls.
 */
#include "urllist/UrlList.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace lumivane {

namespace {

// Returns the text a column sorts on. Status is also the fallback for any value outside the four
// enumerators.
const std::string& columnText(const UrlRow& row, UrlColumn column)
{
    switch (column) {
    case UrlColumn::number:
        return row.number;
    case UrlColumn::id:
        return row.id;
    case UrlColumn::url:
        return row.url;
    case UrlColumn::status:
        break;
    }
    return row.status;
}

} // namespace

void UrlList::append(UrlRow row)
{
    // Rows always arrive unselected, whatever the caller passed in.
    row.selected = false;
    // The new row's index is the current size, announced before the push.
    if (m_observer)
        m_observer->rowAboutToBeAppended(m_rows.size());
    m_rows.push_back(std::move(row));
    if (m_observer)
        m_observer->rowAppended(m_rows.size() - 1);
}

void UrlList::clear()
{
    if (m_observer)
        m_observer->rowsAboutToReset();
    m_rows.clear();
    m_followed.reset();
    if (m_observer)
        m_observer->rowsReset();
}

void UrlList::remove(std::size_t index)
{
    if (m_observer)
        m_observer->rowAboutToBeRemoved(index);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing the followed row stops following it, while a followed row below the removed one
    // moves up by one: followed 5, remove 2, followed becomes 4.
    if (m_followed == index)
        m_followed.reset();
    else if (m_followed && *m_followed > index)
        --*m_followed;
    if (m_observer)
        m_observer->rowRemoved(index);
}

void UrlList::removeSelected()
{
    if (m_observer)
        m_observer->rowsAboutToReset();
    // The followed row moves up by the number of selected rows above it, counted before erase_if
    // runs. For example, followed 3 with rows 0 and 2 selected becomes 1.
    if (m_followed) {
        const auto followed = m_rows.begin() + static_cast<std::ptrdiff_t>(*m_followed);
        if (followed->selected)
            m_followed.reset();
        else
            *m_followed -= static_cast<std::size_t>(std::count_if(
                m_rows.begin(), followed, [](const UrlRow& row) { return row.selected; }));
    }
    std::erase_if(m_rows, [](const UrlRow& row) { return row.selected; });
    if (m_observer)
        m_observer->rowsReset();
}

void UrlList::setNumber(std::size_t index, std::string number)
{
    m_rows.at(index).number = std::move(number);
    if (m_observer)
        m_observer->rowChanged(index);
}

void UrlList::setStatus(std::size_t index, std::string status, std::string reason)
{
    auto& row = m_rows.at(index);
    row.status = std::move(status);
    row.reason = std::move(reason);
    if (m_observer)
        m_observer->rowChanged(index);
}

void UrlList::setSelected(std::size_t index, bool selected)
{
    auto& row = m_rows.at(index);
    // An unchanged flag sends no notice.
    if (row.selected == selected)
        return;
    row.selected = selected;
    if (m_observer)
        m_observer->rowSelectionChanged(index);
}

void UrlList::setAllSelected(bool selected)
{
    for (auto& row : m_rows)
        row.selected = selected;
    if (m_observer)
        m_observer->selectionReset();
}

std::size_t UrlList::selectedCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const UrlRow& r) { return r.selected; }));
}

std::optional<std::size_t> UrlList::firstSelected() const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].selected)
            return i;
    }
    return std::nullopt;
}

// Returns 0 for an empty list.
long long UrlList::lastNumber() const
{
    if (m_rows.empty())
        return 0;
    const auto& text = m_rows.back().number;
    long long value = 0;
    // from_chars leaves value at 0 when the text does not start with a digit or minus sign, or is
    // out of range. It stops at the first non-digit, so "12a" reads as 12.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

void UrlList::sortByColumn(UrlColumn column)
{
    // m_sortColumn starts empty, so the first call keeps the initial ascending direction;
    // repeating the same column flips it.
    if (m_sortColumn == column)
        m_sortAscending = !m_sortAscending;
    m_sortColumn = column;
    const bool ascending = m_sortAscending;
    // Sorting positions rather than rows tells where the followed row goes.
    std::vector<std::size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), std::size_t {0});
    // std::string compares as unsigned bytes: "10" before "9", capitals first.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto& left = columnText(m_rows[a], column);
        const auto& right = columnText(m_rows[b], column);
        return ascending ? left < right : right < left;
    });
    if (m_observer)
        m_observer->rowsAboutToReset();
    // The old position is copied because m_followed is rewritten inside the loop; comparing
    // against m_followed itself could match a second, later index.
    const auto followed = m_followed;
    std::vector<UrlRow> sorted;
    sorted.reserve(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Rows are moved out of m_rows, which is then replaced wholesale, so no moved-from row
        // survives.
        sorted.push_back(std::move(m_rows[order[i]]));
        if (followed == order[i])
            m_followed = i;
    }
    m_rows = std::move(sorted);
    if (m_observer)
        m_observer->rowsReset();
}

void UrlList::setFollowedRow(std::optional<std::size_t> index)
{
    // An index past the end is stored as nullopt rather than kept.
    m_followed = index && *index < m_rows.size() ? index : std::nullopt;
}

} // namespace lumivane
