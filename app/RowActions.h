#pragma once

#include "ui/UrlOpener.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QModelIndex;
class QPoint;

namespace lumivane {

class SettingsPanel;
class UrlList;
class UrlListView;

/// What the user can do with rows of the list beyond the buttons: open a row's thumbnail or
/// the output folder, show a row's page in the Browser tab, copy URLs, retry rows. The
/// context menu and a double-click on a "Success" row lead here.
class RowActions : public QObject {
    Q_OBJECT
public:
    struct Window {
        UrlList& list;
        const SettingsPanel& settings;
        UrlListView* view;
        /// Recounts the status bar.
        std::function<void()> updateCounters;
        /// A run is going: rows and pages then belong to it.
        std::function<bool()> running;
        /// Shows the page in the Browser tab.
        std::function<void(const std::string& url)> showInBrowser;
    };

    explicit RowActions(Window window);

    /// Where thumbnails and the folder are handed once allowed; tests record them.
    void setLauncher(UrlOpener launch) { m_launch = std::move(launch); }

    /// Enables the actions for a menu opened on `row` (none: below the last row).
    void prepare(std::optional<std::size_t> row);
    QMenu* menu() const { return m_menu; }

    QAction* actOpenThumbnail;
    QAction* actOpenFolder;
    QAction* actShowInBrowser;
    QAction* actCopyUrl;
    QAction* actRetry;

private:
    void showMenu(const QPoint& position);
    void rowDoubleClicked(const QModelIndex& index);
    void openThumbnail(std::size_t row);
    void openMenuThumbnail();
    void openFolder();
    void showInBrowser();
    void copyUrls();
    void retry();
    /// The row the menu was opened on, if it is still in the list.
    std::optional<std::size_t> menuRow() const;

    Window m_window;
    UrlOpener m_launch = launchWithDesktop;
    QMenu* m_menu;
    std::optional<std::size_t> m_menuRow;
};

} // namespace lumivane
