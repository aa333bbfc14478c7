#include "ui/SkinData.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace lumivane {
namespace {

// How far two colours are apart: the sum of the channel differences.
int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
        + std::abs(qBlue(a) - qBlue(b));
}

// Pixels of `image` that a user sees as different from `other` (same size) or,
// for a plain colour, from that colour.
int differing(const QImage& image, const std::function<QRgb(int, int)>& other)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += distance(image.pixel(x, y), other(x, y)) > 90;
    return count;
}

struct Indicators {
    QImage unticked;
    QImage ticked;
    QRgb background;
};

// A check box or radio button without text, so only its indicator draws,
// grabbed in both states on a window of the built-in skin.
template <typename Box> Indicators grabIndicator(bool enabled, bool focused)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new Box(QString(), &window);
    auto* other = new Box(QStringLiteral("Other"), &window);
    layout->addWidget(box);
    layout->addWidget(other);
    box->setEnabled(enabled);
    window.show();
    QApplication::setActiveWindow(&window);
    (focused ? box : other)->setFocus();
    QApplication::processEvents();

    const auto grab = [&](bool checked) {
        box->setChecked(checked);
        // Through the window: the box itself is transparent around its indicator.
        return window.grab(box->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    Indicators result;
    result.unticked = grab(false);
    result.ticked = grab(true);
    result.background = window.grab(QRect(0, 0, 1, 1)).toImage().pixel(0, 0);
    if (focused && enabled) {
        EXPECT_TRUE(box->hasFocus());
    }
    return result;
}

class SkinIndicators : public ::testing::Test {
protected:
    void SetUp() override { SkinData().apply(); }
    void TearDown() override { qApp->setStyleSheet({}); }

    static void expectLegible(const Indicators& shown)
    {
        ASSERT_FALSE(shown.unticked.isNull());
        const auto plain = [&](int, int) { return shown.background; };
        // A 13-pixel box has an outline of about 48 pixels; its mark is as large.
        EXPECT_GE(differing(shown.unticked, plain), 30) << "unticked box is invisible";
        EXPECT_GE(differing(shown.ticked, plain), 30) << "ticked box is invisible";
        const auto untickedPixel = [&](int x, int y) { return shown.unticked.pixel(x, y); };
        EXPECT_GE(differing(shown.ticked, untickedPixel), 20) << "ticked and unticked look alike";
    }
};

TEST_F(SkinIndicators, CheckBoxesShowEveryState)
{
    for (const bool enabled : {true, false})
        for (const bool focused : {true, false}) {
            SCOPED_TRACE(std::string(enabled ? "enabled" : "disabled")
                + (focused ? ", focused" : ", unfocused"));
            expectLegible(grabIndicator<QCheckBox>(enabled, focused));
        }
}

TEST_F(SkinIndicators, RadioButtonsShowEveryState)
{
    for (const bool enabled : {true, false})
        for (const bool focused : {true, false}) {
            SCOPED_TRACE(std::string(enabled ? "enabled" : "disabled")
                + (focused ? ", focused" : ", unfocused"));
            expectLegible(grabIndicator<QRadioButton>(enabled, focused));
        }
}

} // namespace
} // namespace lumivane
