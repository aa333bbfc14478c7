/*
 * Builds the "Browser" page, a row of picture buttons and an address field above a QWebEngineView
 * wrapped in a WebEngineBrowser, and registers the page as that browser's listener. The button
 * clicks, Go and Enter all run through connectGuarded. Back, forward, stop and refresh swallow the
 * browser's errors, but going to a typed address does not. The browser's events flow back in two
 * ways: a finished navigation writes the browser's location into the field, and a finished
 * document or download only calls the counter callback the page was given.
 */
#include "app/BrowserPage.h"

#include "snapshot/WebEngineBrowser.h"
#include "ui/ExceptionReporting.h"
#include "ui/QtText.h"
#include "urllist/DialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace lumivane {

namespace {

QToolButton* pictureButton(
    QWidget* parent, const char* name, const char* hint, QStyle::StandardPixmap picture)
{
    // The button is a child of the address bar, so Qt's object tree deletes it with its parent.
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    // A picture has no caption for a screen reader: it reads the hint.
    button->setAccessibleName(button->toolTip());
    // The icon comes from the parent's style, so it follows the platform look rather than a
    // bundled image.
    button->setIcon(parent->style()->standardIcon(picture));
    button->setFixedSize(32, 32);
    button->setAutoRaise(true);
    return button;
}

/// Back, forward, stop and refresh swallow every error of the browser.
template <typename Action> void ignoringErrors(Action action)
{
    try {
        action();
    } catch (...) {
        // Back with no history and the like do nothing.
    }
}

} // namespace

BrowserPage::BrowserPage(std::function<void()> updateCounters, QWidget* parent)
    : QWidget(parent)
    , m_updateCounters(std::move(updateCounters))
{
    setObjectName(QStringLiteral("BrowserPage"));
    // The address bar must exist before the layout and the connections below use its widgets, or
    // they would work on null pointers.
    buildAddressBar();
    EmbeddedWB2 = new QWebEngineView(this);
    EmbeddedWB2->setObjectName(QStringLiteral("EmbeddedWB2"));
    EmbeddedWB2->setAccessibleName(QStringLiteral("Browser"));
    m_browser = new WebEngineBrowser(EmbeddedWB2, false);
    // From here on the page receives the browser's NavigateComplete2, DocumentComplete and
    // DownloadComplete calls.
    m_browser->setListener(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panAddress);
    // Stretch 1 gives the browser all the height the 48-pixel address bar leaves.
    layout->addWidget(EmbeddedWB2, 1);

    connectGuarded(btnBrowserBack, &QToolButton::clicked, this, &BrowserPage::btnBrowserBackClick);
    connectGuarded(
        btnBrowserFoward, &QToolButton::clicked, this, &BrowserPage::btnBrowserFowardClick);
    // Stop has no click method of its own, but like the other buttons it swallows errors.
    connectGuarded(btnBrowserStop, &QToolButton::clicked, this,
        [this] { ignoringErrors([this] { m_browser->Stop(); }); });
    connectGuarded(
        btnBrowserRefresh, &QToolButton::clicked, this, &BrowserPage::btnBrowserRefreshClick);
    // Go and Enter share navigateToAddress, so both skip an empty field.
    connectGuarded(btnGo, &QPushButton::clicked, this, &BrowserPage::navigateToAddress);
    connectGuarded(edtAddress, &QLineEdit::returnPressed, this, &BrowserPage::navigateToAddress);
}

void BrowserPage::buildAddressBar()
{
    panAddress = new QWidget(this);
    panAddress->setObjectName(QStringLiteral("panAddress"));
    panAddress->setFixedHeight(48);
    btnBrowserBack = pictureButton(panAddress, "btnBrowserBack", "Back", QStyle::SP_ArrowBack);
    btnBrowserFoward
        = pictureButton(panAddress, "btnBrowserFoward", "Forward", QStyle::SP_ArrowForward);
    btnBrowserStop = pictureButton(panAddress, "btnBrowserStop", "Stop", QStyle::SP_BrowserStop);
    btnBrowserRefresh
        = pictureButton(panAddress, "btnBrowserRefresh", "Refresh", QStyle::SP_BrowserReload);
    lblAddress = new QLabel(QStringLiteral("Address:"), panAddress);
    edtAddress = new QLineEdit(panAddress);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    edtAddress->setMaxLength(longestUrl);
    lblAddress->setBuddy(edtAddress);
    // A screen reader announces the field by the label's text.
    edtAddress->setAccessibleName(lblAddress->text());
    btnGo = new QPushButton(QStringLiteral("Go"), panAddress);
    btnGo->setObjectName(QStringLiteral("btnGo"));

    auto* layout = new QHBoxLayout(panAddress);
    layout->setContentsMargins(4, 8, 4, 8);
    for (auto* button : {btnBrowserBack, btnBrowserFoward, btnBrowserStop, btnBrowserRefresh})
        layout->addWidget(button);
    layout->addWidget(lblAddress);
    layout->addWidget(edtAddress, 1);
    layout->addWidget(btnGo);
}

std::string BrowserPage::address() const
{
    return fromQt(edtAddress->text());
}

void BrowserPage::showPage(const std::string& url)
{
    edtAddress->setText(toQt(url));
    navigateToAddress();
}

WebBrowser& BrowserPage::browser() const
{
    return *m_browser;
}

void BrowserPage::btnBrowserBackClick()
{
    ignoringErrors([this] {
        // A load still running is stopped before going back, so going back starts from a settled
        // browser; the same holds for forward and refresh below.
        if (m_browser->Busy())
            m_browser->Stop();
        m_browser->GoBack();
    });
}

void BrowserPage::btnBrowserFowardClick()
{
    ignoringErrors([this] {
        if (m_browser->Busy())
            m_browser->Stop();
        m_browser->GoForward();
    });
}

void BrowserPage::btnBrowserRefreshClick()
{
    ignoringErrors([this] {
        if (m_browser->Busy())
            m_browser->Stop();
        m_browser->Refresh();
    });
}

// An empty field has nowhere to go; anything else goes to the browser as typed.
void BrowserPage::navigateToAddress()
{
    // Unlike the buttons, this call is not wrapped, so an address the browser refuses throws to
    // the guarded handler or to showPage's caller.
    if (!edtAddress->text().isEmpty())
        m_browser->Navigate(address());
}

void BrowserPage::NavigateComplete2()
{
    // The field shows the address the browser reports, not the one typed, and address() hands that
    // to "Add URL".
    edtAddress->setText(toQt(m_browser->LocationURL()));
}

void BrowserPage::DocumentComplete()
{
    // Neither a finished document nor a finished download touches the list; the call only recounts
    // it into the status bar.
    m_updateCounters();
}

void BrowserPage::DownloadComplete()
{
    m_updateCounters();
}

} // namespace lumivane
