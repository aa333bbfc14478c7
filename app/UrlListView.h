#pragma once

#include "app/RowToolTips.h"
#include "urllist/UrlList.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <optional>
#include <vector>

class QItemSelection;

namespace lumivane {

/// Shows the rows of a UrlList: "#", "ID", "URL", "Status". Every text is plain: a cell
/// never reads a page's text as markup.
class UrlListModel : public QAbstractTableModel, private UrlListObserver {
    Q_OBJECT
public:
    /// `toolTips`, when given, says what hovering a row shows.
    UrlListModel(UrlList& list, QObject* parent, RowToolTips* toolTips = nullptr);
    ~UrlListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// True while rows are being added, removed or replaced: the view's
    /// selection then speaks of positions the list no longer has.
    bool changingRows() const { return m_changingRows; }
    /// Shows the sort mark on one column's header: an arrow up for ascending.
    void setSortMark(int section, bool ascending);

signals:
    /// The rows were replaced or reordered, or many flags changed: the view
    /// shows the list's selection again.
    void selectionReplaced();
    void rowSelectionFlagChanged(int row);

private:
    void rowsAboutToReset() override;
    void rowsReset() override;
    void rowAboutToBeAppended(std::size_t index) override;
    void rowAppended(std::size_t index) override;
    void rowAboutToBeRemoved(std::size_t index) override;
    void rowRemoved(std::size_t index) override;
    void rowChanged(std::size_t index) override;
    void rowSelectionChanged(std::size_t index) override;
    void selectionReset() override;

    struct SortMark {
        int section;
        bool ascending;
    };

    UrlList& m_list;
    RowToolTips* m_toolTips;
    bool m_changingRows = false;
    std::optional<SortMark> m_sortMark;
};

/// `lvwItems`: a report view with grid lines, whole-row multiple selection and
/// header-click sorting. The list's selected flags and the view's selection
/// are kept equal both ways. Hovering a row shows its thumbnail or its reason;
/// the pictures of rows out of sight are dropped.
class UrlListView : public QTableView {
    Q_OBJECT
public:
    UrlListView(UrlList& list, RowToolTips::Source toolTips, QWidget* parent);

    RowToolTips& toolTips() { return m_toolTips; }
    /// The rows in sight, first to last; empty when none is.
    std::vector<std::size_t> visibleRows() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void keepVisibleToolTips();
    void headerClicked(int section);
    void viewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void showListSelection();
    void showRowSelection(int row);

    UrlList& m_list;
    RowToolTips m_toolTips;
    UrlListModel* m_model;
    bool m_syncing = false;
};

} // namespace lumivane
