#include "snapshot/PaintWatcher.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace lumivane::test {
namespace {

// A stand-in for the engine's view: the render widget is its focus proxy, and
// each frame the engine delivers is a paint event of that widget.
struct WatchedView {
    WatchedView()
    {
        render = new QWidget(&view);
        view.setFocusProxy(render);
        watcher = new PaintWatcher(&view);
        QObject::connect(watcher, &PaintWatcher::frame, [this] { ++frames; });
        // Grabbing paints only a view Qt takes as shown.
        view.resize(40, 30);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
    }
    static void paint(QWidget* widget)
    {
        QPaintEvent event(QRect(0, 0, 1, 1));
        QCoreApplication::sendEvent(widget, &event);
    }

    QWidget view;
    QWidget* render;
    PaintWatcher* watcher;
    int frames = 0;
};

TEST(PaintWatcher, EveryPaintOfTheRenderWidgetIsAFrameAndGrabsAreNone)
{
    WatchedView w;
    WatchedView::paint(w.render);
    WatchedView::paint(w.render);
    EXPECT_EQ(w.frames, 2);
    const int before = w.frames;
    const QPixmap picture = PaintWatcher::grab(&w.view);
    EXPECT_EQ(picture.size(), w.view.size());
    WatchedView::paint(&w.view); // the view itself is no render widget
    EXPECT_EQ(w.frames, before);
}

TEST(PaintWatcher, FollowsARenderWidgetTheEngineReplaced)
{
    WatchedView w;
    auto* replacement = new QWidget(&w.view);
    w.view.setFocusProxy(replacement);
    QCoreApplication::processEvents(); // the watcher looks again once the child was added
    const int before = w.frames;
    WatchedView::paint(w.render);
    WatchedView::paint(replacement);
    EXPECT_EQ(w.frames, before + 1);
}

} // namespace
} // namespace lumivane::test
