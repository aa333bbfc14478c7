#pragma once

#include <cstdint>

namespace lumivane {

/// When a page that finished its main load is ready to be captured, decided
/// from the page's own state and never from the clock alone:
/// 1. settle: the page answers probes; it is settled once it has had nothing
///    in flight (requests, short timers, images, fonts, a quick meta refresh)
///    for `idleMs`, or once `settleCapMs` have passed since the load (a page
///    that polls or streams forever);
/// 2. fence: the page is asked to run two animation frames and says when they
///    ran, so the frames it draws from here on show the settled page (a view
///    that is not shown runs none: after `settleCapMs` the fence is given up,
///    if the page still answers);
/// 3. proof: the fence leaves a marker of this navigation's colours in the
///    page; the frames that reach the view are checked until one shows it,
///    which proves the view shows this navigation's document, or
///    `proofWaitMs` pass (a marker under a top-layer dialog or a filter
///    never shows: the document's own answers stand in for the proof);
/// 4. the page takes the marker away, and a frame without it reaches the
///    view (a proven page), or any frame after that does, or `frameWaitMs`
///    pass without one (a page with nothing new to draw).
/// A probe that stays unanswered for `answerMs` means the page's renderer is
/// stuck. A page that says by itself when it settled and when its fence ran
/// is asked only every `livenessMs`, to see that it still answers.
/// Times are milliseconds of any monotonic clock, given by the caller.
class ReadyRule {
public:
    struct Limits {
        int idleMs = 80;
        int settleCapMs = 3000;
        int frameWaitMs = 100;
        int proofWaitMs = 500;
        int answerMs = 8000;
        int livenessMs = 1000;
    };

    enum class Action {
        none, ///< wait for an answer, a frame or the next tick
        probe, ///< ask the page for its state
        setFence, ///< ask the page to run its fence, then probe it
        checkFrame, ///< look for the marker in the view's frame, then say markerSeen()
        unmark, ///< ask the page to take its marker away, then say unmarked()
        ready,
        unresponsive,
    };

    enum class Phase { off, settling, fencing, proving, unmarking, framing, ready, unresponsive };

    explicit ReadyRule(Limits limits);
    ReadyRule()
        : ReadyRule(Limits {})
    {
    }

    const Limits& limits() const { return m_limits; }
    Phase phase() const { return m_phase; }
    /// Settling ended at the cap, not because the page went idle.
    bool cappedSettle() const { return m_phase != Phase::settling && !m_settled; }
    /// A frame of the view showed this navigation's marker.
    bool proven() const { return m_proven; }

    /// The main load finished: settling begins.
    void begin(std::int64_t now);
    /// A page that has nothing to settle (a failed load, a page without
    /// probes): only a frame is waited for.
    void beginFrameOnly(std::int64_t now);
    void cancel();

    /// The caller sent the probe or the fence that next() asked for.
    void sent(std::int64_t now);
    /// The page answered the last probe. `idleFor`: how long it has had
    /// nothing in flight, negative while it has; `fenced`: the fence ran.
    /// True when the answer moved the rule on, so next() has work at once.
    bool answered(std::int64_t now, std::int64_t idleFor, bool fenced);
    /// The page's document answered and will say by itself when it settled
    /// and when its fence ran: probes are only its liveness check from here.
    void pagePushes() { m_pagePushes = m_phase != Phase::off; }
    /// The page said its state by itself; as answered(), with no probe awaited.
    bool pushed(std::int64_t now, std::int64_t idleFor, bool fenced);
    /// A frame reached the view.
    void frame(std::int64_t now);
    /// The answer to checkFrame: whether the view's frame shows the marker.
    void markerSeen(std::int64_t now, bool seen);
    /// The page answered the unmark that next() asked for.
    void unmarked(std::int64_t now);

    /// What to do now; call it after every event and on a short tick.
    Action next(std::int64_t now);

private:
    void enter(Phase phase, std::int64_t now);
    bool moveOn(std::int64_t now, std::int64_t idleFor, bool fenced);

    Limits m_limits;
    Phase m_phase = Phase::off;
    // When the current phase began; for settling, when the load finished.
    std::int64_t m_phaseBegan = 0;
    bool m_waitingAnswer = false;
    bool m_pagePushes = false;
    std::int64_t m_sentAt = 0;
    bool m_settled = false;
    bool m_proven = false;
    // A frame reached the view in the proving or framing phase.
    bool m_framed = false;
    // A frame without the marker reached the view after it was taken away.
    bool m_cleanFrame = false;
};

} // namespace lumivane
