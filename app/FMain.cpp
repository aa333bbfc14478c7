/*
 * Builds and runs the main window. Its constructor creates every control, then lays them out,
 * makes the SnapshotRun that owns the batch runner, the row actions and the online client,
 * connects the handlers and runs FormCreate, in that order. The first showEvent runs FormShow
 * once, and closeEvent runs FormClose to disconnect the online client and save the settings. Two
 * timers drive the rest. Timer1 makes the start-up online check once, either right after creation
 * or when the welcome page is dismissed. Timer2 is handed to SnapshotRun, and each of its timeouts
 * calls the runner's Tick.
 */
#include "app/FMain.h"

#include "app/BannerCentring.h"
#include "app/BatchRunner.h"
#include "app/BrowserPage.h"
#include "app/MainControls.h"
#include "app/RowActions.h"
#include "app/SettingsPanelWidget.h"
#include "app/SnapshotRun.h"
#include "app/StatusBarWidget.h"
#include "app/UrlListView.h"
#include "brand/BrandPresentation.h"
#include "brand/FAbout.h"
#include "brand/UUtils.h"
#include "online/OnlineCommands.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "settings/SettingsLocation.h"
#include "snapshot/SnapshotHost.h"
#include "snapshot/ThumbnailFile.h"
#include "snapshot/WebEngineBrowser.h"
#include "ui/ExceptionReporting.h"
#include "ui/GifControl.h"
#include "ui/HtmlViewer.h"
#include "ui/LinkLabel.h"
#include "ui/PictureControl.h"
#include "ui/QtText.h"
#include "ui/SkinMessageDialog.h"
#include "ui/WindowPlacement.h"
#include "urllist/FList.h"
#include "urllist/FSave.h"
#include "urllist/FURL.h"
#include "urllist/UrlListCommands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace lumivane {

// Members are built in declaration order, not list order. m_list and m_settings are declared
// before the controls that use them, and each panel is declared before the controls placed on it,
// so every reference here already points at a built object.
TfrmMain::TfrmMain(
    std::string programFolder, std::unique_ptr<MessageDialog> dialog, RandomIndex random)
    : m_programFolder(std::move(programFolder))
    , m_msgMain(dialog ? std::move(dialog) : std::make_unique<SkinMessageDialog>(this))
    , m_random(random ? std::move(random) : systemRandomIndex())
    , m_openBrowser(OpenInDefaultBrowser)
    , m_pgcPrinc(named(new QStackedWidget(this), "pgcPrinc"))
    , m_stsWelcome(named(new QWidget(this), "stsWelcome"))
    , m_prfWelcome(named(new HtmlViewer(this), "prfWelcome"))
    , m_bsSkinButton1(button(this, "bsSkinButton1", "Thanks, just show me the main application"))
    , m_stsMain(named(new QWidget(this), "stsMain"))
    , m_btnMakeMoney(button(this, "btnMakeMoney", "Make Money"))
    , m_btnAbout(button(this, "btnAbout", "About"))
    , m_btnNews(iconButton(this, "btnNews", "Check News", QStyle::SP_MessageBoxInformation))
    , m_btnUpdate(iconButton(this, "btnUpdate", "Check Updates", QStyle::SP_BrowserReload))
    , m_btnHelp(iconButton(this, "btnHelp", "Help", QStyle::SP_DialogHelpButton))
    , m_panBanner(strip(this, "panBanner", 65))
    , m_imgBanner(named(new PictureControl(m_panBanner), "imgBanner"))
    , m_gifBanner(named(new GifControl(m_panBanner), "gifBanner"))
    , m_btnAddURL(button(this, "btnAddURL", "Add URL"))
    , m_btnImport(button(this, "btnImport", "Import"))
    , m_btnExport(button(this, "btnExport", "Export"))
    , m_btnStart(button(this, "btnStart", "Start"))
    , m_btnStop(button(this, "btnStop", "Stop"))
    , m_settingsPanel(named(new SettingsPanelWidget(m_settings, this), "panSettings"))
    , m_bsSkinPageControl1(named(new QTabWidget(this), "bsSkinPageControl1"))
    , m_lvwItems(new UrlListView(m_list, thumbnailSource(), this))
    , m_btnSelectAll(button(this, "btnSelectAll", "Select All"))
    , m_btnClearSelection(button(this, "btnClearSelection", "Clear Selection"))
    , m_btnDeleteSelected(button(this, "btnDeleteSelected", "Delete Selected"))
    , m_sbxSnapshotBrowser(named(new QScrollArea(this), "sbxSnapshotBrowser"))
    , m_stsBrowserPage(named(new QWidget(this), "stsBrowser"))
    , m_browserPage(new BrowserPage([this] { UpdateCounters(); }, this))
    , m_panLinks(strip(this, "panLinks", 36))
    , m_lblLink1URL(named(new LinkLabel(m_panLinks), "lblLink1URL"))
    , m_lblLink2URL(named(new LinkLabel(m_panLinks), "lblLink2URL"))
    , m_statusBar(named(new StatusBarWidget(this), "panStatus"))
    , m_Timer1(timer(this, "Timer1", 2000))
    , m_Timer2(timer(this, "Timer2", 1000))
{
    buildWindow();
    buildSnapshotEngine();
    buildRowActions();
    // The news list is only made in FormCreate, so OnlineCommands gets a getter instead of the
    // vector; calling it before FormCreate would dereference a null pointer.
    const auto news = [this]() -> std::vector<std::string>& { return newsList(); };
    // The online client must exist before connectHandlers, which connects the News button straight
    // to this object's slot.
    m_online = std::make_unique<OnlineCommands>(
        OnlineCommands::MainWindow {this, m_btnNews, *m_msgMain, m_programFolder, m_brand, news});
    connectHandlers();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    m_newsList.reset();
}

std::string TfrmMain::configPath() const
{
    // Settings are read from settingsFiles' load path but written to its save path, and the two
    // are separate fields.
    return settingsFiles(m_programFolder).save;
}

// Every handler runs guarded: an error goes to the exception reporting and the
// window stays usable.
void TfrmMain::connectHandlers()
{
    connectGuarded(m_bsSkinButton1, &QPushButton::clicked, this, [this] {
        m_pgcPrinc->setCurrentWidget(m_stsMain);
        // Only with a welcome page does dismissing it start Timer1, so the start-up check waits
        // until the user reaches the main page.
        m_Timer1->start();
    });
    const auto openBannerLink = [this] {
        // A brand without a click address leaves banner clicks without effect.
        if (!m_brand.bannerClickUrl.empty())
            m_openBrowser(m_brand.bannerClickUrl);
    };
    connectGuarded(m_imgBanner, &PictureControl::clicked, this, openBannerLink);
    connectGuarded(m_gifBanner, &GifControl::clicked, this, openBannerLink);
    connectGuarded(m_btnSelectAll, &QPushButton::clicked, this, [this] { selectAll(m_list); });
    connectGuarded(
        m_btnClearSelection, &QPushButton::clicked, this, [this] { clearSelection(m_list); });
    connectGuarded(m_btnDeleteSelected, &QPushButton::clicked, this,
        [this] { deleteSelected(m_list, msgMain()); });
    connectGuarded(m_btnImport, &QPushButton::clicked, this, &TfrmMain::btnImportClick);
    connectGuarded(m_btnExport, &QPushButton::clicked, this, &TfrmMain::btnExportClick);
    connectGuarded(m_btnAddURL, &QPushButton::clicked, this, &TfrmMain::btnAddURLClick);
    // m_run is dereferenced at click time; buildSnapshotEngine made it before any handler could
    // run.
    connectGuarded(m_btnStart, &QPushButton::clicked, this, [this] { m_run->runner().Start(); });
    connectGuarded(m_btnStop, &QPushButton::clicked, this, [this] { m_run->runner().Stop(); });
    connectGuarded(m_btnMakeMoney, &QPushButton::clicked, this,
        [this] { m_openBrowser(m_brand.AffiliateURL); });
    connectGuarded(m_btnAbout, &QPushButton::clicked, this, [this] {
        TfrmAbout frmAbout(m_brand, this);
        frmAbout.exec();
    });
    connectGuarded(
        m_btnNews, &QToolButton::clicked, m_online.get(), &OnlineCommands::newsButtonClick);
    connectGuarded(
        m_btnUpdate, &QToolButton::clicked, this, [this] { m_online->updateCheck(false); });
    connectGuarded(
        m_btnHelp, &QToolButton::clicked, this, [this] { m_openBrowser(m_brand.AppHelpURL); });
    connectGuarded(m_Timer1, &QTimer::timeout, this, [this] {
        // The start-up check: disables the timer, asks for news, checks for updates.
        m_Timer1->stop();
        m_online->startupCheck();
    });
    // Each Timer2 timeout is one poll of the batch run; the runner enables and disables it through
    // SnapshotRun.
    connectGuarded(m_Timer2, &QTimer::timeout, this, [this] { m_run->runner().Tick(); });
}

void TfrmMain::FormCreate()
{
    // The GIF banner takes the picture banner's place, so whichever one the brand shows sits in
    // the same spot.
    m_gifBanner->setGeometry(m_imgBanner->geometry());
    LoadBrandProfile();
    // Without a welcome page nothing else would start the start-up check, so it starts now.
    if (m_brand.welcomePage.empty())
        m_Timer1->start();
    m_newsList = std::make_unique<std::vector<std::string>>();
    LoadSettings();
    // The poll timer stays off until a Start enables it, so no Tick runs before a run exists.
    m_Timer2->stop();
}

void TfrmMain::FormShow()
{
    // Visiting every page once lays each out before it is first needed.
    for (int i = 0; i < m_pgcPrinc->count(); ++i) {
        m_pgcPrinc->setCurrentIndex(i);
        // Processing events while each page is current lets its layout settle.
        QApplication::processEvents();
    }
    m_pgcPrinc->setCurrentIndex(0);
    if (!m_brand.welcomePage.empty()) {
        m_prfWelcome->setHtmlSource(m_brand.welcomePage);
        m_bsSkinButton1->setFocus();
    } else {
        // The welcome page is removed and deleted, and its pointers are nulled so the accessors
        // report null instead of a dangling address.
        m_pgcPrinc->removeWidget(m_stsWelcome);
        delete m_stsWelcome;
        m_stsWelcome = nullptr;
        m_prfWelcome = nullptr;
        m_bsSkinButton1 = nullptr;
    }
    // The index is set again because removing the welcome page changes which page sits at index 0.
    m_pgcPrinc->setCurrentIndex(0);
    centreBanners();
    // The snapshot browser starts on a blank page rather than holding no document.
    m_run->host().browser().Navigate("about:blank");
    m_bsSkinPageControl1->setCurrentIndex(0);
}

void TfrmMain::FormClose()
{
    // The online client is disconnected and its pending events processed before the settings are
    // written.
    m_online->disconnectAtClose();
    QApplication::processEvents();
    SaveSettings();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    centreOnScreen(*this);
    FormShow();
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    centreBanners();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A failed settings write is reported; the window still closes.
    guarded([this] { FormClose(); });
    event->accept();
}

void TfrmMain::LoadSettings()
{
    m_settings.load(IniFile(settingsFiles(m_programFolder).load));
}

void TfrmMain::SaveSettings()
{
    const auto files = settingsFiles(m_programFolder);
    // The folder is prepared before IniFile opens the save path inside it.
    prepareSettingsFolder(files);
    IniFile file(files.save);
    m_settings.save(file);
}

void TfrmMain::LoadBrandProfile()
{
    // The skin is applied first, so a missing or unreadable profile still leaves the built-in
    // look.
    m_bsSkinData1.apply();
    std::optional<BrandProfile> profile;
    try {
        profile = LoadBrandProfileRecord(m_programFolder);
    } catch (const Error& error) {
        // An unreadable profile leaves the built-in look; the window is still created.
        ExceptionReporting::report(error.what());
    }
    // Without a profile the title, buttons and banners keep their built-in state and m_brand stays
    // empty.
    if (!profile)
        return;
    m_brand = std::move(*profile);
    setWindowTitle(toQt(m_brand.windowCaption));
    m_btnNews->setVisible(m_brand.newsButtonVisible);
    // "&&" shows one "&"; a single one would turn into a keyboard shortcut.
    m_btnMakeMoney->setText(toQt(m_brand.makeMoneyCaption).replace('&', QStringLiteral("&&")));
    const BrandWidgets widgets {m_panBanner, m_imgBanner, m_gifBanner, m_panLinks, m_lblLink1URL,
        m_lblLink2URL, &m_bsSkinData1};
    applyBrandPresentation(m_brand, widgets, m_programFolder, m_random);
}

void TfrmMain::centreBanners()
{
    for (QWidget* banner :
        {static_cast<QWidget*>(m_imgBanner), static_cast<QWidget*>(m_gifBanner)}) {
        // The panel's width changes with the window, so each banner's origin is recomputed on
        // every resize.
        const auto origin = centreBanner(
            m_panBanner->width(), m_panBanner->height(), banner->width(), banner->height());
        banner->move(origin.left, origin.top);
    }
}

void TfrmMain::btnImportClick()
{
    // The link type is passed as a function, so the dialog reads the setting at the moment it
    // needs it.
    TfrmList dialog(
        m_list, [this] { return m_settings.linkType(); }, statusBar(), m_programFolder, this);
    dialog.exec();
}

void TfrmMain::btnExportClick()
{
    // When checkExport refuses, the save dialog never opens.
    if (!checkExport(m_list, msgMain()))
        return;
    TfrmSave dialog(m_list, msgMain(), m_programFolder, this);
    dialog.exec();
}

void TfrmMain::btnAddURLClick()
{
    TfrmAddUrl dialog(
        m_list, [this] { return m_settings.linkType(); }, statusBar(), m_browserPage->address(),
        this);
    dialog.exec();
}

void TfrmMain::buildSnapshotEngine()
{
    // The snapshot browser takes config.ini's capture options that need no
    // process-wide switch, so both programs write the same file for a page;
    // bad ones are reported and the browser captures pages as they are.
    CaptureOptions capture;
    CaptureFiles captureFiles;
    try {
        // Capture options come from the same config.ini the settings load from.
        capture = desktopCaptureOptions(
            readCaptureSection(IniFile(settingsFiles(m_programFolder).load)));
        captureFiles = readCaptureFiles(capture, QDateTime::currentSecsSinceEpoch());
    } catch (const CaptureOptionError& error) {
        ExceptionReporting::report(error.what());
        capture = {};
        captureFiles = {};
    }
    m_run = std::make_unique<SnapshotRun>(
        SnapshotRun::Controls {m_list, m_settings, *m_msgMain, statusBar(), statusBar().MainGauge,
            m_bsSkinPageControl1, m_sbxSnapshotBrowser, m_Timer2},
        nullptr, capture, captureFiles);
    // The settings panel exists from the constructor, so this only connects its size changes to
    // the run built just above.
    m_settingsPanel->onBrowserSizeChanged
        = [this](int width, int height) { m_run->setBrowserSize(width, height); };
}

void TfrmMain::buildRowActions()
{
    const auto showInBrowser = [this](const std::string& url) {
        // The browser tab is shown before the page starts loading.
        m_bsSkinPageControl1->setCurrentWidget(m_stsBrowserPage);
        m_browserPage->showPage(url);
    };
    m_rowActions = new RowActions(RowActions::Window {m_list, m_settings, m_lvwItems,
        [this] { UpdateCounters(); }, [this] { return runGoing(); }, showInBrowser});
}

bool TfrmMain::runGoing() const
{
    const auto& runner = m_run->runner();
    // A run is going when the runner is not stopped and either the poll timer is active or a row
    // is being followed. After Stop the stop flag alone makes this false. When no pending row is
    // left, Tick has disabled the timer and the followed row is -1, so it is false too.
    return !runner.stopFlag() && (m_Timer2->isActive() || runner.currentRow() != -1);
}

RowToolTips::Source TfrmMain::thumbnailSource() const
{
    // The folder, extension and thumbnail size are read on every call, so tooltips follow settings
    // changed after the list was built.
    return {[this](const UrlRow& row) {
                return thumbnailFileName(m_settings.folder(), row.id, m_settings.ext());
            },
        [this] { return QSize(m_settings.thumbX(), m_settings.thumbY()); }};
}

void TfrmMain::UpdateCounters()
{
    m_run->UpdateCounters();
}

} // namespace lumivane
