/*
 * Checks the main window with the keyboard and with Qt's accessibility interfaces. Tabbing must
 * reach each control in reading order, the name a screen reader reads must match what a sighted
 * user sees, the URL list and status bar must expose table and static-text roles, and a focused
 * link must open from the keyboard. tabChain records the focus order, readsAfter compares
 * positions mapped into window coordinates, and visibleLabel and readLabel produce the two names
 * that are compared. AccessibleWindow builds the window in a temporary program folder with a fake
 * message dialog and waits until the window is active, because key clicks go to the focus widget.
 */
#include "app/BrowserPage.h"
#include "app/FMain.h"
#include "app/StatusBarWidget.h"
#include "app/UrlListView.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "ui/LinkLabel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace lumivane;
using lumivane::test::TempDir;
using lumivane::test::waitFor;

namespace {

// A widget with no accessibility interface yields a marker instead of a crash, so the comparison
// fails with a readable value.
QString accessibleName(QObject* object)
{
    auto* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

// What a sighted user reads as the control's name: its caption, the hint of a picture
// button, the label that names it, or the tab it fills.
QString visibleLabel(QWidget* widget, TfrmMain& frm)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // A doubled ampersand shows on the button as one, so "Save && Exit" is compared as "Save &
        // Exit".
        const QString caption = button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        return caption.isEmpty() ? button->toolTip() : caption;
    }
    // Searches only the main window's labels, and the first label whose buddy is this widget wins.
    for (auto* label : frm.findChildren<QLabel*>()) {
        if (label->buddy() == widget)
            return label->text();
    }
    if (auto* link = qobject_cast<LinkLabel*>(widget))
        return link->text();
    // Falls back to the caption of the tab whose page contains the widget, for controls such as
    // the list view that fill a tab and have no label of their own.
    auto* pages = frm.bsSkinPageControl1();
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->widget(i)->isAncestorOf(widget))
            return pages->tabText(i);
    }
    // Never equal to a name a screen reader reads, so an unlabelled control fails the comparison.
    return QStringLiteral("<no label>");
}

// The label a screen reader reads with the control: its name, or on Linux, where Qt names a
// combo box by its value, the label related to it.
QString readLabel(QWidget* widget)
{
    auto* face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return QStringLiteral("<none>");
    // Only combo boxes go through the Label relation; every other role is compared by its Name.
    if (face->role() != QAccessible::ComboBox)
        return face->text(QAccessible::Name);
    const auto labels = face->relations(QAccessible::Label);
    // With no label relation, the Name is returned. On Linux that is the combo box's value, so a
    // combo box with no related label fails the test.
    return labels.isEmpty() ? face->text(QAccessible::Name)
                            : labels.front().first->text(QAccessible::Name);
}

QRect placeOf(QWidget* widget, QWidget& window)
{
    // Mapping every control to the window gives controls with different parents a common origin,
    // so their positions can be compared.
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

// Read as a page is read: the next control is further right on the same line, or lower down.
bool readsAfter(const QRect& before, const QRect& after)
{
    // Rectangles that overlap vertically count as one line. For example, tops and bottoms of 10–30
    // and 12–32 share a line, so the second control must lie further right.
    const bool sameLine = after.top() < before.bottom() && before.top() < after.bottom();
    // The two-pixel slack still counts as lower a control that begins just above the previous
    // one's bottom edge. For example, a previous bottom of 30 and a next top of 28 pass, because
    // 28 ≥ 28.
    return sameLine ? after.left() > before.left() : after.top() >= before.bottom() - 2;
}

// Tab from the first control until focus comes back to it.
std::vector<QWidget*> tabChain(QWidget* first)
{
    first->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> chain {first};
    // The 80-key cap ends a focus cycle that never returns to the first control instead of letting
    // it loop forever.
    for (int step = 0; step < 80; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // Focus leaving the application (null) or coming back to the start ends the chain, and the
        // first control is not recorded twice.
        if (!focused || focused == first)
            break;
        chain.push_back(focused);
    }
    return chain;
}

struct AccessibleWindow {
    AccessibleWindow()
        : frm(program.path().string(), std::make_unique<test::FakeMessageDialog>())
    {
        // Stopping Timer1 keeps its ticks from running while focus is being walked.
        frm.Timer1()->stop();
        // The links get captions because a link with an empty caption takes no focus (see the last
        // test) and would drop out of the chain.
        frm.lblLink1URL()->setCaption("Link one");
        frm.lblLink2URL()->setCaption("Link two");
        frm.show();
        frm.activateWindow();
        // Key clicks go to QApplication's focus widget, which is only set inside the active
        // window.
        EXPECT_TRUE(waitFor([&] { return frm.isActiveWindow(); }));
    }
    // Declared before `frm` so the folder exists when `frm`'s constructor reads its path, since
    // members are built in declaration order.
    TempDir program;
    TfrmMain frm;
};

} // namespace

TEST(Accessibility, TabVisitsEveryControlInReadingOrderNamedByItsLabel)
{
    AccessibleWindow w;
    auto& frm = w.frm;
    // Starts from the first button in the expected order; the walk ends when focus wraps back to
    // it.
    const auto chain = tabChain(frm.btnMakeMoney());

    std::vector<QString> names;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        QWidget* widget = chain[i];
        SCOPED_TRACE(widget->objectName().toStdString());
        if (i > 0) {
            // Each control after the first is checked against the one focused just before it.
            EXPECT_TRUE(readsAfter(placeOf(chain[i - 1], frm), placeOf(widget, frm)))
                << "after " << chain[i - 1]->objectName().toStdString();
        }
        // The tab bar's own name is not compared. Instead its child tabs are read, and one of them
        // must be "URL List".
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            // The tab bar is read through its tabs.
            auto* face = QAccessible::queryAccessibleInterface(tabs);
            ASSERT_NE(face, nullptr);
            std::vector<QString> tabNames;
            for (int tab = 0; tab < face->childCount(); ++tab)
                tabNames.push_back(face->child(tab)->text(QAccessible::Name));
            EXPECT_NE(std::find(tabNames.begin(), tabNames.end(), "URL List"), tabNames.end());
            names.push_back(QStringLiteral("[tabs]"));
            continue;
        }
        EXPECT_EQ(readLabel(widget), visibleLabel(widget, frm));
        // When an explicit accessible name is set, it must match the visible label as well, not
        // only the name the interface reports.
        EXPECT_EQ(widget->accessibleName().isEmpty() ? readLabel(widget) : widget->accessibleName(),
            visibleLabel(widget, frm));
        // Catches Qt falling back to the object name when nothing else names a control.
        EXPECT_NE(readLabel(widget), widget->objectName()) << "never the object name";
        names.push_back(readLabel(widget));
    }
    const std::vector<QString> expected {"Make Money", "About", "Check News", "Check Updates",
        "Help", "Add URL", "Import", "Export", "Start", "Stop", "Output folder:", "Browse",
        "Keep aspect radio", "Skip existing", "Browser Width:", "Browser Height:", "Export as:",
        "Thumbnail Width:", "Generate File Name From:", "[tabs]", "URL List", "Select All",
        "Clear Selection", "Delete Selected", "Link one", "Link two"};
    EXPECT_EQ(names, expected) << "the thumbnail height is off while the aspect ratio is kept";
}

TEST(Accessibility, TheBrowserPageIsReachedInOrderToo)
{
    AccessibleWindow w;
    auto& frm = w.frm;
    // Shows the browser tab so that its controls can take focus.
    frm.bsSkinPageControl1()->setCurrentIndex(2);
    auto* page = frm.browserPage();
    const auto chain = tabChain(page->btnBrowserBack);
    std::vector<QString> names;
    // Collection stops at the first link, which follows the page's own controls in the chain.
    for (std::size_t i = 0; i < chain.size() && chain[i] != frm.lblLink1URL(); ++i) {
        if (i > 0) {
            EXPECT_TRUE(readsAfter(placeOf(chain[i - 1], frm), placeOf(chain[i], frm)));
        }
        names.push_back(accessibleName(chain[i]));
    }
    // Only the first six names are fixed; whatever follows before the link is not compared.
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(std::vector<QString>(names.begin(), names.begin() + 6),
        (std::vector<QString> {"Back", "Forward", "Stop", "Refresh", "Address:", "Go"}));
    // The web view itself must carry a name, even though it is not compared in the chain.
    EXPECT_EQ(accessibleName(page->EmbeddedWB2), "Browser");
}

TEST(Accessibility, TheListShowsItsColumnsAndTheStatusBarReadsAsText)
{
    AccessibleWindow w;
    auto& frm = w.frm;
    // One row in the error state gives Total 1, Done 1, Success 0 and Errors 1 once the counters
    // run.
    frm.urlList().append(UrlRow {"1", "id", "http://a/", status::error});
    // Writes the panel texts that are compared below.
    frm.UpdateCounters();

    auto* list = QAccessible::queryAccessibleInterface(frm.lvwItems());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::Table);
    EXPECT_EQ(list->text(QAccessible::Name), "URL List");
    EXPECT_FALSE(list->text(QAccessible::Description).isEmpty());
    auto* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), 4);
    const char* const headers[] = {"#", "ID", "URL", "Status"};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(table->columnDescription(column), headers[column]);
    // Row 0, column 3 is the Status column; the status word error is shown as "Error".
    EXPECT_EQ(table->cellAt(0, 3)->text(QAccessible::Name), "Error");

    auto& bar = frm.statusBar();
    const struct {
        QLabel* panel;
        const char* text;
    } panels[] = {{bar.stpTotal, "Total: 1"}, {bar.stpDone, "Done: 1"},
        {bar.stpSuccess, "Success: 0"}, {bar.stpError, "Errors: 1"}};
    for (const auto& [panel, text] : panels) {
        auto* face = QAccessible::queryAccessibleInterface(panel);
        EXPECT_EQ(face->role(), QAccessible::StaticText);
        EXPECT_EQ(face->text(QAccessible::Name), text);
    }
    EXPECT_EQ(accessibleName(bar.MainGauge), "Page load");
}

TEST(Accessibility, AFocusedLinkOpensWithTheKeyboard)
{
    AccessibleWindow w;
    std::vector<std::string> opened;
    auto* link = w.frm.lblLink1URL();
    link->setUrl("http://example.com/");
    link->setOpener([&](const std::string& url) { opened.push_back(url); });
    link->setFocus(Qt::TabFocusReason);
    // Return and Space each open the link once, so the same address is recorded twice.
    QTest::keyClick(link, Qt::Key_Return);
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(opened, (std::vector<std::string> {"http://example.com/", "http://example.com/"}));
    // Clearing the caption also takes the link out of the focus chain.
    w.frm.lblLink2URL()->setCaption("");
    EXPECT_EQ(w.frm.lblLink2URL()->focusPolicy(), Qt::NoFocus) << "an empty link is passed by";
}
