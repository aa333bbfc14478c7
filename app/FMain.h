#pragma once

#include "app/RowToolTips.h"
#include "brand/BrandChoices.h"
#include "brand/BrandProfile.h"
#include "platform/MessageDialog.h"
#include "settings/SettingsPanel.h"
#include "ui/SkinData.h"
#include "urllist/UrlList.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;

namespace lumivane {

class BrowserPage;
class GifControl;
class HtmlViewer;
class LinkLabel;
class OnlineCommands;
class PictureControl;
class RowActions;
class SettingsPanelWidget;
class SnapshotRun;
class StatusBarWidget;
class UrlListView;

/// The main window. It holds the controls and forwards their events to the
/// parts that do the work: the settings panel, the URL list, the batch runner,
/// the brand presentation and the online client.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    /// Opens a URL in the browser; true when one was started.
    using BrowserOpener = std::function<bool(const std::string& url)>;

    /// `programFolder` holds config.ini and the brand files; a null dialog
    /// means the skinned message box; a null random source draws the brand's
    /// welcome page, banner and links from the system's entropy.
    explicit TfrmMain(std::string programFolder, std::unique_ptr<MessageDialog> dialog = nullptr,
        RandomIndex random = nullptr);
    ~TfrmMain() override;

    const std::string& programFolder() const { return m_programFolder; }
    /// The config.ini the settings are saved to (see settingsFiles).
    std::string configPath() const;
    MessageDialog& msgMain() { return *m_msgMain; }
    UrlList& urlList() { return m_list; }
    SettingsPanel& settings() { return m_settings; }
    StatusBarWidget& statusBar() { return *m_statusBar; }
    std::vector<std::string>& newsList() { return *m_newsList; }
    /// The brand profile record; empty values when there is no profile.
    const BrandProfile& brandProfile() const { return m_brand; }
    /// How the banner, Make Money and Help open their links (the default browser).
    void setBrowserOpener(BrowserOpener opener) { m_openBrowser = std::move(opener); }

    /// Recounts the rows into the status bar and lets pending messages run.
    void UpdateCounters();
    SnapshotRun& snapshotRun() { return *m_run; }
    /// A run is going: from a Start that found a row until no row is pending or Stop.
    bool runGoing() const;
    /// The list's context menu and double-click.
    RowActions& rowActions() const { return *m_rowActions; }

    void LoadSettings();
    void SaveSettings();
    void LoadBrandProfile();
    void centreBanners();

    // The controls tests look at, named as the rest of the program refers to them.
    /// Its pages never show tabs: the user moves between them only through buttons.
    QStackedWidget* pgcPrinc() const { return m_pgcPrinc; }
    /// Null once FormShow has removed it (a brand without welcome page).
    QWidget* stsWelcome() const { return m_stsWelcome; }
    HtmlViewer* prfWelcome() const { return m_prfWelcome; }
    QPushButton* bsSkinButton1() const { return m_bsSkinButton1; }
    QWidget* stsMain() const { return m_stsMain; }
    QPushButton* btnMakeMoney() const { return m_btnMakeMoney; }
    QPushButton* btnAbout() const { return m_btnAbout; }
    QWidget* panBanner() const { return m_panBanner; }
    PictureControl* imgBanner() const { return m_imgBanner; }
    GifControl* gifBanner() const { return m_gifBanner; }
    QPushButton* btnAddURL() const { return m_btnAddURL; }
    QPushButton* btnImport() const { return m_btnImport; }
    QPushButton* btnExport() const { return m_btnExport; }
    QPushButton* btnStart() const { return m_btnStart; }
    QPushButton* btnStop() const { return m_btnStop; }
    SettingsPanelWidget* settingsPanel() const { return m_settingsPanel; }
    QTabWidget* bsSkinPageControl1() const { return m_bsSkinPageControl1; }
    UrlListView* lvwItems() const { return m_lvwItems; }
    QPushButton* btnSelectAll() const { return m_btnSelectAll; }
    QPushButton* btnClearSelection() const { return m_btnClearSelection; }
    QPushButton* btnDeleteSelected() const { return m_btnDeleteSelected; }
    BrowserPage* browserPage() const { return m_browserPage; }
    QWidget* panLinks() const { return m_panLinks; }
    LinkLabel* lblLink1URL() const { return m_lblLink1URL; }
    LinkLabel* lblLink2URL() const { return m_lblLink2URL; }
    QTimer* Timer1() const { return m_Timer1; }
    QTimer* Timer2() const { return m_Timer2; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void buildWindow();
    void orderTabs();
    void buildWelcomePage();
    void buildMainPage();
    QWidget* buildTopBar();
    QWidget* buildBannerStrip();
    QWidget* buildCommandBar();
    QWidget* buildInnerPages();
    QWidget* buildLinkStrip();
    void connectHandlers();
    void btnImportClick();
    void btnExportClick();
    void btnAddURLClick();
    void buildSnapshotEngine();
    void buildRowActions();
    RowToolTips::Source thumbnailSource() const;

    std::string m_programFolder;
    std::unique_ptr<MessageDialog> m_msgMain;
    UrlList m_list;
    SettingsPanel m_settings {SettingsPanel::BrowserSizes::limited};
    SkinData m_bsSkinData1;
    std::unique_ptr<std::vector<std::string>> m_newsList;
    BrandProfile m_brand;
    RandomIndex m_random;
    BrowserOpener m_openBrowser;

    // Every control is made by the constructor, before anything else runs.
    QStackedWidget* m_pgcPrinc;
    QWidget* m_stsWelcome;
    HtmlViewer* m_prfWelcome;
    QPushButton* m_bsSkinButton1;
    QWidget* m_stsMain;
    QPushButton* m_btnMakeMoney;
    QPushButton* m_btnAbout;
    QToolButton* m_btnNews;
    QToolButton* m_btnUpdate;
    QToolButton* m_btnHelp;
    QWidget* m_panBanner;
    PictureControl* m_imgBanner;
    GifControl* m_gifBanner;
    QPushButton* m_btnAddURL;
    QPushButton* m_btnImport;
    QPushButton* m_btnExport;
    QPushButton* m_btnStart;
    QPushButton* m_btnStop;
    SettingsPanelWidget* m_settingsPanel;
    QTabWidget* m_bsSkinPageControl1;
    UrlListView* m_lvwItems;
    QPushButton* m_btnSelectAll;
    QPushButton* m_btnClearSelection;
    QPushButton* m_btnDeleteSelected;
    QScrollArea* m_sbxSnapshotBrowser;
    QWidget* m_stsBrowserPage;
    BrowserPage* m_browserPage;
    QWidget* m_panLinks;
    LinkLabel* m_lblLink1URL;
    LinkLabel* m_lblLink2URL;
    StatusBarWidget* m_statusBar;
    QTimer* m_Timer1;
    QTimer* m_Timer2;

    std::unique_ptr<OnlineCommands> m_online;
    std::unique_ptr<SnapshotRun> m_run;
    RowActions* m_rowActions = nullptr;
    bool m_shown = false;
};

} // namespace lumivane
