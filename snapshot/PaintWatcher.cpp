/*
 * Emits frame() for each paint the view's render widget receives outside a grab. The watcher is a
 * child of the view. It filters the view to notice new children and then finds the render widget
 * again through the view's focus proxy. grab and render raise m_grabbing around their own
 * painting, so those paints are not reported as frames.
 */
#include "snapshot/PaintWatcher.h"

#include <QEvent>
#include <QImage>
#include <QTimer>
#include <QWidget>

namespace lumivane {

PaintWatcher::PaintWatcher(QWidget* view)
    : QObject(view)
    , m_view(view)
{
    // Filtering the view itself is what reveals a render widget replaced during a navigation.
    m_view->installEventFilter(this);
    followRenderWidget();
}

QPixmap PaintWatcher::grab(QWidget* view, const QRect& area)
{
    // Only a watcher that is a direct child of the view is found. Without one, the grab runs
    // unflagged.
    auto* watcher = view->findChild<PaintWatcher*>(QString(), Qt::FindDirectChildrenOnly);
    if (watcher)
        watcher->m_grabbing = true;
    QPixmap picture = view->grab(area);
    if (watcher)
        watcher->m_grabbing = false;
    return picture;
}

void PaintWatcher::render(QWidget* view, QImage& target)
{
    auto* watcher = view->findChild<PaintWatcher*>(QString(), Qt::FindDirectChildrenOnly);
    if (watcher)
        watcher->m_grabbing = true;
    view->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    if (watcher)
        watcher->m_grabbing = false;
}

bool PaintWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // The focus proxy is checked on a later turn of the event loop rather than inside ChildAdded,
    // after the code adding the child has returned. Paints are reported only from the current
    // render widget.
    if (watched == m_view && event->type() == QEvent::ChildAdded)
        QTimer::singleShot(0, this, &PaintWatcher::followRenderWidget);
    else if (watched == m_renderWidget && event->type() == QEvent::Paint && !m_grabbing)
        emit frame();
    return false;
}

void PaintWatcher::followRenderWidget()
{
    // The render widget is taken to be the view's focus proxy. A null proxy drops the old filter,
    // and no frames are reported until a proxy appears. QPointer turns a deleted render widget
    // into null.
    QWidget* current = m_view->focusProxy();
    if (current == m_renderWidget)
        return;
    if (m_renderWidget)
        m_renderWidget->removeEventFilter(this);
    m_renderWidget = current;
    if (m_renderWidget)
        m_renderWidget->installEventFilter(this);
}

} // namespace lumivane
