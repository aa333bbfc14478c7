#pragma once

#include <QScreen>
#include <QWidget>

namespace lumivane {

/// Puts a window, frame included, in the middle of its screen's free area.
inline void centreOnScreen(QWidget& window)
{
    if (const auto* screen = window.screen())
        window.move(
            window.pos() + screen->availableGeometry().center() - window.frameGeometry().center());
}

} // namespace lumivane
