/*
 * Builds the list view's context menu and routes its actions, and double-clicks on rows, to work
 * on the URL list, the output folder and the window's callbacks. prepare records the row the menu
 * opened on and enables each action. Each row action checks that row again through menuRow, since
 * the list may have changed after the menu opened. Actions on a row's page or status are refused
 * while the window reports a run, both when enabled and when triggered. Thumbnails and the folder
 * go through openInFolder with the launcher, which tests can replace.
 */
#include "app/RowActions.h"

#include "app/UrlListView.h"
#include "settings/SettingsPanel.h"
#include "snapshot/ThumbnailFile.h"
#include "ui/ExceptionReporting.h"
#include "ui/QtText.h"
#include "urllist/UrlList.h"
#include "urllist/UrlListCommands.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

namespace lumivane {

namespace {

// Rows with either status have a thumbnail file the menu can open; a double-click opens only
// Success rows.
bool hasThumbnail(const UrlRow& row)
{
    return row.status == status::success || row.status == status::skipped;
}

} // namespace

// Both this object and the menu are children of the view and are destroyed with it.
RowActions::RowActions(Window window)
    : QObject(window.view)
    , m_window(std::move(window))
    , m_menu(new QMenu(m_window.view))
{
    m_menu->setObjectName(QStringLiteral("mnuItems"));
    actOpenThumbnail = m_menu->addAction(QStringLiteral("Open thumbnail"));
    actOpenFolder = m_menu->addAction(QStringLiteral("Open output folder"));
    actShowInBrowser = m_menu->addAction(QStringLiteral("Show page in the Browser tab"));
    m_menu->addSeparator();
    actCopyUrl = m_menu->addAction(QStringLiteral("Copy URL"));
    actRetry = m_menu->addAction(QStringLiteral("Retry"));
    actRetry->setToolTip(QStringLiteral("Sets the selected rows to Pending"));

    connectGuarded(actOpenThumbnail, &QAction::triggered, this, &RowActions::openMenuThumbnail);
    connectGuarded(actOpenFolder, &QAction::triggered, this, &RowActions::openFolder);
    connectGuarded(actShowInBrowser, &QAction::triggered, this, &RowActions::showInBrowser);
    connectGuarded(actCopyUrl, &QAction::triggered, this, &RowActions::copyUrls);
    connectGuarded(actRetry, &QAction::triggered, this, &RowActions::retry);

    // The view then emits positions in its viewport's coordinates, which showMenu maps to the
    // screen.
    m_window.view->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(
        m_window.view, &QWidget::customContextMenuRequested, this, &RowActions::showMenu);
    connectGuarded(
        m_window.view, &QAbstractItemView::doubleClicked, this, &RowActions::rowDoubleClicked);
}

void RowActions::prepare(std::optional<std::size_t> row)
{
    m_menuRow = row;
    const auto& list = m_window.list;
    const bool running = m_window.running();
    // A row index at or past the count, such as 5 in a five-row list, counts as no row.
    const bool onRow = row && *row < list.count();
    const bool selected = list.selectedCount() > 0;
    actOpenThumbnail->setEnabled(onRow && hasThumbnail(list.row(*row)));
    actOpenFolder->setEnabled(!m_window.settings.folder().empty());
    // The run shows its own page now and then and takes the rows it finds pending.
    actShowInBrowser->setEnabled(onRow && !running);
    actCopyUrl->setEnabled(selected);
    actRetry->setEnabled(selected && !running);
}

void RowActions::showMenu(const QPoint& position)
{
    // rowAt gives -1 below the last row, and prepare receives that as no row.
    const int row = m_window.view->rowAt(position.y());
    prepare(row < 0 ? std::nullopt : std::optional(static_cast<std::size_t>(row)));
    m_menu->popup(m_window.view->viewport()->mapToGlobal(position));
}

std::optional<std::size_t> RowActions::menuRow() const
{
    // The bounds are checked again when an action fires, since the list may have changed after the
    // menu opened.
    if (m_menuRow && *m_menuRow < m_window.list.count())
        return m_menuRow;
    return std::nullopt;
}

void RowActions::rowDoubleClicked(const QModelIndex& index)
{
    const auto row = static_cast<std::size_t>(index.row());
    if (index.isValid() && row < m_window.list.count()
        && m_window.list.row(row).status == status::success)
        openThumbnail(row);
}

// The file is named as the settings name it now; the opener refuses anything that is not a
// plain file inside the output folder, such as a thumbnail replaced by a link out of it.
void RowActions::openThumbnail(std::size_t row)
{
    const auto& settings = m_window.settings;
    const auto path
        = thumbnailFileName(settings.folder(), m_window.list.row(row).id, settings.ext());
    openInFolder(fileUrlOf(path), settings.folder(), m_launch);
}

void RowActions::openMenuThumbnail()
{
    if (const auto row = menuRow())
        openThumbnail(*row);
}

void RowActions::openFolder()
{
    const auto& folder = m_window.settings.folder();
    openInFolder(fileUrlOf(folder), folder, m_launch);
}

void RowActions::showInBrowser()
{
    // running is asked again here, because a run may have started since prepare.
    if (const auto row = menuRow(); row && !m_window.running())
        m_window.showInBrowser(m_window.list.row(*row).url);
}

void RowActions::copyUrls()
{
    QStringList urls;
    const auto& list = m_window.list;
    // Selected URLs are copied in list order, one per line; with none selected the clipboard is
    // left alone.
    for (std::size_t i = 0; i < list.count(); ++i) {
        if (list.row(i).selected)
            urls.append(toQt(list.row(i).url));
    }
    if (!urls.isEmpty())
        QGuiApplication::clipboard()->setText(urls.join(QLatin1Char('\n')));
}

void RowActions::retry()
{
    // This is refused during a run even if the action was enabled when the menu opened. The
    // counters are recounted because retried rows change status.
    if (m_window.running())
        return;
    retrySelected(m_window.list);
    m_window.updateCounters();
}

} // namespace lumivane
