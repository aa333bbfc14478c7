/*
 * Thin commands over UrlList that pair list edits with user messages and status-panel text. The
 * checks run before any list change, so a refused command leaves the list as it was.
 */
#include "urllist/UrlListCommands.h"

#include "platform/MessageDialog.h"
#include "urllist/StatusPanels.h"
#include "urllist/UrlList.h"

namespace lumivane {

void selectAll(UrlList& list)
{
    list.setAllSelected(true);
}

void clearSelection(UrlList& list)
{
    list.setAllSelected(false);
}

void deleteSelected(UrlList& list, MessageDialog& dialog)
{
    if (list.selectedCount() == 0) {
        dialog.inform("Please select the items do you want delete.");
        return;
    }
    list.removeSelected();
    // Renumbering after the removal keeps the numbers at 1 to count; deleting row "2" of three
    // leaves "1", "2". Each setNumber sends its own rowChanged notice.
    for (std::size_t i = 0; i < list.count(); ++i)
        list.setNumber(i, std::to_string(i + 1));
}

void retrySelected(UrlList& list)
{
    for (std::size_t i = 0; i < list.count(); ++i) {
        // Unselected rows keep their status; the empty default reason also clears an old error
        // reason.
        if (list.row(i).selected)
            list.setStatus(i, status::pending);
    }
}

bool checkExport(const UrlList& list, MessageDialog& dialog)
{
    if (list.empty()) {
        dialog.inform("You don't have any url to export.");
        return false;
    }
    if (list.selectedCount() == 0) {
        dialog.inform("Please select at least one url to export.");
        return false;
    }
    return true;
}

std::string nextRowNumber(const UrlList& list)
{
    // With an empty list or a bottom number that does not parse, this yields "1".
    return std::to_string(list.lastNumber() + 1);
}

void refreshTotal(const UrlList& list, StatusPanels& panels)
{
    panels.setTotalText("Total: " + std::to_string(list.count()));
}

} // namespace lumivane
