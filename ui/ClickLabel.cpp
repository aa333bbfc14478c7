/*
 * A QLabel that emits clicked for a left-button release inside it, or for Return, Enter or Space.
 */
#include "ui/ClickLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace lumivane {

ClickLabel::ClickLabel(QWidget* parent)
    : QLabel(parent)
{
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The release must fall inside the label, so a press that is dragged off and released outside
    // does not click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ClickLabel::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Other keys go to QLabel. The three clicking keys are accepted so they do not propagate to
    // the parent.
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    emit clicked();
}

} // namespace lumivane
