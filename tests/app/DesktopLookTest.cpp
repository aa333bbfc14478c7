/*
 * Checks two visual behaviours of the main window: the status bar's main gauge during a snapshot
 * run, and the sort mark in the URL list header. The gauge test records every value the
 * QProgressBar emits and runs one local example page through Start. It then needs some value above
 * zero, with the gauge at 0 before and after. The header test sorts by clicking header sections
 * and compares each section's decoration icon with the style's standard up and down arrows. It
 * also grabs the first section to find where its picture changed.
 */
#include "app/BatchRunner.h"
#include "app/FMain.h"
#include "app/SnapshotRun.h"
#include "app/StatusBarWidget.h"
#include "app/UrlListView.h"
#include "snapshot/SnapshotHost.h"
#include "snapshot/WebEngineBrowser.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace lumivane;
using lumivane::test::TempDir;
using lumivane::test::waitFor;

namespace {

constexpr int loadTimeoutMs = 60000;

std::string examplePage(const char* name)
{
    // The test run must set LUMIVANE_SOURCE_DIR, because std::getenv returns null when it is unset
    // and a std::string cannot be built from null.
    return "file://" + std::string(std::getenv("LUMIVANE_SOURCE_DIR")) + "/examples/site/" + name;
}

} // namespace

TEST(MainWindowGauge, MovesDuringALoadAndIsEmptyOnceItEnds)
{
    TempDir program;
    TempDir out;
    TfrmMain frm(program.path().string(), std::make_unique<test::FakeMessageDialog>());
    frm.Timer1()->stop();
    QProgressBar* gauge = frm.statusBar().MainGauge;
    // Every emitted value is kept, because the gauge can rise and fall back to 0 between two polls
    // of waitFor.
    std::vector<int> shown;
    QObject::connect(
        gauge, &QProgressBar::valueChanged, [&](int value) { shown.push_back(value); });

    // Showing the window loads a blank page into the snapshot browser.
    frm.show();
    auto& browser = frm.snapshotRun().host().browser();
    ASSERT_TRUE(waitFor([&] { return browser.ReadyState() == 4; }, loadTimeoutMs));
    EXPECT_EQ(gauge->value(), 0) << "an idle gauge is empty";

    frm.settings().setFolder(out.path().string());
    frm.settings().setSkip(false);
    frm.urlList().append(UrlRow {"1", "text", examplePage("text.html"), status::pending, false});
    frm.urlList().setSelected(0, true);
    // Values from the blank start-up load are dropped, so the check below sees only values from
    // the run.
    shown.clear();
    frm.btnStart()->click();
    // The run is over once the row reports success and Timer2 has stopped.
    ASSERT_TRUE(waitFor(
        [&] { return frm.urlList().row(0).status == status::success && !frm.Timer2()->isActive(); },
        loadTimeoutMs))
        << frm.urlList().row(0).status;
    ASSERT_FALSE(shown.empty());
    EXPECT_GT(*std::max_element(shown.begin(), shown.end()), 0) << "the gauge moved";
    EXPECT_EQ(gauge->value(), 0);
}

namespace {

// Grabs only one section's rectangle, from its viewport x position across its width and the
// header's full height, so other columns cannot affect the comparison.
QImage headerSection(QHeaderView& header, int section)
{
    return header
        .grab(QRect(header.sectionViewportPosition(section), 0, header.sectionSize(section),
            header.height()))
        .toImage();
}

// Renders the style's standard icon at 16 pixels, the same size used for the header decoration, so
// the two images compare pixel for pixel.
QImage arrow(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which).pixmap(16).toImage();
}

} // namespace

TEST(UrlListHeader, TheSortMarkIsItsOnlyPictureLeftOfTheTextUpForAscending)
{
    TempDir program;
    TfrmMain frm(program.path().string(), std::make_unique<test::FakeMessageDialog>());
    frm.show();
    // "9" and "10" tell a text sort from a numeric one: compared byte by byte, "10" comes first
    // because '1' is below '9'.
    for (const char* number : {"9", "10"})
        frm.urlList().append(UrlRow {number, "id", "http://a", status::pending, false});
    auto& header = *frm.lvwItems()->horizontalHeader();
    const auto* model = frm.lvwItems()->model();
    const auto picture = [&](int section) {
        return model->headerData(section, Qt::Horizontal, Qt::DecorationRole);
    };
    for (int section = 0; section < 4; ++section)
        EXPECT_FALSE(picture(section).isValid()) << "no picture before a sort, column " << section;
    const QImage unsorted = headerSection(header, 0);

    const auto clickHeader = [&](int section) {
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
            QPoint(header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
                header.height() / 2));
    };
    clickHeader(0);
    EXPECT_EQ(frm.urlList().row(0).number, "10") << "ascending, byte by byte";
    EXPECT_EQ(picture(0).value<QIcon>().pixmap(16).toImage(), arrow(QStyle::SP_ArrowUp));
    for (int section = 1; section < 4; ++section)
        EXPECT_FALSE(picture(section).isValid());
    EXPECT_FALSE(header.isSortIndicatorShown()) << "the style's own mark sits at the right";

    // The first column that changed is near the left edge: the mark, not the text.
    const QImage sorted = headerSection(header, 0);
    ASSERT_EQ(sorted.size(), unsorted.size());
    // firstChanged starts at the width, meaning nothing found, and the outer loop stops at the
    // first column x that holds any differing pixel. For example, a mark drawn from x 4 leaves
    // firstChanged at 4, which must be under a quarter of the section width.
    int firstChanged = sorted.width();
    for (int x = 0; x < sorted.width() && firstChanged == sorted.width(); ++x)
        for (int y = 0; y < sorted.height(); ++y)
            if (sorted.pixel(x, y) != unsorted.pixel(x, y)) {
                firstChanged = x;
                break;
            }
    EXPECT_LT(firstChanged, header.sectionSize(0) / 4);

    // A second click on the same section reverses the order: "9" comes first and the mark becomes
    // the down arrow.
    clickHeader(0);
    EXPECT_EQ(frm.urlList().row(0).number, "9");
    EXPECT_EQ(picture(0).value<QIcon>().pixmap(16).toImage(), arrow(QStyle::SP_ArrowDown));
    // A first click on column 2 is expected to show the down arrow there and to clear column 0's
    // picture.
    clickHeader(2);
    EXPECT_FALSE(picture(0).isValid()) << "the mark moves to the new sort column";
    EXPECT_EQ(picture(2).value<QIcon>().pixmap(16).toImage(), arrow(QStyle::SP_ArrowDown));
}
