#include "snapshot/ReadyRule.h"

namespace lumivane {

ReadyRule::ReadyRule(Limits limits)
    : m_limits(limits)
{
}

void ReadyRule::begin(std::int64_t now)
{
    cancel();
    m_phase = Phase::settling;
    m_phaseBegan = now;
}

void ReadyRule::beginFrameOnly(std::int64_t now)
{
    cancel();
    m_phase = Phase::framing;
    m_phaseBegan = now;
}

void ReadyRule::cancel()
{
    m_phase = Phase::off;
    m_waitingAnswer = false;
    m_settled = false;
    m_framed = false;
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
    if (m_phase == Phase::settling && idleFor >= m_limits.idleMs) {
        m_settled = true;
        return true;
    }
    if (m_phase == Phase::fencing && fenced) {
        m_phase = Phase::framing;
        m_phaseBegan = now;
        return true;
    }
    return false;
}

void ReadyRule::frame(std::int64_t)
{
    if (m_phase == Phase::framing)
        m_framed = true;
}

ReadyRule::Action ReadyRule::next(std::int64_t now)
{
    switch (m_phase) {
    case Phase::off:
    case Phase::ready:
    case Phase::unresponsive:
        return Action::none;
    case Phase::framing:
        if (m_framed || now - m_phaseBegan >= m_limits.frameWaitMs) {
            m_phase = Phase::ready;
            return Action::ready;
        }
        return Action::none;
    case Phase::settling:
    case Phase::fencing:
        break;
    }
    // Animation frames never run in a view that is not shown: the fence is
    // given up after the cap, and the frame wait stands in for it. A page
    // that stopped answering is not given up on that way: it is unresponsive.
    if (m_phase == Phase::fencing && !m_waitingAnswer
        && now - m_phaseBegan >= m_limits.settleCapMs) {
        m_phase = Phase::framing;
        m_phaseBegan = now;
        return Action::none;
    }
    if (m_waitingAnswer) {
        if (now - m_sentAt < m_limits.answerMs)
            return Action::none;
        m_phase = Phase::unresponsive;
        return Action::unresponsive;
    }
    if (m_phase == Phase::settling && (m_settled || now - m_phaseBegan >= m_limits.settleCapMs)) {
        m_phase = Phase::fencing;
        m_phaseBegan = now;
        return Action::setFence;
    }
    return Action::probe;
}

} // namespace lumivane
