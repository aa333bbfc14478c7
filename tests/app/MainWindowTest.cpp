/*
 * Checks the main window's start-up state, how settings edits and limits behave, how settings are
 * saved and how a failed save is reported, how list commands stay in step with the view's
 * selection, and when export is refused. Each test builds a new window over a temporary program
 * folder, and the fake message dialog records the texts it would show instead of showing them.
 * Settings are read from config.ini in that folder and written back when the window closes. The
 * tests then inspect the result through the saved file.
 */
#include "app/FMain.h"
#include "app/SettingsPanelWidget.h"
#include "app/SnapshotRun.h"
#include "app/StatusBarWidget.h"
#include "app/UrlListView.h"
#include "snapshot/SnapshotHost.h"
#include "snapshot/WebEngineBrowser.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "ui/ExceptionReporting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <filesystem>

using namespace lumivane;
using lumivane::test::FakeMessageDialog;
using lumivane::test::readFile;
using lumivane::test::TempDir;
using lumivane::test::writeFile;

namespace {

// Pairs the window with its fake dialog. The raw pointer is taken before ownership of the fake
// passes into the window, so tests can still read the recorded texts.
struct Window {
    explicit Window(const TempDir& dir)
    {
        auto fake = std::make_unique<FakeMessageDialog>();
        dialog = fake.get();
        frm = std::make_unique<TfrmMain>(dir.path().string(), std::move(fake));
        // The window is shown at once, because showing it is what sends the snapshot browser to
        // its blank page.
        frm->show();
    }
    FakeMessageDialog* dialog;
    std::unique_ptr<TfrmMain> frm;
};

// The id is "id" plus the number, so "9" gives "id9". All other fields keep their defaults.
UrlRow row(const char* number, const char* url)
{
    UrlRow r;
    r.number = number;
    r.id = std::string("id") + number;
    r.url = url;
    return r;
}

} // namespace

TEST(MainWindow, StartsWithTheMainPageAndDefaults)
{
    TempDir dir;
    Window w(dir);
    auto& frm = *w.frm;

    EXPECT_EQ(frm.windowTitle(), "Lumivane");
    EXPECT_EQ(frm.size(), QSize(785, 591));
    EXPECT_EQ(frm.pgcPrinc()->count(), 1) << "without a welcome page only the main page remains";
    EXPECT_EQ(frm.pgcPrinc()->currentWidget(), frm.stsMain());
    EXPECT_EQ(frm.stsWelcome(), nullptr);
    // Timer1 runs from the start. Timer2 stays idle until a run begins, and the scale test reads
    // its stopping as the end of a run.
    EXPECT_TRUE(frm.Timer1()->isActive());
    EXPECT_EQ(frm.Timer1()->interval(), 2000);
    EXPECT_FALSE(frm.Timer2()->isActive());
    EXPECT_EQ(frm.Timer2()->interval(), 1000);

    EXPECT_EQ(frm.bsSkinPageControl1()->currentIndex(), 0);
    EXPECT_EQ(frm.bsSkinPageControl1()->tabText(0), "URL List");
    // Tab 1 exists but is hidden, so the Browser tab keeps index 2. Show In Browser relies on that
    // index.
    EXPECT_FALSE(frm.bsSkinPageControl1()->isTabVisible(1));
    EXPECT_EQ(frm.bsSkinPageControl1()->tabText(2), "Browser");
    EXPECT_TRUE(frm.bsSkinPageControl1()->isTabVisible(2));

    const struct {
        QPushButton* button;
        const char* caption;
    } buttons[] = {{frm.btnMakeMoney(), "Make Money"}, {frm.btnAbout(), "About"},
        {frm.btnAddURL(), "Add URL"}, {frm.btnImport(), "Import"}, {frm.btnExport(), "Export"},
        {frm.btnStart(), "Start"}, {frm.btnStop(), "Stop"}, {frm.btnSelectAll(), "Select All"},
        {frm.btnClearSelection(), "Clear Selection"}, {frm.btnDeleteSelected(), "Delete Selected"}};
    for (const auto& b : buttons)
        EXPECT_EQ(b.button->text(), b.caption);

    const auto& settings = *frm.settingsPanel();
    EXPECT_EQ(settings.speBrowserX->value(), 800);
    EXPECT_EQ(settings.speBrowserY->value(), 600);
    EXPECT_EQ(settings.speThumbX->value(), 200);
    EXPECT_EQ(settings.speThumbY->value(), 150);
    // Keep-aspect is on by default, so ThumbY is derived and its box is disabled.
    EXPECT_FALSE(settings.speThumbY->isEnabled());
    EXPECT_TRUE(settings.chkKeepAspectRatio->isChecked());
    EXPECT_EQ(settings.chkKeepAspectRatio->text(), "Keep aspect radio");
    EXPECT_TRUE(settings.chkSkip->isChecked());
    EXPECT_EQ(settings.cbxExt->currentText(), "jpg");
    EXPECT_EQ(settings.cbxType->currentText(), "Automatic Alphanumeric ID");

    auto* header = frm.lvwItems()->horizontalHeader();
    EXPECT_EQ(frm.lvwItems()->model()->columnCount(), 4);
    EXPECT_EQ(frm.lvwItems()->model()->headerData(3, Qt::Horizontal).toString(), "Status");
    EXPECT_EQ(header->sectionSize(0), 100);
    EXPECT_EQ(header->sectionSize(1), 150);
    EXPECT_EQ(header->sectionSize(3), 100);
    EXPECT_EQ(frm.lvwItems()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(frm.lvwItems()->selectionMode(), QAbstractItemView::ExtendedSelection);
    frm.urlList().append(row("1", "http://a"));
    // Row height can only be read once a row exists.
    EXPECT_EQ(frm.lvwItems()->rowHeight(0), 20);

    auto& status = frm.statusBar();
    EXPECT_EQ(status.stpTotal->text(), "Total:");
    EXPECT_EQ(status.stpError->text(), "Error:");
    EXPECT_EQ(status.stpDone->width(), 95);
    EXPECT_EQ(status.MainGauge->maximum(), 100);
    EXPECT_EQ(status.MainGauge->value(), 0);

    // Showing the window sends the snapshot browser to a blank page.
    auto& snapshotBrowser = frm.snapshotRun().host().browser();
    // Navigation to the blank page happens asynchronously. The location is read only after the
    // browser reports ready state 4.
    EXPECT_TRUE(lumivane::test::waitFor([&] { return snapshotBrowser.ReadyState() == 4; }));
    EXPECT_EQ(snapshotBrowser.LocationURL(), "about:blank");
}

TEST(MainWindow, EditsFollowTheRulesAndAreSavedAtClose)
{
    TempDir dir;
    // The file uses CRLF lines and includes a key the window does not use. The key must survive
    // the save untouched.
    writeFile(
        dir.file("config.ini"), "[Settings]\r\nKeepAspectRatio=0\r\nThumbY=123\r\nOwn=line\r\n");
    Window w(dir);
    auto& settings = *w.frm->settingsPanel();
    // With KeepAspectRatio=0, the stored 123 stands and the box is enabled.
    EXPECT_EQ(settings.speThumbY->value(), 123);
    EXPECT_TRUE(settings.speThumbY->isEnabled());

    // Turning the lock on recomputes ThumbY from ThumbX: 200 gives 150, and later 300 gives 225.
    settings.chkKeepAspectRatio->click();
    EXPECT_EQ(settings.speThumbY->value(), 150);
    EXPECT_FALSE(settings.speThumbY->isEnabled());
    settings.speThumbX->setValue(300);
    EXPECT_EQ(settings.speThumbY->value(), 225);
    // A format choice reaches the settings at once, without waiting for close.
    settings.cbxExt->setCurrentText("gif");
    EXPECT_EQ(w.frm->settings().ext(), "gif");

    // Closing is what writes config.ini. The saved keep-aspect value is 1 because the click above
    // turned the lock on.
    w.frm->close();
    const auto saved = readFile(dir.file("config.ini"));
    EXPECT_NE(saved.find("Own=line\r\n"), std::string::npos);
    EXPECT_NE(saved.find("ThumbX=300\r\n"), std::string::npos);
    EXPECT_NE(saved.find("ThumbY=225\r\n"), std::string::npos);
    EXPECT_NE(saved.find("KeepAspectRatio=1\r\n"), std::string::npos);
}

TEST(MainWindow, BrowserSizesAreLimitedWhereverTheyEnter)
{
    TempDir dir;
    // Out-of-range file values are clamped on load: 16000 becomes 8192 and 0 becomes 1. The
    // snapshot view is sized from the clamped values.
    writeFile(dir.file("config.ini"), "[Settings]\r\nBrowserX=16000\r\nBrowserY=0\r\n");
    Window w(dir);
    auto& settings = *w.frm->settingsPanel();
    EXPECT_EQ(settings.speBrowserX->value(), 8192);
    EXPECT_EQ(settings.speBrowserY->value(), 1);
    const auto* view = w.frm->snapshotRun().host().view();
    EXPECT_EQ(view->size(), QSize(8192, 1));

    // Spin box values are clamped the same way, 20000 to 8192 and -3 to 1. The view follows,
    // giving 1x8192.
    settings.speBrowserY->setValue(20000);
    EXPECT_EQ(w.frm->settings().browserY(), 8192);
    settings.speBrowserX->setValue(-3);
    EXPECT_EQ(w.frm->settings().browserX(), 1);
    EXPECT_EQ(view->size(), QSize(1, 8192));

    w.frm->close();
    const auto saved = readFile(dir.file("config.ini"));
    EXPECT_NE(saved.find("BrowserX=1\r\n"), std::string::npos);
    EXPECT_NE(saved.find("BrowserY=8192\r\n"), std::string::npos);
}

TEST(MainWindow, FailedSaveAtCloseIsReported)
{
    TempDir dir;
    lumivane::test::ReportRecorder recorder;
    const auto& reported = recorder.messages;
    {
        Window w(dir);
        // A directory in place of the file makes the write fail.
        std::filesystem::create_directory(dir.file("config.ini"));
        w.frm->close();
    }
    // Exactly one message is expected over both close and destruction.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "Unable to write to " + dir.file("config.ini"));
}

TEST(MainWindow, ListCommandsAndViewSelectionStayInStep)
{
    TempDir dir;
    Window w(dir);
    auto& list = w.frm->urlList();
    for (const char* n : {"9", "10", "11"})
        list.append(row(n, "http://x"));

    auto* selection = w.frm->lvwItems()->selectionModel();
    w.frm->btnSelectAll()->click();
    EXPECT_EQ(selection->selectedRows().size(), 3);
    w.frm->btnClearSelection()->click();
    EXPECT_TRUE(selection->selectedRows().isEmpty());
    EXPECT_EQ(list.selectedCount(), 0u);

    w.frm->btnDeleteSelected()->click();
    // Deleting with nothing selected only shows the prompt.
    EXPECT_EQ(w.dialog->texts(),
        std::vector<std::string> {"Please select the items do you want delete."});

    // Selecting in the view sets the list row's flag, so the two stay in step in both directions.
    selection->select(w.frm->lvwItems()->model()->index(1, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(list.row(1).selected);

    // Emitting the header signal sorts by column 0 as strings. The order becomes "10", "11", "9",
    // so the selected "10" moves from row 1 to row 0.
    w.frm->lvwItems()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(list.row(0).number, "10") << "byte-wise: 10 before 11 before 9";
    EXPECT_TRUE(list.row(0).selected) << "the selection moves with its row";
    EXPECT_EQ(selection->selectedRows().size(), 1);
    EXPECT_EQ(selection->selectedRows().at(0).row(), 0);

    // After the delete, the remaining rows are renumbered from 1: "11" becomes "1" and "9" becomes
    // "2".
    w.frm->btnDeleteSelected()->click();
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.row(0).number, "1");
    EXPECT_EQ(list.row(0).url, "http://x");
    EXPECT_EQ(list.row(1).number, "2");
    EXPECT_EQ(w.frm->lvwItems()->model()->rowCount(), 2);
}

// Their speed is measured by bench/list_commands_bench.
TEST(MainWindow, ListCommandsWorkOnALargeList)
{
    TempDir dir;
    Window w(dir);
    auto& list = w.frm->urlList();
    constexpr int rows = 5000;
    for (int i = 1; i <= rows; ++i)
        list.append(row(std::to_string(i).c_str(), "http://x"));
    auto* model = w.frm->lvwItems()->model();
    QItemSelection everyOther;
    // Selects the even indices 0, 2 … 4998 across all four columns, which is 2500 rows numbered 1,
    // 3 … 4999.
    for (int i = 0; i < rows; i += 2)
        everyOther.select(model->index(i, 0), model->index(i, 3));

    w.frm->btnSelectAll()->click();
    EXPECT_EQ(w.frm->lvwItems()->selectionModel()->selectedRows().size(), rows);
    w.frm->btnClearSelection()->click();
    EXPECT_EQ(list.selectedCount(), 0u);
    w.frm->lvwItems()->selectionModel()->select(everyOther, QItemSelectionModel::Select);
    EXPECT_EQ(list.selectedCount(), std::size_t {rows / 2});
    w.frm->btnDeleteSelected()->click();
    // Lets any queued events from the deletion be handled before the model and the selection are
    // read.
    QApplication::processEvents();

    ASSERT_EQ(list.count(), std::size_t {rows / 2});
    // The survivors are renumbered 1 to 2500, so the last one reads "2500" rather than its old
    // "5000".
    EXPECT_EQ(list.row(rows / 2 - 1).number, std::to_string(rows / 2));
    EXPECT_EQ(model->rowCount(), rows / 2);
    EXPECT_TRUE(w.frm->lvwItems()->selectionModel()->selectedRows().isEmpty());
}

TEST(MainWindow, ExportIsRefusedForAnEmptyListOrNoSelection)
{
    TempDir dir;
    Window w(dir);
    // The first click comes with an empty list and the second with one unselected row. Each
    // refusal text is recorded in that order.
    w.frm->btnExport()->click();
    w.frm->urlList().append(row("1", "http://a"));
    w.frm->btnExport()->click();
    EXPECT_EQ(w.dialog->texts(),
        (std::vector<std::string> {
            "You don't have any url to export.", "Please select at least one url to export."}));
}
