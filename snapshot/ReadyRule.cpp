#include "snapshot/ReadyRule.h"

namespace lumivane {

ReadyRule::ReadyRule(Limits limits)
    : m_limits(limits)
{
}

void ReadyRule::begin(std::int64_t now)
{
    cancel();
    enter(Phase::settling, now);
}

void ReadyRule::beginFrameOnly(std::int64_t now)
{
    cancel();
    enter(Phase::framing, now);
}

void ReadyRule::cancel()
{
    m_phase = Phase::off;
    m_waitingAnswer = false;
    m_pagePushes = false;
    m_settled = false;
    m_proven = false;
    m_framed = false;
    m_cleanFrame = false;
}

void ReadyRule::sent(std::int64_t now)
{
    m_waitingAnswer = true;
    m_sentAt = now;
}

bool ReadyRule::answered(std::int64_t now, std::int64_t idleFor, bool fenced)
{
    if (!m_waitingAnswer)
        return false;
    m_waitingAnswer = false;
    return moveOn(now, idleFor, fenced);
}

bool ReadyRule::pushed(std::int64_t now, std::int64_t idleFor, bool fenced)
{
    return moveOn(now, idleFor, fenced);
}

bool ReadyRule::moveOn(std::int64_t now, std::int64_t idleFor, bool fenced)
{
    if (m_phase == Phase::settling && idleFor >= m_limits.idleMs) {
        m_settled = true;
        return true;
    }
    if (m_phase == Phase::fencing && fenced) {
        // The frame with the marker may have reached the view already.
        enter(Phase::proving, now);
        m_framed = true;
        return true;
    }
    return false;
}

void ReadyRule::frame(std::int64_t)
{
    if (m_phase == Phase::proving || m_phase == Phase::framing)
        m_framed = true;
}

void ReadyRule::markerSeen(std::int64_t now, bool seen)
{
    if (m_phase == Phase::proving && seen) {
        m_proven = true;
        enter(Phase::unmarking, now);
    } else if (m_phase == Phase::framing && m_proven && !seen) {
        m_cleanFrame = true;
    }
}

void ReadyRule::unmarked(std::int64_t now)
{
    if (m_phase != Phase::unmarking || !m_waitingAnswer)
        return;
    m_waitingAnswer = false;
    enter(Phase::framing, now);
    // The frame without the marker may have reached the view already.
    m_framed = m_proven;
}

void ReadyRule::enter(Phase phase, std::int64_t now)
{
    m_phase = phase;
    m_phaseBegan = now;
    m_framed = false;
    m_cleanFrame = false;
}

ReadyRule::Action ReadyRule::next(std::int64_t now)
{
    switch (m_phase) {
    case Phase::off:
    case Phase::ready:
    case Phase::unresponsive:
        return Action::none;
    case Phase::proving:
        if (m_framed) {
            m_framed = false;
            return Action::checkFrame;
        }
        if (now - m_phaseBegan < m_limits.proofWaitMs)
            return Action::none;
        enter(Phase::unmarking, now);
        return Action::unmark;
    case Phase::framing:
        // A proven page waits for a frame without its marker, any other for
        // any frame; the frame wait stands in when none comes.
        if (m_cleanFrame || (m_framed && !m_proven) || now - m_phaseBegan >= m_limits.frameWaitMs) {
            m_phase = Phase::ready;
            return Action::ready;
        }
        if (m_framed) {
            m_framed = false;
            return Action::checkFrame;
        }
        return Action::none;
    case Phase::settling:
    case Phase::fencing:
    case Phase::unmarking:
        break;
    }
    if (m_waitingAnswer) {
        if (now - m_sentAt < m_limits.answerMs)
            return Action::none;
        m_phase = Phase::unresponsive;
        return Action::unresponsive;
    }
    if (m_phase == Phase::unmarking)
        return Action::unmark;
    // Animation frames never run in a view that is not shown: the fence is
    // given up after the cap, and the frame wait stands in for it. A page
    // that stopped answering is not given up on that way: it is unresponsive.
    if (m_phase == Phase::fencing && now - m_phaseBegan >= m_limits.settleCapMs) {
        enter(Phase::unmarking, now);
        return Action::unmark;
    }
    if (m_phase == Phase::settling && (m_settled || now - m_phaseBegan >= m_limits.settleCapMs)) {
        enter(Phase::fencing, now);
        return Action::setFence;
    }
    if (m_pagePushes && now - m_sentAt < m_limits.livenessMs)
        return Action::none;
    return Action::probe;
}

} // namespace lumivane
