/*
 * TfrmAddUrl adds one typed URL, TfrmList imports URLs from a file or from typed lines in a chosen
 * format, and TfrmSave writes the selected rows to a file. All three work on a shared `UrlList`;
 * add and import write the total to `FakeStatusPanels`, and TfrmSave shows messages through the
 * `RecordingMessages` stub. Widgets are found by object name. Modal steps are driven by zero-delay
 * timers, which must be queued before the `exec` or Browse click that blocks. Errors the dialogs
 * raise are caught by a `ReportRecorder` created in the test.
 */
#include "platform/MessageDialog.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/urllist/FakeStatusPanels.h"
#include "tests/urllist/ListRows.h"
#include "urllist/FList.h"
#include "urllist/FSave.h"
#include "urllist/FURL.h"
#include "urllist/RowIdentifiers.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace lumivane {
namespace {

using test::FakeStatusPanels;
using test::rowsOf;
using test::RowText;
using Rows = std::vector<RowText>;

// Records the text and kind of each message and answers Ok without showing anything, so dialogs
// using it never block.
class RecordingMessages : public MessageDialog {
public:
    MessageResult show(const std::string& text, MessageKind kind, MessageButtons) override
    {
        texts.push_back(text);
        kinds.push_back(kind);
        return MessageResult::Ok;
    }
    std::vector<std::string> texts;
    std::vector<MessageKind> kinds;
};

// Looks a child widget up by object name; if it is missing, it records a non-fatal failure naming
// the widget and returns null.
template <typename T> T* child(QWidget& dialog, const char* name)
{
    auto* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void click(QWidget& dialog, const char* button)
{
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

// Runs the action on the modal dialog that the next exec() opens.
void whenModalOpens(std::function<void(QWidget*)> action)
{
    // The timer fires once the blocking call has entered its loop, when the dialog is the active
    // modal widget.
    QTimer::singleShot(0, [action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

// Picks a file in the file chooser the next Browse opens, after checking it.
void pickInChooser(const QString& title, const QString& startPath, const QString& pick)
{
    // Checks the chooser's title and filter, then where it starts: at the preselected file when
    // `startPath` is given, otherwise in the folder of the file to be picked.
    QTimer::singleShot(0, [=] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), title);
        EXPECT_EQ(chooser->nameFilters(), QStringList {QStringLiteral("All files (*)")});
        if (!startPath.isEmpty())
            EXPECT_EQ(chooser->selectedFiles().value(0), startPath);
        else
            EXPECT_EQ(chooser->directory().absolutePath(), QFileInfo(pick).absolutePath());
        chooser->selectFile(pick);
        // `accept` is reached through `QDialog`, where it is public; the virtual call still runs
        // the chooser's own `accept`.
        static_cast<QDialog*>(chooser)->accept();
    });
}

TEST(ListDialogs, OpenInTheMiddleOfTheScreenNotOfTheirParent)
{
    QWidget parent;
    parent.setGeometry(0, 0, 120, 80);
    parent.show();
    UrlList list;
    FakeStatusPanels panels;
    RecordingMessages messages;
    TfrmAddUrl add(
        list, [] { return 0; }, panels, "", &parent);
    TfrmList import(
        list, [] { return 0; }, panels, "", &parent);
    TfrmSave save(list, messages, "", &parent);
    for (QDialog* dialog : std::initializer_list<QDialog*> {&add, &import, &save}) {
        dialog->show();
        const QPoint middle = dialog->screen()->availableGeometry().center();
        const QPoint shown = dialog->geometry().center();
        // The dialog's centre must lie within 8 pixels, in Manhattan distance, of the centre of
        // the screen's available area.
        EXPECT_LE((shown - middle).manhattanLength(), 8) << dialog->objectName().toStdString();
        dialog->hide();
    }
}

TEST(AddUrlDialog, OkAppendsTheUntrimmedField)
{
    UrlList list;
    // Seven rows first, so the added row must be numbered 8 and the total must read 8.
    test::fillList(list, 7);
    FakeStatusPanels panels;
    int linkType = 0;
    TfrmAddUrl dialog(
        list, [&] { return linkType; }, panels, " http://www.a.b/");
    EXPECT_EQ(dialog.windowTitle(), "Add url");
    EXPECT_EQ(child<QLineEdit>(dialog, "edtURL")->text(), " http://www.a.b/");
    // The dialog holds the link-type function rather than its value, so the value it reads is the
    // one set here, after construction.
    linkType = 1;
    whenModalOpens([](QWidget* modal) { click(*modal, "btnOk"); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(list.count(), 8u);
    // The URL keeps its leading space, and so does the expected id.
    EXPECT_EQ(rowsOf(list).back(), (RowText {"8", " a_bI", " http://www.a.b/"}));
    EXPECT_EQ(panels.total, "Total: 8");
}

TEST(AddUrlDialog, CancelBlankEnterAndEscAddNothing)
{
    UrlList list;
    FakeStatusPanels panels;
    {
        TfrmAddUrl dialog(
            list, [] { return 0; }, panels, "http://a.b");
        dialog.show();
        auto* field = child<QLineEdit>(dialog, "edtURL");
        // Neither Return nor Escape in the field closes the dialog; only Cancel rejects it.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        click(dialog, "btnCancel");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        TfrmAddUrl dialog(
            list, [] { return 0; }, panels, "  \t ");
        dialog.show();
        click(dialog, "btnOk");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(panels.totalWrites, 0);
}

class ImportDialogTest : public testing::Test {
protected:
    UrlList list;
    FakeStatusPanels panels;
    test::TempDir dir;
    // Members are built in declaration order, so `dir` exists before the dialog reads its path as
    // the start folder.
    TfrmList dialog {list, [] { return 1; }, panels, dir.path().string()};
};

TEST_F(ImportDialogTest, BrowseThenLoadFileInPipeFormat)
{
    test::fillList(list, 5);
    // Pipe format: text before the first pipe is the id and the rest, further pipes included, is
    // the URL; a line without a pipe gets an empty id.
    test::writeFile(dir.file("list.txt"), "k|x|y\r\n|x\r\nz");
    EXPECT_EQ(dialog.windowTitle(), "Choose your way to to enter your URL List");
    EXPECT_TRUE(child<QRadioButton>(dialog, "rbtFormat1")->isChecked());
    dialog.show();
    // Queued before Browse, which blocks in the chooser; with no start path, the chooser must open
    // in the picked file's folder.
    pickInChooser("Open file", QString(), QString::fromStdString(dir.file("list.txt")));
    click(dialog, "btnBrowse");
    EXPECT_EQ(child<QLineEdit>(dialog, "edtURLFile")->text().toStdString(), dir.file("list.txt"));
    child<QRadioButton>(dialog, "rbtFormat2")->click();
    click(dialog, "btnLoadFile");
    EXPECT_FALSE(dialog.isVisible());
    // The five earlier rows are replaced (total 3), yet numbering continues at 6.
    EXPECT_EQ(rowsOf(list), (Rows {{"6", "k", "x|y"}, {"7", "", "x"}, {"8", "", "z"}}));
    EXPECT_EQ(panels.total, "Total: 3");
}

TEST_F(ImportDialogTest, LoadListTakesWholeTypedLines)
{
    const QString wide = QStringLiteral("http://www.example.com/") + QString(400, QLatin1Char('p'));
    child<QRadioButton>(dialog, "rbtFormat3")->click();
    dialog.show();
    auto* box = child<QPlainTextEdit>(dialog, "memList");
    // A 423-character line typed key by key must be stored whole.
    QTest::keyClicks(box, wide);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("a,b"));
    // Escape in the text box does not close the dialog.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    click(dialog, "btnLoadList");
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.row(0).url, wide.toStdString());
    // The wide line's id is derived from its URL; for "a,b" the whole line is both id and URL, so
    // the comma does not split it.
    EXPECT_EQ(list.row(0).id, urlDerivedId(wide.toStdString()));
    EXPECT_EQ(rowsOf(list).back(), (RowText {"2", "a,b", "a,b"}));
}

TEST_F(ImportDialogTest, UnreadableFileClosesAndIsReported)
{
    test::fillList(list, 2);
    // A path that cannot be loaded: Load File must report exactly one error, close, and leave the
    // list empty, even though it held two rows before.
    child<QLineEdit>(dialog, "edtURLFile")->setText(QStringLiteral("/proc/self/mem"));
    dialog.show();
    test::ReportRecorder recorder;
    click(dialog, "btnLoadFile");
    EXPECT_EQ(recorder.messages.size(), 1u) << "no error reported";
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(list.empty());
}

class ExportDialogTest : public testing::Test {
protected:
    // Three rows, none selected until a test selects some.
    ExportDialogTest() { test::fillList(list, 3); }

    UrlList list;
    RecordingMessages messages;
    test::TempDir dir;
    TfrmSave dialog {list, messages, dir.path().string()};
};

TEST_F(ExportDialogTest, BrowseThenOkWritesTheSelectedRows)
{
    list.setSelected(0, true);
    list.setSelected(2, true);
    EXPECT_EQ(dialog.windowTitle(), "Export List into a text file ");
    const QString folder = QString::fromStdString(dir.path().string());
    // Everything runs inside `exec`; each Browse blocks in its own chooser, so each chooser's
    // timer is queued just before its click.
    whenModalOpens([&](QWidget*) {
        // The first chooser starts at URLList.txt in the start folder.
        pickInChooser("Save file", folder + "/URLList.txt", folder + "/first.txt");
        click(dialog, "btnBrowse");
        // The second Browse starts from the first choice.
        pickInChooser("Save file", folder + "/first.txt", folder + "/out.txt");
        click(dialog, "btnBrowse");
        child<QRadioButton>(dialog, "rbtFormat2")->click();
        click(dialog, "btnOk");
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(child<QLineEdit>(dialog, "edtFile")->text(), folder + "/out.txt");
    // Format 2 writes id|url for each selected row with CRLF endings; the unselected middle row is
    // left out.
    EXPECT_EQ(test::readFile(dir.file("out.txt")), "id1|http://row1\r\nid3|http://row3\r\n");
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(ExportDialogTest, EmptyNameAsksAndStaysOpen)
{
    dialog.show();
    // Ok with an empty name shows one information message instead of writing, and the dialog stays
    // open.
    click(dialog, "btnOk");
    EXPECT_EQ(messages.texts,
        std::vector<std::string> {"Please enter a name and location to save list."});
    EXPECT_EQ(messages.kinds, std::vector<MessageKind> {MessageKind::Information});
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ExportDialogTest, WriteFailureNamesTheFileAndStaysOpen)
{
    list.setSelected(1, true);
    const std::string path = dir.file("no-such-folder/list.txt");
    child<QLineEdit>(dialog, "edtFile")->setText(QString::fromStdString(path));
    dialog.show();
    test::ReportRecorder recorder;
    // The missing folder makes the write fail; the single report must name the path and the system
    // error text, and all three rows stay in the list.
    child<QPushButton>(dialog, "btnOk")->click();
    ASSERT_EQ(recorder.messages.size(), 1u) << "no error reported";
    const std::string& error = recorder.messages.front();
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(list.count(), 3u);
}

} // namespace
} // namespace lumivane
