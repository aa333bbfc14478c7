#include "snapshot/ViewDocument.h"

#include "snapshot/PaintWatcher.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace lumivane {

void ViewDocument::Draw(Bitmap32& page)
{
    QImage frame = PaintWatcher::grab(m_view).toImage();
    if (frame.size() != m_view->size())
        frame = frame.scaled(m_view->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    frame = frame.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(frame.width(), page.width());
    const int height = std::min(frame.height(), page.height());
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const std::uint32_t*>(frame.constScanLine(y));
        auto* target = page.scanLine(y);
        for (int x = 0; x < width; ++x)
            target[x] = source[x] & 0x00FFFFFFu;
    }
}

} // namespace lumivane
