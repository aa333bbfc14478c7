/*
 * Tests UrlList and the commands that act on it: row numbering, sorting by a column, selection,
 * deleting, retrying, status reasons and the followed row. listNumbered builds small lists whose
 * id and URL are derived from each row's number, so after any reorder the url column shows that
 * whole rows moved. Sorting compares bytes, reverses when the same column is sorted again, and
 * keeps the last direction for a new column. The followed row is a position that shifts with
 * removals and sorts and is gone when its row is removed or the list is cleared.
 */
#include "tests/support/FakeMessageDialog.h"
#include "urllist/StatusPanels.h"
#include "urllist/UrlList.h"
#include "urllist/UrlListCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace lumivane;
using lumivane::test::FakeMessageDialog;

namespace {

// Row n gets id "idn" and URL "un", which ties every column back to the original number.
UrlList listNumbered(std::initializer_list<const char*> numbers)
{
    UrlList list;
    for (const char* n : numbers) {
        UrlRow row;
        row.number = n;
        row.id = std::string("id") + n;
        row.url = std::string("u") + n;
        list.append(row);
    }
    return list;
}

// Reads one field of every row through a member pointer, in list order.
std::vector<std::string> column(const UrlList& list, std::string UrlRow::*field)
{
    std::vector<std::string> result;
    for (std::size_t i = 0; i < list.count(); ++i)
        result.push_back(list.row(i).*field);
    return result;
}

// Records only the Total text, to check whether a command refreshes it.
struct TotalPanel : StatusPanels {
    void setTotalText(const std::string& text) override { total = text; }
    void setDoneText(const std::string&) override { }
    void setSuccessText(const std::string&) override { }
    void setErrorText(const std::string&) override { }
    // Starts as "Total:" so an untouched panel differs from any written text.
    std::string total = "Total:";
};

using Strings = std::vector<std::string>;

} // namespace

TEST(UrlListNumbering, NextNumberFollowsTheBottomRow)
{
    EXPECT_EQ(nextRowNumber(UrlList {}), "1");
    EXPECT_EQ(nextRowNumber(listNumbered({"1", "7"})), "8");
    // The bottom row counts, not the largest: 12 above 3 gives 4.
    EXPECT_EQ(nextRowNumber(listNumbered({"12", "3"})), "4") << "the bottom row, not the largest";
}

TEST(UrlListNumbering, SortingByNumberIsByteWiseAndMovesWholeRows)
{
    auto list = listNumbered({"9", "10", "2"});
    // Numbers compare as strings, so "10" < "2" < "9" because '1' < '2' < '9'.
    list.sortByColumn(UrlColumn::number);
    EXPECT_EQ(column(list, &UrlRow::number), (Strings {"10", "2", "9"}));
    EXPECT_EQ(column(list, &UrlRow::url), (Strings {"u10", "u2", "u9"}));

    list.sortByColumn(UrlColumn::number);
    EXPECT_EQ(column(list, &UrlRow::number), (Strings {"9", "2", "10"})) << "same column reverses";
    // The next number still follows the bottom row, now "10", giving "11".
    EXPECT_EQ(nextRowNumber(list), "11");

    // The new column sorts descending, the last direction: "u9" > "u2" > "u10" byte-wise.
    list.sortByColumn(UrlColumn::url);
    EXPECT_EQ(column(list, &UrlRow::url), (Strings {"u9", "u2", "u10"}))
        << "another column keeps the last direction";
    EXPECT_FALSE(list.sortAscending());
}

TEST(UrlListNumbering, CapitalsSortBeforeSmallLettersAndHighBytesLast)
{
    UrlList list;
    for (const char* id : {"b", "\xE9", "B", "a"}) {
        UrlRow row;
        row.id = id;
        list.append(row);
    }
    // Bytes compare as unsigned: 'B' (0x42) comes before 'a' and 'b', and a byte above 0x7F comes
    // after every ASCII letter.
    list.sortByColumn(UrlColumn::id);
    EXPECT_EQ(column(list, &UrlRow::id), (Strings {"B", "a", "b", "\xE9"}));
}

TEST(UrlListCommands, DeleteSelectedRenumbersFromTheTop)
{
    const struct {
        const char* name;
        std::vector<std::size_t> selected;
        Strings urls;
        Strings messages;
    } cases[] = {
        {"rows 2 and 4 of 5", {1, 3}, {"u1", "u3", "u5"}, {}},
        {"every row", {0, 1, 2, 3, 4}, {}, {}},
        {"nothing selected", {}, {"u1", "u2", "u3", "u4", "u5"},
            {"Please select the items do you want delete."}},
    };
    // Selected rows go and the rest are renumbered 1..n; with nothing selected a message is shown
    // and the list stays as it was.
    for (const auto& c : cases) {
        auto list = listNumbered({"1", "2", "3", "4", "5"});
        for (auto i : c.selected)
            list.setSelected(i, true);
        FakeMessageDialog dialog;
        TotalPanel panel;
        // Total is set to 5 before deleting; the check below shows that deleteSelected leaves it
        // so.
        refreshTotal(list, panel);
        deleteSelected(list, dialog);
        EXPECT_EQ(column(list, &UrlRow::url), c.urls) << c.name;
        EXPECT_EQ(dialog.texts(), c.messages) << c.name;
        EXPECT_EQ(panel.total, "Total: 5") << c.name << ": the Total panel is not refreshed";
        // With no selection the numbers are not compared.
        if (!c.selected.empty()) {
            Strings expected;
            for (std::size_t i = 1; i <= c.urls.size(); ++i)
                expected.push_back(std::to_string(i));
            EXPECT_EQ(column(list, &UrlRow::number), expected) << c.name;
        }
    }
}

TEST(UrlListCommands, SelectionCommands)
{
    UrlList empty;
    // Selecting and clearing on an empty list must do nothing.
    selectAll(empty);
    clearSelection(empty);
    EXPECT_EQ(empty.selectedCount(), 0u);

    auto list = listNumbered({"1", "2", "3"});
    selectAll(list);
    EXPECT_EQ(list.selectedCount(), 3u);
    clearSelection(list);
    // firstSelected gives an empty optional when nothing is selected and the first index
    // otherwise.
    EXPECT_FALSE(list.firstSelected());
    list.setSelected(2, true);
    EXPECT_EQ(list.firstSelected(), 2u);
}

TEST(UrlListCommands, RetryPutsOnlySelectedRowsBackToPendingWithoutTheirReason)
{
    auto list = listNumbered({"1", "2", "3"});
    list.setStatus(0, status::error, "net::ERR_NAME_NOT_RESOLVED");
    list.setStatus(1, status::error, "timed out");
    list.setStatus(2, status::success);
    list.setSelected(0, true);
    list.setSelected(2, true);

    // Rows 0 and 2 are selected, so the success row goes back to Pending as well, while the
    // unselected error row keeps its status and reason.
    retrySelected(list);

    EXPECT_EQ(column(list, &UrlRow::status), (Strings {"Pending", "Error", "Pending"}));
    EXPECT_EQ(column(list, &UrlRow::reason), (Strings {"", "timed out", ""}));
}

TEST(UrlListRowReason, GoesWithItsStatusAndMovesWithTheRow)
{
    auto list = listNumbered({"1", "2"});
    list.setStatus(1, status::error, "refused");
    // Two sorts on number give descending order, putting row "2" first together with its reason.
    list.sortByColumn(UrlColumn::number);
    list.sortByColumn(UrlColumn::number);
    ASSERT_EQ(list.row(0).number, "2");
    EXPECT_EQ(list.row(0).reason, "refused");
    list.setStatus(0, status::downloading);
    EXPECT_EQ(list.row(0).reason, "") << "a new status drops the old reason";
}

TEST(UrlListFollowedRow, MovesWithItsRowAndIsGoneWithIt)
{
    const struct {
        const char* name;
        std::function<void(UrlList&)> edit;
        std::optional<std::size_t> followed;
    } cases[] = {
        {"status and selection keep positions",
            [](UrlList& list) {
                list.setStatus(2, status::success);
                selectAll(list);
            },
            2},
        {"row appended", [](UrlList& list) { list.append(UrlRow {}); }, 2},
        {"row above removed", [](UrlList& list) { list.remove(0); }, 1},
        {"row below removed", [](UrlList& list) { list.remove(3); }, 2},
        {"followed row removed", [](UrlList& list) { list.remove(2); }, std::nullopt},
        {"selected rows above and below removed",
            [](UrlList& list) {
                // Removing indexes 0, 1 and 3 leaves only "u9", at index 0.
                for (std::size_t i : {0, 1, 3})
                    list.setSelected(i, true);
                list.removeSelected();
            },
            0},
        {"followed row among the selected removed",
            [](UrlList& list) {
                list.setSelected(2, true);
                list.removeSelected();
            },
            std::nullopt},
        {"sorted down", [](UrlList& list) { list.sortByColumn(UrlColumn::number); }, 3},
        {"sorted up and back",
            [](UrlList& list) {
                // The first sort, ascending byte-wise, gives 10, 2, 3, 9 and puts "u9" at index 3;
                // the second reverses it to index 0.
                list.sortByColumn(UrlColumn::number);
                list.sortByColumn(UrlColumn::number);
            },
            0},
        {"cleared", [](UrlList& list) { list.clear(); }, std::nullopt},
    };
    // Each case starts with four rows and follows index 2, URL "u9"; the expected index is where
    // that row sits after the edit, or none once it is removed.
    for (const auto& c : cases) {
        // Byte-wise order of the numbers: "10" < "2" < "3" < "9".
        auto list = listNumbered({"2", "3", "9", "10"});
        list.setFollowedRow(2);
        c.edit(list);
        EXPECT_EQ(list.followedRow(), c.followed) << c.name;
        if (list.followedRow()) {
            EXPECT_EQ(list.row(*list.followedRow()).url, "u9") << c.name;
        }
    }
}

TEST(UrlListFollowedRow, FollowsNoneOutsideTheList)
{
    auto list = listNumbered({"1"});
    // Index 1 lies past the one-row list, so nothing is followed; nullopt also drops a row that
    // was followed.
    list.setFollowedRow(1);
    EXPECT_FALSE(list.followedRow());
    list.setFollowedRow(0);
    list.setFollowedRow(std::nullopt);
    EXPECT_FALSE(list.followedRow());
}
