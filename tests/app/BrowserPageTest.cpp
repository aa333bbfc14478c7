/*
 * Drives the main window's browser page through its address field and Go button, and checks which
 * address the page reports back. The fixture writes a small file site into one temporary folder:
 * top.html frames a.html, and b.html sits beside them. It builds the window over a second folder
 * as its program folder, stops Timer1, shows the window and switches the page control to index 2.
 * go() types an address and clicks Go, and loaded() waits for the browser's ReadyState to reach 4.
 */
#include "app/BrowserPage.h"
#include "app/FMain.h"
#include "snapshot/WebBrowser.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "ui/QtText.h"
#include "urllist/RowIdentifiers.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace lumivane;
using lumivane::test::TempDir;
using lumivane::test::waitFor;
using lumivane::test::writeFile;

namespace {

constexpr int loadTimeoutMs = 30000;

// The main window on its "Browser" page, with a small site of file pages.
class BrowserPageTest : public ::testing::Test {
protected:
    BrowserPageTest()
        : frm(program.path().string(), std::make_unique<test::FakeMessageDialog>())
    {
        writeFile(site.file("top.html"),
            "<title>top</title><p>top</p><iframe id=f src='a.html'></iframe>");
        writeFile(site.file("a.html"), "<p>a</p>");
        writeFile(site.file("b.html"), "<p>b</p>");
        frm.Timer1()->stop();
        frm.show();
        frm.bsSkinPageControl1()->setCurrentIndex(2);
    }

    BrowserPage& page() { return *frm.browserPage(); }
    std::string pageUrl(const std::string& rest) { return "file://" + site.file(rest); }
    void go(const std::string& address)
    {
        page().edtAddress->setText(toQt(address));
        page().btnGo->click();
    }
    bool loaded()
    {
        return waitFor([&] { return page().browser().ReadyState() == 4; }, loadTimeoutMs);
    }

    TempDir program;
    TempDir site;
    // Declared after both folders, so they exist before frm is built; members are destroyed in
    // reverse order, so the folders also outlive the window.
    TfrmMain frm;
};

} // namespace

TEST_F(BrowserPageTest, TheFieldAndAddUrlHoldTheAddressAsTheBrowserSendsIt)
{
    // The expected address is the percent-encoded form. The loop types it once as it is and once
    // with a raw UTF-8 é and a space, and both times the page must report the encoded form.
    const std::string encoded = pageUrl("top.html?q=%C3%A9%20x");
    for (const std::string& typed : {encoded, pageUrl("top.html?q=\xC3\xA9 x")}) {
        go(typed);
        ASSERT_TRUE(loaded());
        ASSERT_TRUE(waitFor([&] { return page().address() == encoded; }, loadTimeoutMs))
            << page().address();
    }

    QString offered;
    // The add-URL dialog is modal, so the click below blocks. The zero-delay timer runs inside the
    // dialog's event loop, reads the address offered in edtURL and presses btnOk.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offered = dialog->findChild<QLineEdit*>(QStringLiteral("edtURL"))->text();
        dialog->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    frm.btnAddURL()->click();
    EXPECT_EQ(offered, toQt(encoded));
    ASSERT_EQ(frm.urlList().count(), 1u);
    EXPECT_EQ(frm.urlList().row(0).url, encoded);
    EXPECT_EQ(frm.urlList().row(0).id, rowId(encoded, 0));
}

TEST_F(BrowserPageTest, AFrameNavigationPutsTheTopLevelAddressInTheField)
{
    go(pageUrl("top.html"));
    ASSERT_TRUE(loaded());
    // The field is overwritten first, so the wait below succeeds only if the page replaces this
    // text with the top-level address after the frame navigates.
    page().edtAddress->setText(QStringLiteral("typed, not sent"));
    page().EmbeddedWB2->page()->runJavaScript(QStringLiteral("f.src = 'b.html'"));
    EXPECT_TRUE(waitFor([&] { return page().address() == pageUrl("top.html"); }, loadTimeoutMs))
        << page().address();
}

TEST_F(BrowserPageTest, ScriptAddressesRunInThePageAndAnEmptyOneDoesNothing)
{
    go(pageUrl("top.html"));
    ASSERT_TRUE(loaded());
    // An error report would fail the test (see the test main).
    go("javascript:void(document.title = 'from script')");
    EXPECT_TRUE(
        waitFor([&] { return page().EmbeddedWB2->title() == QStringLiteral("from script"); },
            loadTimeoutMs));
    EXPECT_EQ(page().browser().LocationURL(), pageUrl("top.html"));

    // An empty address followed by Return must start no navigation: the browser stays idle, on
    // top.html, with its ready state complete.
    go("");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(page().edtAddress, &enter);
    EXPECT_FALSE(page().browser().Busy());
    EXPECT_EQ(page().browser().LocationURL(), pageUrl("top.html"));
    EXPECT_EQ(page().browser().ReadyState(), WebBrowser::readyStateComplete);
}
