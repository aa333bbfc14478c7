/*
 * Runs the desktop main window end to end: rows are added to the URL list, Start is clicked, and
 * each test waits for the run to end before it checks row statuses, thumbnail files and status-bar
 * counts. Window hands the window a FakeMessageDialog and keeps a raw pointer to it, stops Timer1,
 * shows the window, points the output folder at out and turns skipping off. Pages come from a
 * LocalServer, from a list file or from the example site on disk. The last tests drive the browser
 * page and the add-URL dialog through clicks and key events.
 */
#include "app/BatchRunner.h"
#include "app/BrowserPage.h"
#include "app/FMain.h"
#include "app/SnapshotRun.h"
#include "app/StatusBarWidget.h"
#include "app/UrlListView.h"
#include "tests/snapshot/LocalServer.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TempDir.h"
#include "ui/QtText.h"
#include "urllist/FURL.h"
#include "urllist/UrlListImport.h"

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace lumivane::test {
namespace {

constexpr int runTimeoutMs = 60000;

struct Window {
    Window()
    {
        auto fake = std::make_unique<FakeMessageDialog>();
        // The raw pointer is taken before ownership moves into the window, so tests can still read
        // which dialogs were shown; it stays valid only while frm lives.
        dialog = fake.get();
        frm = std::make_unique<TfrmMain>(programFolder.path().string(), std::move(fake));
        frm->Timer1()->stop();
        frm->show();
        frm->settings().setFolder(out.path().string());
        frm->settings().setSkip(false);
    }
    void addRow(const std::string& id, const std::string& url, bool selected = true)
    {
        auto& list = frm->urlList();
        list.append(UrlRow {std::to_string(list.count() + 1), id, url, status::pending, false});
        // selected defaults to true, so a plain addRow puts the row into the next run.
        list.setSelected(list.count() - 1, selected);
    }
    std::string statusOf(std::size_t index) const { return frm->urlList().row(index).status; }
    bool runOver() const
    {
        // A run counts as over only when Timer2 has stopped and the runner reports no current row
        // (-1).
        return !frm->Timer2()->isActive() && frm->snapshotRun().runner().currentRow() == -1;
    }
    std::string panel(QLabel* label) const { return fromQt(label->text()); }

    // The folders are declared before frm, so they exist when the constructor body builds it and
    // are destroyed after it.
    TempDir programFolder;
    TempDir out;
    FakeMessageDialog* dialog;
    std::unique_ptr<TfrmMain> frm;
};

bool near(QRgb pixel, QRgb expected)
{
    // Each channel may differ by up to 40 to allow for colour drift in the saved image; for
    // example, (230, 20, 15) counts as near pure red.
    const auto close = [](int a, int b) { return std::abs(a - b) <= 40; };
    return close(qRed(pixel), qRed(expected)) && close(qGreen(pixel), qGreen(expected))
        && close(qBlue(pixel), qBlue(expected));
}

TEST(MainWindowRun, ARunCapturesTheGoodPagesAndMarksTheFailedOne)
{
    LocalServer server;
    Window w;
    w.addRow("red", server.url("/colour/ff0000"));
    w.addRow("gone", server.url("/missing"));
    w.addRow("blue", server.url("/colour/0000ff"));

    w.frm->btnStart()->click();
    // Start switches the page control to index 1 and starts Timer2 at once, before any page has
    // loaded; at the end the control is back on index 0.
    EXPECT_EQ(w.frm->bsSkinPageControl1()->currentIndex(), 1);
    EXPECT_TRUE(w.frm->Timer2()->isActive());
    ASSERT_TRUE(waitFor([&] { return w.runOver(); }, runTimeoutMs));

    EXPECT_EQ(w.statusOf(0), status::success);
    EXPECT_EQ(w.statusOf(1), status::error);
    EXPECT_EQ(w.statusOf(2), status::success);
    const struct {
        const char* id;
        QRgb colour;
    } thumbnails[] = {{"red", qRgb(255, 0, 0)}, {"blue", qRgb(0, 0, 255)}};
    for (const auto& thumbnail : thumbnails) {
        SCOPED_TRACE(thumbnail.id);
        QImage image(toQt(w.out.file(std::string(thumbnail.id) + ".jpg")), "JPEG");
        ASSERT_EQ(image.size(), QSize(200, 150));
        // (150, 100) lies in the bottom-right quarter, outside the black block, so it shows the
        // page's colour.
        EXPECT_TRUE(near(image.pixel(150, 100), thumbnail.colour));
        // The page's black block covers its top-left quarter.
        EXPECT_TRUE(near(image.pixel(20, 15), qRgb(0, 0, 0)));
    }
    EXPECT_FALSE(std::filesystem::exists(w.out.file("gone.jpg")));
    const auto& bar = w.frm->statusBar();
    // Done counts failed rows too: 3 done is 2 successes plus 1 error.
    EXPECT_EQ(w.panel(bar.stpTotal), "Total: 3");
    EXPECT_EQ(w.panel(bar.stpDone), "Done: 3");
    EXPECT_EQ(w.panel(bar.stpSuccess), "Success: 2");
    EXPECT_EQ(w.panel(bar.stpError), "Errors: 1");
    EXPECT_EQ(w.frm->bsSkinPageControl1()->currentIndex(), 0);
    EXPECT_TRUE(w.dialog->shown.empty());
}

TEST(MainWindowRun, ABlankLineOfAListFileIsAnErrorRowBetweenTwoCapturedOnes)
{
    LocalServer server;
    Window w;
    ReportRecorder reports;
    const auto list = w.programFolder.file("list.txt");
    // The CRLF blank line between the two URLs becomes a middle row with an empty URL, as the next
    // asserts confirm.
    writeFile(
        list, server.url("/colour/ff0000") + "\r\n\r\n" + server.url("/colour/0000ff") + "\r\n");
    loadListFile(w.frm->urlList(), w.frm->statusBar(), list, ListFormat::oneUrlPerLine, 0);
    ASSERT_EQ(w.frm->urlList().count(), 3u);
    ASSERT_EQ(w.frm->urlList().row(1).url, "");
    // Select All puts all three rows into the run, the blank one included.
    w.frm->btnSelectAll()->click();

    w.frm->btnStart()->click();
    ASSERT_TRUE(waitFor([&] { return w.runOver(); }, runTimeoutMs));
    EXPECT_EQ(w.statusOf(0), status::success);
    EXPECT_EQ(w.statusOf(1), status::error);
    EXPECT_EQ(w.statusOf(2), status::success);
    const std::pair<std::size_t, QRgb> thumbnails[] = {{0, qRgb(255, 0, 0)}, {2, qRgb(0, 0, 255)}};
    for (const auto& [row, colour] : thumbnails) {
        QImage image(toQt(w.out.file(w.frm->urlList().row(row).id + ".jpg")), "JPEG");
        ASSERT_EQ(image.size(), QSize(200, 150)) << row;
        EXPECT_TRUE(near(image.pixel(150, 100), colour)) << row;
    }
    const auto& bar = w.frm->statusBar();
    EXPECT_EQ(w.panel(bar.stpTotal), "Total: 3");
    EXPECT_EQ(w.panel(bar.stpDone), "Done: 3");
    EXPECT_EQ(w.panel(bar.stpSuccess), "Success: 2");
    EXPECT_EQ(w.panel(bar.stpError), "Errors: 1");
    // No exception report and no dialog appear, so the blank row's failure shows only in its
    // status.
    EXPECT_TRUE(reports.messages.empty());
    EXPECT_TRUE(w.dialog->shown.empty());
}

TEST(MainWindowRun, SortingDuringARunKeepsEachPageWithItsRow)
{
    LocalServer server;
    Window w;
    const struct {
        const char* id;
        QRgb colour;
    } rows[] = {{"red", qRgb(255, 0, 0)}, {"green", qRgb(0, 255, 0)}, {"blue", qRgb(0, 0, 255)}};
    for (const auto& row : rows) {
        // QColor::name gives "#rrggbb" and mid(1) drops the '#'; for example, qRgb(255, 0, 0)
        // gives "ff0000" for the /colour/ path.
        const auto rgb = QColor(row.colour).name().mid(1);
        w.addRow(row.id, server.url("/colour/" + fromQt(rgb)));
    }
    w.frm->btnStart()->click();
    // The test waits until row 0 is downloading, so the sort below happens mid-run.
    ASSERT_TRUE(waitFor([&] { return w.statusOf(0) == status::downloading; }, runTimeoutMs));
    // Ascending by URL puts the loading "red" row last.
    emit w.frm->lvwItems()->horizontalHeader()->sectionClicked(2);
    ASSERT_EQ(w.frm->urlList().row(2).id, "red");
    ASSERT_TRUE(waitFor([&] { return w.runOver(); }, runTimeoutMs));

    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = w.frm->urlList().row(i);
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.status, status::success);
        QImage image(toQt(w.out.file(row.id + ".jpg")), "JPEG");
        ASSERT_EQ(image.size(), QSize(200, 150));
        // Colours are found by id, not by index, because the list order after the sort differs
        // from rows[].
        const auto expected = std::find_if(std::begin(rows), std::end(rows), [&](const auto& r) {
            return row.id == r.id;
        })->colour;
        EXPECT_TRUE(near(image.pixel(150, 100), expected));
    }
    EXPECT_EQ(w.panel(w.frm->statusBar().stpSuccess), "Success: 3");
}

TEST(MainWindowRun, StopEndsAPageThatNeverFinishes)
{
    LocalServer server;
    Window w;
    w.addRow("slow", server.url("/hang"));
    w.frm->btnStart()->click();
    ASSERT_TRUE(waitFor([&] { return w.statusOf(0) == status::downloading; }, runTimeoutMs));
    // Stop is clicked while the hanging page is still downloading; the row goes back to pending at
    // once and Timer2 stops.
    w.frm->btnStop()->click();
    EXPECT_EQ(w.statusOf(0), status::pending);
    EXPECT_FALSE(w.frm->Timer2()->isActive());
}

TEST(MainWindowRun, AFailedCaptureIsReportedAndALaterStartGoesOn)
{
    LocalServer server;
    Window w;
    ReportRecorder reports;
    w.addRow("a", server.url("/colour/ff0000"));
    w.addRow("b", server.url("/colour/00ff00"));
    // Capturing into a folder that has gone cannot create the file.
    const auto missing = (w.out.path() / "gone").string();
    // The folder exists when Start is clicked and is removed right after, so the run starts
    // normally and fails only when it writes a thumbnail.
    std::filesystem::create_directory(missing);
    w.frm->settings().setFolder(missing);
    w.frm->btnStart()->click();
    std::filesystem::remove(missing);
    // The failure arrives through the report recorder; the run halts, Timer2 stops and row b is
    // left pending.
    ASSERT_TRUE(waitFor([&] { return !reports.messages.empty(); }, runTimeoutMs));
    EXPECT_NE(reports.messages.front().find("Cannot create file"), std::string::npos);
    EXPECT_FALSE(w.frm->Timer2()->isActive());
    EXPECT_EQ(w.statusOf(1), status::pending);

    // Restoring the folder and unselecting row a makes the second Start process only b, which must
    // now succeed.
    w.frm->settings().setFolder(w.out.path().string());
    w.frm->urlList().setSelected(0, false);
    w.frm->btnStart()->click();
    ASSERT_TRUE(waitFor([&] { return w.runOver(); }, runTimeoutMs));
    EXPECT_EQ(w.statusOf(1), status::success);
    EXPECT_TRUE(std::filesystem::exists(w.out.file("b.jpg")));
}

TEST(MainWindowRun, TheOfflineExampleSiteRunsWithoutANetwork)
{
    Window w;
    // With the extension set to gif, thumbnails are written as .gif, and the image below is loaded
    // with its format detected from the file.
    w.frm->settings().setExt("gif");
    const std::string site = std::string(std::getenv("LUMIVANE_SOURCE_DIR")) + "/examples/site/";
    const char* pages[] = {"text", "images", "table", "tall", "iframe"};
    for (const char* page : pages)
        w.addRow(page, "file://" + site + page + ".html");
    w.frm->btnStart()->click();
    ASSERT_TRUE(waitFor([&] { return w.runOver(); }, runTimeoutMs));
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        SCOPED_TRACE(pages[i]);
        EXPECT_EQ(w.statusOf(i), status::success);
        QImage image(toQt(w.out.file(std::string(pages[i]) + ".gif")));
        ASSERT_EQ(image.size(), QSize(200, 150));
        // Every page opens with the site's blue header band (#2f6fb3 in the GIF palette).
        EXPECT_TRUE(near(image.pixel(100, 5), qRgb(0, 102, 153)));
    }
}

TEST(MainWindowRun, TheBrowserPageFollowsItsAddressAndFeedsAddUrl)
{
    LocalServer server;
    Window w;
    auto* page = w.frm->browserPage();
    w.frm->bsSkinPageControl1()->setCurrentIndex(2);
    // Back with an empty history does nothing and says nothing.
    page->btnBrowserBack->click();
    page->btnBrowserStop->click();
    EXPECT_TRUE(w.dialog->shown.empty());
    EXPECT_TRUE(page->address().empty());

    page->edtAddress->setText(toQt(server.url("/colour/ff0000")));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Return in the address field navigates just as Go does.
    QApplication::sendEvent(page->edtAddress, &enter);
    ASSERT_TRUE(waitFor([&] { return page->browser().ReadyState() == 4; }, runTimeoutMs));

    const auto url = server.url("/colour/00ff00");
    page->edtAddress->setText(toQt(url));
    page->btnGo->click();
    ASSERT_TRUE(waitFor([&] { return page->browser().ReadyState() == 4; }, runTimeoutMs));
    EXPECT_EQ(page->address(), url);
    // Back and Forward must move the reported address through the two pages visited.
    page->btnBrowserBack->click();
    ASSERT_TRUE(
        waitFor([&] { return page->address() == server.url("/colour/ff0000"); }, runTimeoutMs));
    page->btnBrowserFoward->click();
    ASSERT_TRUE(waitFor([&] { return page->address() == url; }, runTimeoutMs));
    // Browsing adds no rows to the URL list, and the total stays 0.
    EXPECT_TRUE(w.frm->urlList().empty());
    EXPECT_EQ(w.panel(w.frm->statusBar().stpTotal), "Total: 0");

    std::string shown;
    // waitFor inside the timer lets the modal dialog appear before it is inspected; its line edit
    // must offer the page's current address, and reject() closes it without adding a row.
    QTimer::singleShot(0, [&] {
        waitFor([] { return QApplication::activeModalWidget() != nullptr; }, runTimeoutMs);
        if (auto* dialog = qobject_cast<TfrmAddUrl*>(QApplication::activeModalWidget())) {
            shown = fromQt(dialog->findChild<QLineEdit*>()->text());
            dialog->reject();
        }
    });
    w.frm->btnAddURL()->click();
    EXPECT_EQ(shown, url);
}

TEST(MainWindowRun, AnAddressTheBrowserPageCannotTakeGoesToTheExceptionReporting)
{
    Window w;
    ReportRecorder reports;
    auto* page = w.frm->browserPage();
    w.frm->bsSkinPageControl1()->setCurrentIndex(2);
    // Three spaces cannot be navigated to; the click and the Return key must each produce one
    // report naming that address, two in all, with no dialog shown and no row added.
    page->edtAddress->setText(QStringLiteral("   "));
    // As a user's click and key arrive: through the application's event delivery.
    const QPointF centre = QRectF(page->btnGo->rect()).center();
    // The press carries LeftButton in its button state and the release carries none, as a real
    // click does.
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, centre, page->btnGo->mapToGlobal(centre), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page->btnGo, &click);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(page->edtAddress, &enter);
    ASSERT_EQ(reports.messages.size(), 2u);
    for (const auto& message : reports.messages)
        EXPECT_NE(message.find("Cannot navigate to \"   \""), std::string::npos) << message;
    EXPECT_TRUE(w.dialog->shown.empty());
    EXPECT_TRUE(w.frm->urlList().empty());
}

} // namespace
} // namespace lumivane::test
