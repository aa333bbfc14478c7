// The desktop runner over hostile pages: each ends its own row "Error" and the rows after it
// capture their own pages.
#include "app/BatchRunner.h"
#include "app/FMain.h"
#include "app/SnapshotRun.h"
#include "tests/snapshot/LocalServer.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/TempDir.h"
#include "tests/tools/TestSite.h"
#include "ui/QtText.h"

#include <QImage>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace lumivane::test {
namespace {

TEST(MainWindowHostile, SpinningAndGrowingPagesEndInErrorAndTheNextRowsShowTheirOwnPages)
{
    TestSite site;
    TempDir programFolder;
    TempDir out;
    TfrmMain frm(programFolder.path().string(), std::make_unique<FakeMessageDialog>());
    frm.Timer1()->stop();
    frm.show();
    frm.settings().setFolder(out.path().string());
    frm.settings().setSkip(false);
    // Failing rows sit between good ones, so each good row's colour check shows that the capture
    // after a failure holds its own page, not the page before it.
    const struct {
        const char* id;
        const char* path;
        QRgb colour; ///< 0 for a row that must end "Error"
    } rows[] = {
        {"red", "/page/ff0000", qRgb(255, 0, 0)},
        {"spin", "/spin/00ff00", 0},
        {"green", "/page/00ff00", qRgb(0, 255, 0)},
        {"grow", "/grow", 0},
        {"blue", "/page/0000ff", qRgb(0, 0, 255)},
    };
    auto& list = frm.urlList();
    for (const auto& row : rows) {
        // Row numbers count up from "1" as rows are appended, and each row is selected so that
        // Start processes it.
        list.append(UrlRow {
            std::to_string(list.count() + 1), row.id, site.url(row.path), status::pending, false});
        list.setSelected(list.count() - 1, true);
    }
    frm.btnStart()->click();
    // The run is over when Timer2 has stopped and the runner has no current row (-1); the
    // 240-second limit covers all five rows, two of which fail.
    ASSERT_TRUE(waitFor(
        [&] { return !frm.Timer2()->isActive() && frm.snapshotRun().runner().currentRow() == -1; },
        240000));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].id);
        if (!rows[i].colour) {
            EXPECT_EQ(list.row(i).status, status::error);
            continue;
        }
        ASSERT_EQ(list.row(i).status, status::success);
        // Each thumbnail is the row id plus ".jpg" in the output folder, 200 by 150 pixels, with
        // each channel at (100, 120) within 40 of the row's colour.
        QImage image(toQt(out.file(std::string(rows[i].id) + ".jpg")), "JPEG");
        ASSERT_EQ(image.size(), QSize(200, 150));
        const QRgb pixel = image.pixel(100, 120);
        EXPECT_LE(std::abs(qRed(pixel) - qRed(rows[i].colour)), 40);
        EXPECT_LE(std::abs(qGreen(pixel) - qGreen(rows[i].colour)), 40);
        EXPECT_LE(std::abs(qBlue(pixel) - qBlue(rows[i].colour)), 40);
    }
}

TEST(MainWindowHostile, AnEndlessDocumentEndsInErrorAtTheTimeLimitAndTheNextRowIsCaptured)
{
    TestSite site;
    TempDir programFolder;
    TempDir out;
    // Long enough for a good page on a busy machine, engine start included.
    writeFile(programFolder.file("config.ini"), "[Settings]\r\nTimeout=15\r\n");
    TfrmMain frm(programFolder.path().string(), std::make_unique<FakeMessageDialog>());
    frm.Timer1()->stop();
    frm.show();
    frm.settings().setFolder(out.path().string());
    frm.settings().setSkip(false);
    auto& list = frm.urlList();
    for (const char* path : {"/page/ff0000", "/endless", "/page/00ff00"}) {
        // The ids come out as row0, row1 and row2, because count() is read before each append,
        // while the row numbers start at "1".
        list.append(UrlRow {std::to_string(list.count() + 1), "row" + std::to_string(list.count()),
            site.url(path), status::pending, false});
        list.setSelected(list.count() - 1, true);
    }
    frm.btnStart()->click();
    ASSERT_TRUE(waitFor(
        [&] { return !frm.Timer2()->isActive() && frm.snapshotRun().runner().currentRow() == -1; },
        120000));
    EXPECT_EQ(list.row(0).status, status::success);
    EXPECT_EQ(list.row(1).status, status::error);
    EXPECT_EQ(list.row(1).reason, "timed out after 15 s while loading");
    ASSERT_EQ(list.row(2).status, status::success) << list.row(2).reason;
    QImage image(toQt(out.file("row2.jpg")), "JPEG");
    ASSERT_EQ(image.size(), QSize(200, 150));
    // The green row's pixel must be clearly green and not red, so it cannot be left over from the
    // red row before the endless one.
    EXPECT_GT(qGreen(image.pixel(100, 120)), 200);
    EXPECT_LT(qRed(image.pixel(100, 120)), 60);
    // The timed-out row must leave no thumbnail behind.
    EXPECT_FALSE(std::filesystem::exists(out.file("row1.jpg")));
}

} // namespace
} // namespace lumivane::test
