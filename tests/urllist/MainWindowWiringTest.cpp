/*
 * The main window's buttons must open the add, import and export dialogs, and their results must
 * reach the window's URL list, status bar and files. Each step queues `onDialog` before the click
 * that opens a modal dialog. That callback checks the dialog's object name, fills its fields and
 * presses its button. TfrmMain gets a `FakeMessageDialog`, except in the caption test, where a
 * real message box opens and is read.
 */
#include "app/BrowserPage.h"
#include "app/FMain.h"
#include "app/StatusBarWidget.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace lumivane {
namespace {

// Runs the action on the dialog the next button opens, after checking which one it is.
void onDialog(const char* name, std::function<void(QWidget&)> action)
{
    // Fires once the button's dialog is running its loop; a wrong object name is recorded but the
    // action still runs.
    QTimer::singleShot(0, [name, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->objectName(), name);
        action(*modal);
    });
}

// Throws instead of returning null, so a missing widget stops the step with an exception naming
// it.
template <typename T> T& child(QWidget& dialog, const char* name)
{
    auto* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        throw std::runtime_error(std::string("no ") + name);
    return *widget;
}

TEST(MainWindowDialogs, AddImportAndExportReachTheList)
{
    test::TempDir dir;
    TfrmMain frm(dir.path().string(), std::make_unique<test::FakeMessageDialog>());
    frm.show();
    // Set before the first Add, whose dialog reads the link type when Ok is pressed.
    frm.settings().setLinkType(1);

    onDialog("frmAddUrl", [](QWidget& dialog) {
        child<QLineEdit>(dialog, "edtURL").setText("http://www.a.b/");
        child<QPushButton>(dialog, "btnOk").click();
    });
    frm.btnAddURL()->click();
    ASSERT_EQ(frm.urlList().count(), 1u);
    EXPECT_EQ(frm.urlList().row(0).id, "a_bI");
    EXPECT_EQ(frm.statusBar().stpTotal->text(), "Total: 1");

    onDialog("frmList", [](QWidget& dialog) {
        child<QPlainTextEdit>(dialog, "memList").setPlainText("http://c.d\nhttp://e.f");
        child<QPushButton>(dialog, "btnLoadList").click();
    });
    frm.btnImport()->click();
    ASSERT_EQ(frm.urlList().count(), 2u);
    // Import replaced the earlier row (count 2), yet numbering continues: the second imported row
    // is 3.
    EXPECT_EQ(frm.urlList().row(1).number, "3");
    EXPECT_EQ(frm.statusBar().stpTotal->text(), "Total: 2");

    // Only the second row is selected, so export writes just that row, in format 3 as id,url.
    frm.urlList().setSelected(1, true);
    const std::string path = dir.file("out.txt");
    onDialog("frmSave", [&](QWidget& dialog) {
        child<QLineEdit>(dialog, "edtFile").setText(QString::fromStdString(path));
        child<QRadioButton>(dialog, "rbtFormat3").click();
        child<QPushButton>(dialog, "btnOk").click();
    });
    frm.btnExport()->click();
    EXPECT_EQ(test::readFile(path), "e_f,http://e.f\r\n");
}

TEST(MainWindowDialogs, LongAddressGoesWholeFromTheBrowserPageToTheList)
{
    test::TempDir dir;
    TfrmMain frm(dir.path().string(), std::make_unique<test::FakeMessageDialog>());
    frm.show();
    // 100014 characters: the 14-character prefix plus 100000 x's.
    const QString address = QStringLiteral("http://a.b/?q=") + QString(100000, QLatin1Char('x'));
    frm.browserPage()->edtAddress->setText(address);
    EXPECT_EQ(frm.browserPage()->address().size(), 100014u);

    onDialog("frmAddUrl", [&](QWidget& dialog) {
        // The Add dialog is prefilled with the whole address, none of it cut off.
        EXPECT_EQ(child<QLineEdit>(dialog, "edtURL").text().size(), address.size());
        child<QPushButton>(dialog, "btnOk").click();
    });
    frm.btnAddURL()->click();
    ASSERT_EQ(frm.urlList().count(), 1u);
    EXPECT_EQ(frm.urlList().row(0).url, address.toStdString());
}

TEST(MainWindowDialogs, MessagesAreTitledWithTheWindowCaption)
{
    test::TempDir dir;
    TfrmMain frm(dir.path().string());
    frm.setWindowTitle(QStringLiteral("Brand Thumbs 2.0"));
    frm.show();
    QString title;
    // The box that opens has no object name; its title must be the main window's caption.
    onDialog("", [&](QWidget& box) {
        title = box.windowTitle();
        qobject_cast<QDialog*>(&box)->accept();
    });
    frm.btnDeleteSelected()->click();
    EXPECT_EQ(title, QStringLiteral("Brand Thumbs 2.0"));
}

} // namespace
} // namespace lumivane
