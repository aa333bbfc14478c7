#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

class QImage;
class QWidget;

namespace lumivane {

/// Tells each time a frame of the engine reaches a view. The frames come
/// through the view's render widget (an engine detail, replaced on some
/// navigations), so the watcher follows whichever widget renders now. When
/// no render widget can be found, no frame is ever reported and the ready
/// rule falls back on its frame wait.
class PaintWatcher : public QObject {
    Q_OBJECT
public:
    explicit PaintWatcher(QWidget* view);

    /// The view's picture, or the part of it in `area` (logical pixels; the
    /// default is all of it). Grabbing paints the view too; those paints are
    /// no new frames, so every grab of a watched view goes through here.
    static QPixmap grab(QWidget* view, const QRect& area = QRect(QPoint(0, 0), QSize(-1, -1)));
    /// Paints the view's picture into `target` from its top left corner, at
    /// the target's device pixel ratio; what the view does not cover is left.
    static void render(QWidget* view, QImage& target);

signals:
    void frame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followRenderWidget();

    QWidget* m_view;
    QPointer<QWidget> m_renderWidget;
    bool m_grabbing = false;
};

} // namespace lumivane
