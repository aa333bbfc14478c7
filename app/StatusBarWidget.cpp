/*
 * Builds a fixed-height status strip: four sunken label panels for the total, done, success and
 * error counts, then a progress bar that takes the remaining width. Each setter replaces the whole
 * text of one panel.
 */
#include "app/StatusBarWidget.h"

#include "ui/QtText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace lumivane {

namespace {

QLabel* makePanel(QWidget* parent, const char* name, const char* caption)
{
    auto* panel = new QLabel(QString::fromLatin1(caption), parent);
    panel->setObjectName(QString::fromLatin1(name));
    // Plain text, so a count or message containing angle brackets is shown literally and not read
    // as markup.
    panel->setTextFormat(Qt::PlainText);
    panel->setFixedWidth(95);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

} // namespace

StatusBarWidget::StatusBarWidget(QWidget* parent)
    : QWidget(parent)
    , stpTotal(makePanel(this, "stpTotal", "Total:"))
    , stpDone(makePanel(this, "stpDone", "Done:"))
    , stpSuccess(makePanel(this, "stpSuccess", "Success:"))
    , stpError(makePanel(this, "stpError", "Error:"))
    , MainGauge(new QProgressBar(this))
{
    // Seventeen pixels keeps the strip one line tall. The gauge starts empty on a 0–100 range
    // until the run gives it real bounds.
    setFixedHeight(17);
    MainGauge->setObjectName(QStringLiteral("MainGauge"));
    MainGauge->setRange(0, 100);
    MainGauge->setValue(0);
    MainGauge->setTextVisible(false);
    MainGauge->setAccessibleName(QStringLiteral("Page load"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto* panel : {stpTotal, stpDone, stpSuccess, stpError})
        layout->addWidget(panel);
    // Each panel is fixed at 95 pixels, so the stretch factor of 1 hands all remaining width to
    // the gauge.
    layout->addWidget(MainGauge, 1);
}

void StatusBarWidget::setTotalText(const std::string& text)
{
    stpTotal->setText(toQt(text));
}

void StatusBarWidget::setDoneText(const std::string& text)
{
    stpDone->setText(toQt(text));
}

void StatusBarWidget::setSuccessText(const std::string& text)
{
    stpSuccess->setText(toQt(text));
}

void StatusBarWidget::setErrorText(const std::string& text)
{
    stpError->setText(toQt(text));
}

} // namespace lumivane
