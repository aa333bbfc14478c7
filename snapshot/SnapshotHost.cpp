#include "snapshot/SnapshotHost.h"

#include "snapshot/WebEngineBrowser.h"

#include <QWebEngineView>

#include <algorithm>
#include <cmath>

namespace lumivane {

SnapshotHost::SnapshotHost(QObject* parent, CaptureProfile* capture)
    : QObject(parent)
    , m_view(std::make_unique<QWebEngineView>())
    , m_browser(new WebEngineBrowser(m_view.get(), true, capture))
{
    m_view->setObjectName(QStringLiteral("EmbeddedWB1"));
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    // Never the window whose closing ends the program.
    m_view->setAttribute(Qt::WA_QuitOnClose, false);
    // The engine maps a native window for the view even though Qt paints
    // nothing on screen for it; keep that window out of sight and out of the way.
    m_view->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
        | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    m_view->move(-32000, -32000);
    m_view->show();
}

SnapshotHost::~SnapshotHost() = default;

void SnapshotHost::setBrowserSize(int width, int height, double pixelRatio)
{
    // The frame is in the screen's device pixels. The view is sized to hold
    // width x height times pixelRatio of them, and the page's zoom lays the
    // page out at width x height CSS pixels again (a zoom of 1 on a screen of
    // that ratio). A window has at least one pixel; the capture still takes
    // the settings' size.
    const double ratio = pixelRatio / m_view->devicePixelRatioF();
    const auto side = [ratio](int pixels) {
        return std::max(static_cast<int>(std::ceil(pixels * ratio - 1e-6)), 1);
    };
    m_view->setFixedSize(side(width), side(height));
    m_browser->setZoomFactor(ratio);
}

} // namespace lumivane
