/*
 * Ties a UrlList to a Qt table. The model turns the list's observer calls into Qt model
 * notifications and selection signals. The view keeps the list's selected flags and its own
 * selection model equal in both directions. m_changingRows stops the view from copying a selection
 * while rows shift, and m_syncing stops either direction from echoing back into the other. The
 * view also tells the tool tips to keep only the pictures of rows in sight.
 */
#include "app/UrlListView.h"

#include "ui/ExceptionReporting.h"
#include "ui/QtText.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace lumivane {

UrlListModel::UrlListModel(UrlList& list, QObject* parent, RowToolTips* toolTips)
    : QAbstractTableModel(parent)
    , m_list(list)
    , m_toolTips(toolTips)
{
    // The destructor clears this observer, so the list never calls a destroyed model.
    m_list.setObserver(this);
}

UrlListModel::~UrlListModel()
{
    m_list.setObserver(nullptr);
}

int UrlListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows and columns.
    return parent.isValid() ? 0 : static_cast<int>(m_list.count());
}

int UrlListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

namespace {

// A cell shows at most this many bytes: laying out a text of megabytes (a list
// file without line ends) would freeze the view. The row keeps its whole text.
constexpr std::size_t maxShownBytes = 2048;

QString shown(const std::string& text)
{
    if (text.size() <= maxShownBytes)
        return toQt(text);
    // For example, a 5000-byte URL shows its first 2048 bytes followed by one ellipsis character.
    return toQt(text.substr(0, maxShownBytes)) + QChar(0x2026);
}

} // namespace

QVariant UrlListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto& row = m_list.row(static_cast<std::size_t>(index.row()));
    if (role == Qt::ToolTipRole && m_toolTips) {
        const QString tip = m_toolTips->toolTip(row);
        // An empty tip becomes a null QVariant, so Qt shows no tool tip at all.
        return tip.isEmpty() ? QVariant() : tip;
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return shown(row.number);
    case 1:
        return shown(row.id);
    case 2:
        return shown(row.url);
    default:
        // Column 3 and any higher column fall here.
        return shown(row.status);
    }
}

QVariant UrlListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    static const char* const captions[] = {"#", "ID", "URL", "Status"};
    if (role == Qt::DisplayRole && section >= 0 && section < 4)
        return QString::fromLatin1(captions[section]);
    // The sort mark is the header's only picture; the style draws it left of the text.
    if (role == Qt::DecorationRole && m_sortMark && m_sortMark->section == section)
        return QApplication::style()->standardIcon(
            m_sortMark->ascending ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown);
    return {};
}

void UrlListModel::setSortMark(int section, bool ascending)
{
    // The old section is refreshed so its arrow disappears, and the new one so its arrow is drawn.
    // Clicking the same section twice refreshes it twice.
    const auto old = m_sortMark;
    m_sortMark = SortMark {section, ascending};
    if (old)
        emit headerDataChanged(Qt::Horizontal, old->section, old->section);
    emit headerDataChanged(Qt::Horizontal, section, section);
}

void UrlListModel::rowsAboutToReset()
{
    // Set before beginResetModel, so the selection changes Qt emits during the reset are ignored
    // by viewSelectionChanged.
    m_changingRows = true;
    beginResetModel();
}

void UrlListModel::rowsReset()
{
    endResetModel();
    m_changingRows = false;
    // A reset clears the view's selection, so the list's flags are pushed back to the view.
    emit selectionReplaced();
}

void UrlListModel::rowAboutToBeAppended(std::size_t index)
{
    const int row = static_cast<int>(index);
    m_changingRows = true;
    // The list calls the "about to" hook before it changes and the matching hook afterwards. Each
    // begin here is closed by the end in that later call.
    beginInsertRows({}, row, row);
}

void UrlListModel::rowAppended(std::size_t)
{
    endInsertRows();
    m_changingRows = false;
}

void UrlListModel::rowAboutToBeRemoved(std::size_t index)
{
    const int row = static_cast<int>(index);
    m_changingRows = true;
    beginRemoveRows({}, row, row);
}

void UrlListModel::rowRemoved(std::size_t)
{
    endRemoveRows();
    m_changingRows = false;
}

void UrlListModel::rowChanged(std::size_t index)
{
    const int row = static_cast<int>(index);
    // All four cells of the row are refreshed.
    emit dataChanged(this->index(row, 0), this->index(row, 3));
}

void UrlListModel::rowSelectionChanged(std::size_t index)
{
    emit rowSelectionFlagChanged(static_cast<int>(index));
}

void UrlListModel::selectionReset()
{
    emit selectionReplaced();
}

UrlListView::UrlListView(UrlList& list, RowToolTips::Source toolTips, QWidget* parent)
    : QTableView(parent)
    , m_list(list)
    , m_toolTips(std::move(toolTips))
    , m_model(new UrlListModel(list, this, &m_toolTips))
{
    setObjectName(QStringLiteral("lvwItems"));
    setAccessibleName(QStringLiteral("URL List"));
    setAccessibleDescription(
        QStringLiteral("Rows to capture with their number, ID, URL and "
                       "status; a row's tool tip shows its thumbnail or why "
                       "it failed, its context menu what can be done with it"));
    setModel(m_model);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setStyleSheet(QStringLiteral(
        "QTableView#lvwItems { selection-background-color: silver; selection-color: black; }"));

    auto* header = horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    // Qt's own sort indicator is off; the model draws the arrow through DecorationRole instead.
    header->setSortIndicatorShown(false);
    header->resizeSection(0, 100);
    header->resizeSection(1, 150);
    header->resizeSection(3, 100);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    connectGuarded(header, &QHeaderView::sectionClicked, this, &UrlListView::headerClicked);

    connectGuarded(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &UrlListView::viewSelectionChanged);
    // The model's signals come from inside a handler that is guarded already.
    connect(m_model, &UrlListModel::selectionReplaced, this, &UrlListView::showListSelection);
    connect(m_model, &UrlListModel::rowSelectionFlagChanged, this, &UrlListView::showRowSelection);

    // Only the rows in sight keep their pictures: a long run must not hold every thumbnail.
    connect(m_model, &QAbstractItemModel::modelReset, this, &UrlListView::keepVisibleToolTips);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &UrlListView::keepVisibleToolTips);
    connectGuarded(
        verticalScrollBar(), &QScrollBar::valueChanged, this, &UrlListView::keepVisibleToolTips);
}

std::vector<std::size_t> UrlListView::visibleRows() const
{
    std::vector<std::size_t> rows;
    const int first = rowAt(0);
    // rowAt gives -1 when no row is at the top edge, for example on an empty list.
    if (first < 0)
        return rows;
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = static_cast<int>(m_list.count()) - 1;
    for (int row = first; row <= last; ++row)
        rows.push_back(static_cast<std::size_t>(row));
    return rows;
}

void UrlListView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    keepVisibleToolTips();
}

void UrlListView::keepVisibleToolTips()
{
    std::set<std::string> paths;
    for (const auto row : visibleRows())
        paths.insert(m_toolTips.thumbnailPath(m_list.row(row)));
    m_toolTips.keepOnly(paths);
}

void UrlListView::headerClicked(int section)
{
    // sectionClicked gives the logical section, so a moved column still sorts by its own field.
    m_list.sortByColumn(static_cast<UrlColumn>(section));
    // The arrow shows the direction the list reports after sorting, not a direction kept here.
    m_model->setSortMark(section, m_list.sortAscending());
}

// Only the rows the view reports as changed are looked at, so a large list
// stays quick to select in.
void UrlListView::viewSelectionChanged(
    const QItemSelection& selected, const QItemSelection& deselected)
{
    // Changes made while rows shift refer to stale positions, and changes caused by
    // showListSelection or showRowSelection must not be written back.
    if (m_syncing || m_model->changingRows())
        return;
    m_syncing = true;
    for (const auto* ranges : {&deselected, &selected}) {
        for (const auto& range : *ranges) {
            // Each row's flag is read from the selection model, so the order of the two lists does
            // not matter. The clamp skips positions past the list's end.
            const int last = std::min(range.bottom(), static_cast<int>(m_list.count()) - 1);
            for (int row = range.top(); row <= last; ++row)
                m_list.setSelected(
                    static_cast<std::size_t>(row), selectionModel()->isRowSelected(row, {}));
        }
    }
    m_syncing = false;
}

// Consecutive selected rows go to the view as one range: the view's selection
// slows down with the number of its ranges.
void UrlListView::showListSelection()
{
    if (m_syncing)
        return;
    m_syncing = true;
    QItemSelection selection;
    const int count = static_cast<int>(m_list.count());
    for (int row = 0; row < count; ++row) {
        if (!m_list.row(static_cast<std::size_t>(row)).selected)
            continue;
        const int first = row;
        // Runs of selected rows are merged. For example, rows 2, 3, 4 and 7 give the ranges 2–4
        // and 7–7.
        while (row + 1 < count && m_list.row(static_cast<std::size_t>(row) + 1).selected)
            ++row;
        selection.select(m_model->index(first, 0), m_model->index(row, 3));
    }
    // ClearAndSelect replaces the whole view selection. m_syncing, still set, keeps
    // viewSelectionChanged from copying it back.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

void UrlListView::showRowSelection(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    const auto flag = m_list.row(static_cast<std::size_t>(row)).selected
        ? QItemSelectionModel::Select
        : QItemSelectionModel::Deselect;
    // The Rows flag widens the single cell index to the whole row.
    selectionModel()->select(m_model->index(row, 0), flag | QItemSelectionModel::Rows);
    m_syncing = false;
}

} // namespace lumivane
