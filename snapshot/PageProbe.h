#pragma once

#include "snapshot/FenceMarker.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>

class QVariant;
class QWebEngineScript;

namespace lumivane {

/// The page's side of the ready rule: a script put into every main-frame
/// document when it is created, which tells what the page still waits for
/// (fetch and XMLHttpRequest requests with their bodies; images, background
/// images and iframes in the viewport; fonts; finite CSS animations and
/// transitions in the viewport; timers of up to 1.5 s and animation frames, with the timers
/// and frames they set up, for a second from the first of a chain; a meta
/// refresh of up to a second; scripts and style sheets added late, and the
/// first message of a stream, for up to a second) and runs the fence of two
/// animation frames, after which its marker shows in the next frame.
/// Long-lived connections (WebSocket, EventSource) are never waited for
/// beyond that first message.
QWebEngineScript pageProbeScript();

/// The script that asks for the page's state; with `setFence` it also starts
/// the fence, which shows `marker`. `settleMs`: the quiet time after which the
/// page would settle; only an answer at least that quiet looks for what is
/// costly to find (background images still loading). With a `pushTag` the
/// page also says by itself when it has been quiet for `settleMs` and when a
/// fence ran: its state in a console message that starts with the tag.
QString pageProbeCall(
    bool setFence, int settleMs, const FenceMarker& marker = {}, const QString& pushTag = {});

/// The script that takes the fence's marker away.
QString pageUnmarkCall();

/// The page's answer to a probe.
struct PageState {
    bool probed = false; ///< false: the document has no probe (a non-HTML page)
    std::int64_t idleFor = -1; ///< ms with nothing in flight; negative while busy
    bool fenced = false;
    bool stoppedItself = false; ///< the page called window.stop()
    bool storedData = false; ///< the page wrote to storage (Web Storage, IndexedDB, caches)
    /// What the page was last seen waiting for: "idle" (its load, requests,
    /// images and frames in view), "backgrounds" (background images in
    /// view), "fonts", "animation", "frames" (animation frames) or "timers".
    std::string reason;
    /// When the document's navigation began (ms since the epoch): tells one
    /// document from another.
    double timeOrigin = 0;
    QUrl url;
    std::string title; ///< the document's title; empty when it has none
};

PageState pageStateOf(const QVariant& answer);

/// The state a console message pushed with `pushTag`; none for any other message.
std::optional<PageState> pushedPageState(const QString& message, const QString& pushTag);

} // namespace lumivane
