// Lays out the controls of the main window, page by page.
#include "app/FMain.h"

#include "app/BrowserPage.h"
#include "app/MainControls.h"
#include "app/SettingsPanelWidget.h"
#include "app/StatusBarWidget.h"
#include "app/UrlListView.h"
#include "ui/GifControl.h"
#include "ui/HtmlViewer.h"
#include "ui/LinkLabel.h"
#include "ui/PictureControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace lumivane {

// Both pages are built before they are added, the welcome page first, so it takes the first index
// of m_pgcPrinc; the tab chain is set last, once every control it names has been placed.
void TfrmMain::buildWindow()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Lumivane"));
    resize(785, 591);

    buildWelcomePage();
    buildMainPage();
    m_pgcPrinc->addWidget(m_stsWelcome);
    m_pgcPrinc->addWidget(m_stsMain);

    auto* layout = new QVBoxLayout(this);
    // No margins: the page control fills the window to its edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pgcPrinc);
    orderTabs();
}

void TfrmMain::orderTabs()
{
    const auto& settings = *m_settingsPanel;
    // The chain follows the screen from top to bottom and left to right: top bar, command bar, the
    // settings panel row by row, the inner tabs, the list and its buttons, the browser's controls,
    // then the two links. A new control needs its own place in this list to be visited in reading
    // order.
    chainTabOrder({m_btnMakeMoney, m_btnAbout, m_btnNews, m_btnUpdate, m_btnHelp, m_btnAddURL,
        m_btnImport, m_btnExport, m_btnStart, m_btnStop, settings.edtFolder, settings.bsSkinButton6,
        settings.chkKeepAspectRatio, settings.chkSkip, settings.speBrowserX, settings.speBrowserY,
        settings.cbxExt, settings.speThumbX, settings.speThumbY, settings.cbxType,
        m_bsSkinPageControl1, m_lvwItems, m_btnSelectAll, m_btnClearSelection, m_btnDeleteSelected,
        m_browserPage->btnBrowserBack, m_browserPage->btnBrowserFoward,
        m_browserPage->btnBrowserStop, m_browserPage->btnBrowserRefresh, m_browserPage->edtAddress,
        m_browserPage->btnGo, m_browserPage->EmbeddedWB2, m_lblLink1URL, m_lblLink2URL});
}

void TfrmMain::buildWelcomePage()
{
    m_bsSkinButton1->setDefault(true);
    // A default button reacts to Enter only in a dialog; this is a page of the window.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The shortcut belongs to the welcome page and fires only while focus is inside it, so
        // Enter on the main page does not press this button; animateClick shows the press and then
        // clicks.
        auto* enter = new QShortcut(QKeySequence(key), m_stsWelcome);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, m_bsSkinButton1, &QPushButton::animateClick);
    }

    // A 41-pixel strip with a stretch on each side keeps the button centred at any window width.
    auto* bottom = strip(m_stsWelcome, "panWelcomeButtons", 41);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addStretch();
    bottomLayout->addWidget(m_bsSkinButton1);
    bottomLayout->addStretch();

    auto* layout = new QVBoxLayout(m_stsWelcome);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the welcome view all the spare height, while the strip keeps its fixed
    // height.
    layout->addWidget(m_prfWelcome, 1);
    layout->addWidget(bottom);
}

void TfrmMain::buildMainPage()
{
    // The strips stack with no gaps. Only the inner pages get stretch, so a taller window grows
    // the list or browser while the bars and the settings keep their heights.
    auto* layout = new QVBoxLayout(m_stsMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(buildBannerStrip());
    layout->addWidget(buildCommandBar());
    layout->addWidget(m_settingsPanel);
    layout->addWidget(buildInnerPages(), 1);
    layout->addWidget(buildLinkStrip());
    layout->addWidget(m_statusBar);
}

QWidget* TfrmMain::buildTopBar()
{
    // The stretch splits the bar: two buttons hold the left end and the other three the right.
    auto* bar = strip(m_stsMain, "panTop", 43);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_btnMakeMoney);
    layout->addWidget(m_btnAbout);
    layout->addStretch();
    layout->addWidget(m_btnNews);
    layout->addWidget(m_btnUpdate);
    layout->addWidget(m_btnHelp);
    return bar;
}

QWidget* TfrmMain::buildBannerStrip()
{
    // The two banners are placed by hand: both are centred in the strip.
    m_imgBanner->resize(0, 0);
    return m_panBanner;
}

QWidget* TfrmMain::buildCommandBar()
{
    // The five run commands sit at the left, and the stretch takes whatever width remains.
    auto* bar = strip(m_stsMain, "panCommands", 37);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 2, 6, 2);
    for (auto* command : {m_btnAddURL, m_btnImport, m_btnExport, m_btnStart, m_btnStop})
        layout->addWidget(command);
    layout->addStretch();
    return bar;
}

QWidget* TfrmMain::buildInnerPages()
{
    // The list page gives the list all its height and puts its selection buttons underneath it,
    // aligned to the left.
    auto* listPage = named(new QWidget(m_bsSkinPageControl1), "stsUrlList");
    auto* listButtons = new QHBoxLayout;
    for (auto* command : {m_btnSelectAll, m_btnClearSelection, m_btnDeleteSelected})
        listButtons->addWidget(command);
    listButtons->addStretch();
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(4, 4, 4, 4);
    listLayout->addWidget(m_lvwItems, 1);
    listLayout->addLayout(listButtons);

    // The snapshot browser keeps the size of the browser settings; the box scrolls.
    m_sbxSnapshotBrowser->setWidgetResizable(false);

    auto* browserLayout = new QVBoxLayout(m_stsBrowserPage);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->addWidget(m_browserPage);

    // The order of the addTab calls fixes the indexes 0, 1 and 2, and the first two match
    // InnerPages::urlListPage and InnerPages::snapshotBrowserPage. Hiding tab 1 keeps the snapshot
    // browser's tab off the bar, so the user sees one Browser tab.
    m_bsSkinPageControl1->addTab(listPage, QStringLiteral("URL List"));
    m_bsSkinPageControl1->addTab(m_sbxSnapshotBrowser, QStringLiteral("Browser"));
    m_bsSkinPageControl1->addTab(m_stsBrowserPage, QStringLiteral("Browser"));
    m_bsSkinPageControl1->setTabVisible(1, false);
    return m_bsSkinPageControl1;
}

QWidget* TfrmMain::buildLinkStrip()
{
    // The two link labels hold the two ends of the strip.
    auto* layout = new QHBoxLayout(m_panLinks);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(m_lblLink1URL);
    layout->addStretch();
    layout->addWidget(m_lblLink2URL);
    return m_panLinks;
}

} // namespace lumivane
