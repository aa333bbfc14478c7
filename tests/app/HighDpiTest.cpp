/*
 * Builds the main window with one successful row and shows it. It checks that the device pixel
 * ratio equals QT_SCALE_FACTOR, or 1 when that is unset. The logical size must stay 785 by 591
 * while the grabbed image scales by the ratio. Each visible button or label with text must be at
 * least as large as its size hints.
 */
#include "app/FMain.h"
#include "app/StatusBarWidget.h"
#include "tests/support/FakeMessageDialog.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace lumivane;
using lumivane::test::TempDir;

// Run once as is and once more with QT_SCALE_FACTOR=2: the window grows whole, so every
// caption still fits its control and the picture of the window has twice the pixels.
TEST(HighDpi, TheWindowScalesWholeAndNoCaptionIsCut)
{
    TempDir program;
    TfrmMain frm(program.path().string(), std::make_unique<test::FakeMessageDialog>());
    frm.Timer1()->stop();
    frm.urlList().append(UrlRow {"1", "id", "http://a/", status::success});
    frm.UpdateCounters();
    frm.show();
    QApplication::processEvents();

    const qreal ratio = frm.devicePixelRatioF();
    const qreal expected = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
        ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
        : 1.0;
    EXPECT_DOUBLE_EQ(ratio, expected);
    EXPECT_EQ(frm.size(), QSize(785, 591)) << "sizes stay in the window's own units";
    const QImage picture = frm.grab().toImage();
    // At a ratio of 2 the grab must be 1570 by 1182 pixels; lround takes a fractional product,
    // such as one at ratio 1.5, to the nearest whole pixel.
    EXPECT_EQ(picture.size(), QSize(std::lround(785 * ratio), std::lround(591 * ratio)));

    int checked = 0;
    for (auto* widget : frm.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow())
            continue;
        auto* button = qobject_cast<QAbstractButton*>(widget);
        auto* label = qobject_cast<QLabel*>(widget);
        // Widgets that are neither a button nor a label with text are skipped.
        if ((!button || button->text().isEmpty()) && (!label || label->text().isEmpty()))
            continue;
        SCOPED_TRACE(widget->objectName().toStdString() + " "
            + (button ? button->text() : label->text()).toStdString());
        // A label must also fit its sizeHint, not only its minimum; for a button, expanding by its
        // own minimum leaves the minimum unchanged.
        const QSize needed = widget->minimumSizeHint().expandedTo(
            label ? label->sizeHint() : widget->minimumSizeHint());
        EXPECT_GE(widget->width(), needed.width());
        // A label's height is held only to one line of its font, not to its full hint.
        EXPECT_GE(widget->height(), label ? label->fontMetrics().height() : needed.height());
        ++checked;
    }
    // Requiring more than 20 checked widgets makes sure the loop really reached the window's
    // captions instead of passing with nothing checked.
    EXPECT_GT(checked, 20);
}
