/*
 * Builds the news dialog: a list of items on top, an HTML viewer below, split vertically, and a
 * Close button. The first show centres the window and fills the list from the context's
 * '^'-separated strings, one row each, holding id, title and published date. Selecting a row
 * fetches that item's text through the news service, shows it and stores the id as the last one
 * read. While that fetch runs the busy flag is set, and the list's veto, wired to that flag,
 * refuses any other selection change.
 */
#include "online/FNews.h"

#include "platform/SplitByCharacter.h"
#include "ui/ExceptionReporting.h"
#include "ui/HtmlViewer.h"
#include "ui/QtText.h"
#include "ui/WindowPlacement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace lumivane {

namespace {

enum Column { TitleColumn, PublishedColumn, NewsIdColumn };

// Sets the busy flag and the hourglass for the length of one details request, and takes both
// back however the request ends.
class BusyScope {
public:
    BusyScope(bool& busy, std::initializer_list<QWidget*> widgets)
        : m_busy(busy)
        , m_widgets(widgets)
    {
        m_busy = true;
        for (auto* widget : m_widgets)
            widget->setCursor(Qt::WaitCursor);
    }
    // The destructor restores the cursors and clears the flag, so every return of the caller, and
    // an exception, undoes both.
    ~BusyScope()
    {
        for (auto* widget : m_widgets)
            widget->unsetCursor();
        m_busy = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_busy;
    std::vector<QWidget*> m_widgets;
};

} // namespace

NewsListView::NewsListView(QWidget* parent)
    : QTreeWidget(parent)
{
}

QItemSelectionModel::SelectionFlags NewsListView::selectionCommand(
    const QModelIndex& index, const QEvent* event) const
{
    // NoUpdate leaves the selection as it is, so a click while a details request runs neither
    // selects a row nor starts another change.
    if (m_veto && m_veto())
        return QItemSelectionModel::NoUpdate;
    return QTreeWidget::selectionCommand(index, event);
}

TfrmNews::TfrmNews(NewsWindowContext context, QWidget* parent)
    : QDialog(parent)
    , m_context(std::move(context))
{
    setWindowTitle(QStringLiteral("News"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setHandleWidth(10);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildListPanel());
    prfEditorNews = new HtmlViewer(splitter);
    splitter->addWidget(prfEditorNews);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    layout->addWidget(buildBottomPanel());
    resize(682, 411);
    // The list gets 105 pixels and the viewer the rest: 411 minus 105, the 10-pixel handle and the
    // 41-pixel bottom panel leaves 255.
    splitter->setSizes({105, 411 - 105 - 10 - 41});

    lvwItems->setChangingVeto([this] { return lvwItemsChanging(); });
    connectGuarded(lvwItems, &QTreeWidget::itemSelectionChanged, this, &TfrmNews::lvwItemsChange);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
}

QWidget* TfrmNews::buildListPanel()
{
    lvwItems = new NewsListView;
    lvwItems->setMinimumHeight(10);
    lvwItems->setColumnCount(3);
    // The third column is hidden and only holds the id, so it has no label.
    lvwItems->setHeaderLabels({QStringLiteral("News Title"), QStringLiteral("Published"), {}});
    lvwItems->setColumnHidden(NewsIdColumn, true);
    lvwItems->setRootIsDecorated(false);
    lvwItems->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* header = lvwItems->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(PublishedColumn, QHeaderView::Fixed);
    header->resizeSection(PublishedColumn, 160);
    return lvwItems;
}

QWidget* TfrmNews::buildBottomPanel()
{
    auto* panel = new QWidget(this);
    panel->setFixedHeight(41);
    auto* layout = new QHBoxLayout(panel);
    layout->addStretch(1);
    btnExit = new QPushButton(QStringLiteral("Close"), panel);
    layout->addWidget(btnExit);
    return panel;
}

void TfrmNews::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show centres the window and fills the list; otherwise each later show would
    // add every row again.
    if (m_shown)
        return;
    m_shown = true;
    centreOnScreen(*this);
    FormShow();
}

void TfrmNews::FormShow()
{
    for (const auto& text : m_context.newsList) {
        // Items with fewer than three pieces show what they have.
        auto pieces = splitByCharacter(text, '^');
        // Padding with empty strings keeps indices 0 to 2 valid: "17^Title" gives id "17", title
        // "Title" and an empty date.
        pieces.resize(std::max<std::size_t>(pieces.size(), 3));
        auto* row = new QTreeWidgetItem(lvwItems);
        row->setText(TitleColumn, toQt(pieces[1]));
        row->setText(PublishedColumn, toQt(pieces[2]));
        row->setText(NewsIdColumn, toQt(pieces[0]));
        // The request and LastNewsId take the id as sent, which text conversion could alter.
        row->setData(NewsIdColumn, Qt::UserRole, QByteArray::fromStdString(pieces[0]));
    }
}

void TfrmNews::lvwItemsChange()
{
    const auto selected = lvwItems->selectedItems();
    if (selected.isEmpty())
        return;
    const auto newsId
        = selected.front()->data(NewsIdColumn, Qt::UserRole).toByteArray().toStdString();
    // Set before the checks below, so the wait cursor covers the whole request and is restored on
    // each return.
    BusyScope busy(m_busy, {lvwItems, prfEditorNews, this});
    const auto account = newsAccountFor(m_context.brand);
    if (!account || newsId.empty())
        return;
    const auto details = m_context.news.getNewsDetails(*account, newsId);
    // On failure the viewer keeps its previous text and LastNewsId is not written.
    if (!details.ok)
        return;
    prfEditorNews->setHtmlSource(details.text);
    m_context.writeLastNewsId(newsId);
}

} // namespace lumivane
