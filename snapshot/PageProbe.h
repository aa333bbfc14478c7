#pragma once

#include <QString>

#include <cstdint>

class QVariant;
class QWebEngineScript;

namespace lumivane {

/// The page's side of the ready rule: a script put into every main-frame
/// document when it is created, which counts what the page still has in
/// flight (fetch and XMLHttpRequest requests with their bodies, timers of up
/// to a second set outside timers and animation frames, images, fonts, a meta
/// refresh of up to a second) and runs the fence of two animation frames,
/// after which a frame is sure to come.
QWebEngineScript pageProbeScript();

/// The script that asks for the page's state; with `setFence` it also starts
/// the fence.
QString pageProbeCall(bool setFence);

/// The page's answer to a probe.
struct PageState {
    bool probed = false; ///< false: the document has no probe (a non-HTML page)
    std::int64_t idleFor = -1; ///< ms with nothing in flight; negative while busy
    bool fenced = false;
    bool stoppedItself = false; ///< the page called window.stop()
};

PageState pageStateOf(const QVariant& answer);

} // namespace lumivane
