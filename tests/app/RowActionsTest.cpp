/*
 * Covers what the URL list does for individual rows. This includes rich-text tool tips that show a
 * thumbnail or a failure reason, caching of those thumbnails, display of page-supplied text as
 * characters, opening a done row's file on double-click, and the context menu actions with their
 * enabled states before and during a run. ListWindow wraps a main window whose output folder is
 * temporary, whose thumbnail width is 40 with the aspect kept, and whose launcher records URLs
 * instead of opening them. Thumbnails are written at thumbnailFileName's path, the same path the
 * list looks up.
 */
#include "app/RowActions.h"
#include "app/BrowserPage.h"
#include "app/FMain.h"
#include "app/StatusBarWidget.h"
#include "app/UrlListView.h"
#include "snapshot/ThumbnailFile.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "ui/UrlOpener.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace lumivane;
using lumivane::test::TempDir;
using lumivane::test::waitFor;

namespace {

// A window whose list shows rows of an output folder, and whose opener only records.
struct ListWindow {
    // program and out are declared before frm, so they are constructed first. The initializer can
    // therefore use program.path(), and both folders outlive the window.
    ListWindow()
        : frm(program.path().string(), std::make_unique<test::FakeMessageDialog>())
    {
        frm.Timer1()->stop();
        frm.settings().setFolder(out.path().string());
        frm.settings().setThumbX(40);
        frm.settings().setKeepAspectRatio(true);
        // The launcher only appends to opened, which lets tests assert which URLs would have been
        // opened.
        frm.rowActions().setLauncher([this](const std::string& url) { opened.push_back(url); });
        frm.show();
    }

    std::size_t add(const std::string& id, const char* status, const std::string& reason = {})
    {
        frm.urlList().append(UrlRow {"1", id, "http://" + id + "/", status});
        const auto row = frm.urlList().count() - 1;
        frm.urlList().setStatus(row, status, reason);
        return row;
    }

    // A thumbnail as the run writes it.
    std::string writeThumbnail(const std::string& id, QSize size)
    {
        const auto path = thumbnailFileName(out.path().string(), id, "jpg");
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "JPG"));
        return path;
    }

    // Asks the model directly for column 2's tool tip, the same way the view does on hover.
    QString toolTip(std::size_t row) const
    {
        const auto* model = frm.lvwItems()->model();
        return model->data(model->index(static_cast<int>(row), 2), Qt::ToolTipRole).toString();
    }

    // A double-click as the window system delivers it: a click, then a press read as double.
    void doubleClick(std::size_t row)
    {
        auto* viewport = frm.lvwItems()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(row));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, cellCentre(row));
    }

    // The point is in viewport coordinates, which is what the mouse and help events expect.
    QPoint cellCentre(std::size_t row) const
    {
        const auto* view = frm.lvwItems();
        return view->visualRect(view->model()->index(static_cast<int>(row), 2)).center();
    }

    TempDir program;
    TempDir out;
    TfrmMain frm;
    std::vector<std::string> opened;
};

// The pictures a rich-text tool tip shows, by size.
std::vector<QSize> picturesOf(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    std::vector<QSize> sizes;
    for (auto block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const auto format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const auto picture = document.resource(
                QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
            sizes.push_back(picture.value<QPixmap>().size());
        }
    }
    return sizes;
}

// HTML parsing turns escaped markup back into the original characters, so the result should equal
// the raw text.
QString shownText(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace

TEST(ListToolTips, ShowTheThumbnailOfADoneRowAndTheReasonOfAFailedOne)
{
    ListWindow w;
    w.writeThumbnail("done", QSize(40, 30));
    w.writeThumbnail("big", QSize(160, 60));
    w.writeThumbnail("skipped", QSize(40, 30));
    const auto done = w.add("done", status::success);
    const auto big = w.add("big", status::success);
    const auto skipped = w.add("skipped", status::skipped);
    const auto failed = w.add("failed", status::error, "net::ERR_CONNECTION_REFUSED");
    const auto pending = w.add("pending", status::pending);
    const auto missing = w.add("missing", status::success);

    EXPECT_EQ(picturesOf(w.toolTip(done)), std::vector {QSize(40, 30)});
    // 160x60 is scaled to width 40, giving a height of 60*40/160 = 15. The 40x30 pictures fit
    // already and stay as they are.
    EXPECT_EQ(picturesOf(w.toolTip(big)), std::vector {QSize(40, 15)})
        << "never wider than the thumbnail width of the settings, in proportion";
    EXPECT_EQ(picturesOf(w.toolTip(skipped)), std::vector {QSize(40, 30)});
    EXPECT_EQ(shownText(w.toolTip(failed)), "net::ERR_CONNECTION_REFUSED");
    EXPECT_TRUE(picturesOf(w.toolTip(failed)).empty());
    EXPECT_TRUE(w.toolTip(pending).isEmpty());
    EXPECT_TRUE(w.toolTip(missing).isEmpty()) << "a file that is gone shows nothing";

    // Hovering shows the same text in Qt's tool tip.
    auto* viewport = w.frm.lvwItems()->viewport();
    // Builds the help event that Qt sends on hover, at the failed row's cell centre, and delivers
    // it to the viewport.
    QHelpEvent hover(
        QEvent::ToolTip, w.cellCentre(failed), viewport->mapToGlobal(w.cellCentre(failed)));
    QApplication::sendEvent(viewport, &hover);
    ASSERT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), w.toolTip(failed));
    QToolTip::hideText();
}

TEST(ListToolTips, PicturesAreReadWhenAskedAndKeptOnlyForRowsInSight)
{
    ListWindow w;
    for (int i = 0; i < 60; ++i) {
        const auto id = "r" + std::to_string(i);
        w.writeThumbnail(id, QSize(40, 30));
        w.add(id, status::success);
    }
    auto& tips = w.frm.lvwItems()->toolTips();
    EXPECT_EQ(tips.cachedCount(), 0u) << "nothing is read before a row is hovered";
    // Each read loads one picture, so two reads give two cached entries.
    w.toolTip(0);
    w.toolTip(1);
    EXPECT_EQ(tips.cachedCount(), 2u);

    w.frm.lvwItems()->scrollToBottom();
    const auto visible = w.frm.lvwItems()->visibleRows();
    ASSERT_FALSE(visible.empty());
    // The first visible row is beyond 1, so both pictures read above belong to rows that are now
    // out of sight.
    ASSERT_GT(visible.front(), 1u);
    EXPECT_EQ(tips.cachedCount(), 0u) << "rows out of sight drop their pictures";
    w.toolTip(visible.back());
    EXPECT_EQ(tips.cachedCount(), 1u);

    // A new run that rewrote the file shows the new picture.
    w.writeThumbnail("r59", QSize(20, 10));
    // Sets the modification time ahead so the rewritten file's timestamp differs from the one read
    // before.
    std::filesystem::last_write_time(thumbnailFileName(w.out.path().string(), "r59", "jpg"),
        std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(picturesOf(w.toolTip(59)), std::vector {QSize(20, 10)});
}

// Titles, addresses and error texts come from the page or its server: shown as characters.
TEST(ListToolTips, PageTextIsShownAsPlainTextInCellsAndToolTips)
{
    // Each text contains markup, formula-like starts, control bytes or non-ASCII UTF-8. Every one
    // must come back unchanged.
    const char* const hostile[] = {
        "=HYPERLINK(\"http://evil.example/\",\"click\")",
        "+cmd|' /C calc'!A0",
        "<img src=\"http://evil.example/x.png\">",
        "<a href=\"http://evil.example/\">click</a>",
        "<b>bold</b> &amp; <i>more</i>",
        "\x1b]0;x\x07 title",
        "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac",
    };
    ListWindow w;
    for (const char* text : hostile) {
        SCOPED_TRACE(text);
        // Each pass adds a failed row with the text as its reason. The tool tip must reproduce
        // that text exactly, with no picture and no link.
        const auto row = w.add("r", status::error, text);
        const auto* model = w.frm.lvwItems()->model();
        const QString expected = QString::fromUtf8(text);

        EXPECT_EQ(shownText(w.toolTip(row)), expected);
        EXPECT_TRUE(picturesOf(w.toolTip(row)).empty());
        QTextDocument document;
        document.setHtml(w.toolTip(row));
        // Serialising the parsed tool tip again and counting anchors shows that no link was
        // created from the text.
        EXPECT_EQ(document.toHtml().count(QStringLiteral("<a ")), 0) << "no link";

        // The text is used as both id and URL, and columns 1 and 2 must display it unchanged.
        UrlRow typed {"1", text, text, status::pending};
        w.frm.urlList().append(typed);
        const int last = static_cast<int>(w.frm.urlList().count()) - 1;
        for (int column : {1, 2})
            EXPECT_EQ(
                model->data(model->index(last, column), Qt::DisplayRole).toString(), expected);
    }

    // The status bar and the message box take text as it is.
    auto& bar = w.frm.statusBar();
    // Plain-text format keeps a panel from reading its text as markup.
    for (auto* panel : {bar.stpTotal, bar.stpDone, bar.stpSuccess, bar.stpError})
        EXPECT_EQ(panel->textFormat(), Qt::PlainText) << panel->objectName().toStdString();
}

TEST(ListDoubleClick, OpensTheThumbnailOfADoneRowThroughTheOpenerOnly)
{
    ListWindow w;
    // The space in the id is kept in the file name and percent-encoded as %20 in the URL.
    const auto path = w.writeThumbnail("done row", QSize(40, 30));
    w.writeThumbnail("failed", QSize(40, 30));
    const auto done = w.add("done row", status::success);
    const auto failed = w.add("failed", status::error, "gone");

    w.doubleClick(failed);
    // The failed row has a thumbnail file on disk, yet its status alone keeps it from opening.
    EXPECT_TRUE(w.opened.empty()) << "only a Success row opens";
    w.doubleClick(done);
    ASSERT_EQ(w.opened.size(), 1u);
    EXPECT_EQ(w.opened[0], "file://" + w.out.path().string() + "/done%20row.jpg");
    EXPECT_EQ(w.opened[0], fileUrlOf(path));

    // The file replaced by a link to a file out of the folder: nothing is opened.
    TempDir elsewhere;
    const auto secret = elsewhere.file("secret.jpg");
    // Moves the file out of the folder and leaves a symbolic link in its place.
    std::filesystem::rename(path, secret);
    std::filesystem::create_symlink(secret, path);
    // Stderr is captured through googletest's internal helpers so the refusal message can be
    // checked.
    testing::internal::CaptureStderr();
    w.doubleClick(done);
    const auto log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w.opened.size(), 1u);
    // The opener is not called, so opened stays at one, and the refusal is written to stderr.
    EXPECT_NE(log.find("Refused to open"), std::string::npos) << log;
}

TEST(ListMenu, RetryPutsTheSelectedRowsBackAndTheCountersFollow)
{
    ListWindow w;
    auto& list = w.frm.urlList();
    w.add("a", status::error, "refused");
    w.add("b", status::success);
    w.add("c", status::error, "timed out");
    w.add("d", status::error, "refused");
    // Counters are refreshed explicitly here because add changes statuses directly. They show 3
    // errors.
    w.frm.UpdateCounters();
    EXPECT_EQ(w.frm.statusBar().stpError->text(), "Errors: 3");
    list.setSelected(0, true);
    list.setSelected(2, true);

    auto& actions = w.frm.rowActions();
    // prepare sets the actions' states for the clicked row, as opening the menu would.
    actions.prepare(0);
    ASSERT_TRUE(actions.actRetry->isEnabled());
    // Retry acts on the selected rows 0 and 2. It clears their reason and makes them pending,
    // while the unselected error in row 3 stays.
    actions.actRetry->trigger();

    EXPECT_EQ(list.row(0).status, status::pending);
    EXPECT_EQ(list.row(1).status, status::success);
    EXPECT_EQ(list.row(2).status, status::pending);
    EXPECT_EQ(list.row(3).status, status::error);
    EXPECT_EQ(list.row(0).reason, "");
    auto& bar = w.frm.statusBar();
    // Done counts finished rows whatever the outcome: b succeeded and d failed, so 2.
    EXPECT_EQ(bar.stpTotal->text(), "Total: 4");
    EXPECT_EQ(bar.stpDone->text(), "Done: 2");
    EXPECT_EQ(bar.stpSuccess->text(), "Success: 1");
    EXPECT_EQ(bar.stpError->text(), "Errors: 1");
}

TEST(ListMenu, OpensTheFolderCopiesUrlsAndShowsAPageInTheBrowserTab)
{
    ListWindow w;
    w.writeThumbnail("a", QSize(40, 30));
    w.add("a", status::success);
    w.add("b", status::pending);
    auto& actions = w.frm.rowActions();

    actions.prepare(1);
    EXPECT_FALSE(actions.actOpenThumbnail->isEnabled()) << "a pending row has no thumbnail";
    EXPECT_FALSE(actions.actCopyUrl->isEnabled()) << "no row selected";
    EXPECT_FALSE(actions.actRetry->isEnabled());
    actions.prepare(0);
    EXPECT_TRUE(actions.actOpenThumbnail->isEnabled());
    actions.actOpenThumbnail->trigger();
    actions.actOpenFolder->trigger();
    // The opener receives file URLs, first for the thumbnail and then for the folder, in trigger
    // order.
    EXPECT_EQ(w.opened,
        (std::vector<std::string> {fileUrlOf(w.out.file("a.jpg")), fileUrlOf(w.out.path())}));

    w.frm.urlList().setAllSelected(true);
    actions.prepare(0);
    actions.actCopyUrl->trigger();
    // Selected URLs are joined by newlines in list order, with no trailing newline.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://a/\nhttp://b/");

    actions.prepare(1);
    actions.actShowInBrowser->trigger();
    // Show In Browser switches to tab 2 and puts the row's URL into the address field.
    EXPECT_EQ(w.frm.bsSkinPageControl1()->currentIndex(), 2);
    EXPECT_EQ(w.frm.browserPage()->edtAddress->text(), "http://b/");
}

TEST(ListMenu, WhatWouldDisturbARunIsDisabledWhileItGoes)
{
    ListWindow w;
    // The page is an example file under the source tree named by the environment variable.
    const std::string page
        = "file://" + std::string(std::getenv("LUMIVANE_SOURCE_DIR")) + "/examples/site/text.html";
    w.frm.settings().setSkip(false);
    w.frm.urlList().append(UrlRow {"1", "text", page, status::pending});
    w.frm.urlList().setSelected(0, true);
    auto& actions = w.frm.rowActions();

    w.frm.btnStart()->click();
    // The run is already under way right after the click returns.
    ASSERT_TRUE(w.frm.runGoing());
    actions.prepare(0);
    EXPECT_FALSE(actions.actRetry->isEnabled());
    EXPECT_FALSE(actions.actShowInBrowser->isEnabled());
    EXPECT_TRUE(actions.actCopyUrl->isEnabled()) << "reading rows disturbs nothing";
    // Triggered anyway (a menu opened before the run began): nothing changes.
    const auto status = w.frm.urlList().row(0).status;
    actions.actRetry->trigger();
    EXPECT_EQ(w.frm.urlList().row(0).status, status);

    // Waits up to 60 s for the run to end. The same actions are then enabled again.
    ASSERT_TRUE(waitFor([&] { return !w.frm.runGoing(); }, 60000));
    EXPECT_EQ(w.frm.urlList().row(0).status, status::success);
    actions.prepare(0);
    EXPECT_TRUE(actions.actRetry->isEnabled());
    EXPECT_TRUE(actions.actShowInBrowser->isEnabled());
}
