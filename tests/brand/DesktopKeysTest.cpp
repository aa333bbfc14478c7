/*
 * Exercises the main window TfrmMain in a running Qt application, with a fake message dialog and a
 * profile written into a test brand folder. One test presses Enter on the welcome page, with the
 * focus either where the window put it or on the HTML viewer, and expects the main page and its
 * timer. The other opens the About box and checks that it has no title-bar buttons and a fixed
 * size.
 */
#include "app/FMain.h"
#include "tests/brand/BrandFolder.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/WaitFor.h"
#include "ui/HtmlViewer.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace lumivane {
namespace {

using test::BrandFolder;

TEST(WelcomePage, EnterPressesItsButtonWhereverTheFocusIs)
{
    for (const bool onViewer : {false, true}) {
        SCOPED_TRACE(onViewer ? "focus on the page" : "focus as shown");
        BrandFolder folder;
        folder.writeProfile("welcome.txt");
        // The fake dialog stands in for the window's message boxes, so no real one blocks the
        // test.
        TfrmMain frm(folder.path(), std::make_unique<test::FakeMessageDialog>());
        frm.show();
        QApplication::setActiveWindow(&frm);
        ASSERT_EQ(frm.pgcPrinc()->currentWidget(), frm.stsWelcome());
        EXPECT_TRUE(frm.bsSkinButton1()->hasFocus());
        // In the second round the focus moves to the page viewer, so Enter must reach the button
        // from there too.
        if (onViewer)
            frm.prfWelcome()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(
            test::waitFor([&] { return frm.pgcPrinc()->currentWidget() == frm.stsMain(); }));
        EXPECT_TRUE(frm.Timer1()->isActive());
        // Clears the application-wide style sheet so the next round or test starts without it.
        qApp->setStyleSheet({});
    }
}

TEST(AboutBox, HasNoBorderIconsAndKeepsItsSize)
{
    BrandFolder folder;
    TfrmMain frm(folder.path(), std::make_unique<test::FakeMessageDialog>());
    frm.show();
    Qt::WindowFlags flags;
    QSize minimum, maximum;
    // click() opens the About box modally and blocks; the zero-delay timer fires inside that modal
    // loop, records the dialog's flags and sizes, then accepts it so click() returns.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        flags = about->windowFlags();
        minimum = about->minimumSize();
        maximum = about->maximumSize();
        about->accept();
    });
    frm.btnAbout()->click();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << "only the hints given are shown";
    for (const auto icon : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
             Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint, Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(flags.testFlag(icon)) << icon;
    EXPECT_EQ(minimum, QSize(368, 211));
    // Equal minimum and maximum sizes make the dialog fixed-size.
    EXPECT_EQ(maximum, minimum) << "a window that can change size gets maximise from the manager";
    qApp->setStyleSheet({});
}

} // namespace
} // namespace lumivane
