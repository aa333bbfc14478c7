#include "snapshot/ViewDocument.h"

#include "snapshot/PaintWatcher.h"

#include <QImage>
#include <QWidget>

#include <cstdint>

namespace lumivane {

void ViewDocument::Draw(Bitmap32& page)
{
    if (page.empty())
        return;
    // The view paints straight into the page image, which has the layout of
    // an RGB32 image: a tall page is held once, not once more as a frame.
    // The image is in device pixels, sized for the page by the host.
    QImage target(reinterpret_cast<uchar*>(page.scanLine(0)), page.width(), page.height(),
        static_cast<qsizetype>(page.width()) * 4, QImage::Format_RGB32);
    target.setDevicePixelRatio(m_view->devicePixelRatioF());
    PaintWatcher::render(m_view, target);
    for (int y = 0; y < page.height(); ++y) {
        std::uint32_t* line = page.scanLine(y);
        for (int x = 0; x < page.width(); ++x)
            line[x] &= 0x00FFFFFFu;
    }
}

} // namespace lumivane
