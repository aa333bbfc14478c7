#include "snapshot/ReadyRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivane::test {
namespace {

using Action = ReadyRule::Action;

// Drives the rule as the browser does: a tick every 20 ms, every probe answered
// at once by a page whose state the test scripts as a function of time.
struct Page {
    std::int64_t busyUntil = 0; ///< in flight until then
    std::int64_t fenceTakesMs = 30; ///< two animation frames
    std::int64_t framesAt = -1; ///< a frame reaches the view at this time, once
    bool answers = true;
};

struct Drive {
    std::vector<std::string> steps;
    std::int64_t readyAt = -1;
    std::int64_t unresponsiveAt = -1;
};

Drive drive(const Page& page, ReadyRule::Limits limits = {}, std::int64_t until = 20000)
{
    ReadyRule rule(limits);
    rule.begin(0);
    Drive run;
    std::int64_t fenceSetAt = -1;
    bool frameGiven = false;
    bool again = false;
    for (std::int64_t now = 0; now <= until; now += again ? 0 : 20) {
        if (!frameGiven && page.framesAt >= 0 && now >= page.framesAt) {
            rule.frame(now);
            frameGiven = true;
        }
        const Action action = rule.next(now);
        // An answer that moves the rule on is acted on at once, as the browser does.
        again = false;
        const auto answer = [&] {
            if (!page.answers)
                return;
            const std::int64_t idleFor = now >= page.busyUntil ? now - page.busyUntil : -1;
            again = rule.answered(
                now, idleFor, fenceSetAt >= 0 && now >= fenceSetAt + page.fenceTakesMs);
        };
        if (action == Action::probe) {
            rule.sent(now);
            answer();
        } else if (action == Action::setFence) {
            run.steps.push_back("fence@" + std::to_string(now));
            fenceSetAt = now;
            rule.sent(now);
            answer();
        } else if (action == Action::ready) {
            run.steps.push_back("ready");
            run.readyAt = now;
            return run;
        } else if (action == Action::unresponsive) {
            run.steps.push_back("unresponsive");
            run.unresponsiveAt = now;
            return run;
        }
    }
    return run;
}

TEST(ReadyRule, APlainPageSettlesThenFencesThenWaitsForAFrameAfterTheFence)
{
    ReadyRule::Limits limits;
    const Drive run = drive(Page {0, 30, -1, true}, limits);
    ASSERT_EQ(run.steps.size(), 2u);
    EXPECT_EQ(run.steps[0], "fence@" + std::to_string(limits.idleMs));
    // No frame came after the fence: ready once the frame wait has passed.
    EXPECT_GE(run.readyAt, limits.idleMs + 30 + limits.frameWaitMs);
    EXPECT_LT(run.readyAt, limits.idleMs + 30 + limits.frameWaitMs + 60);
}

TEST(ReadyRule, AFrameAfterTheFenceEndsTheWaitAndOneBeforeItDoesNot)
{
    ReadyRule::Limits limits;
    const Drive early = drive(Page {0, 30, 40, true}, limits);
    EXPECT_GE(early.readyAt, limits.idleMs + 30 + limits.frameWaitMs);
    const Drive late = drive(Page {0, 30, limits.idleMs + 100, true}, limits);
    EXPECT_EQ(late.readyAt, limits.idleMs + 100);
}

TEST(ReadyRule, WorkInFlightHoldsTheFenceBackUntilTheIdleWindowHasPassed)
{
    ReadyRule::Limits limits;
    const Drive run = drive(Page {700, 30, -1, true}, limits);
    ASSERT_FALSE(run.steps.empty());
    EXPECT_EQ(run.steps[0], "fence@" + std::to_string(700 + limits.idleMs));
    EXPECT_EQ(run.steps.back(), "ready");
}

TEST(ReadyRule, APageBusyForeverIsFencedAtTheSettleCap)
{
    ReadyRule::Limits limits;
    const Drive run = drive(Page {1000000, 30, -1, true}, limits);
    ASSERT_FALSE(run.steps.empty());
    EXPECT_EQ(run.steps[0], "fence@" + std::to_string(limits.settleCapMs));
    EXPECT_EQ(run.steps.back(), "ready");
}

TEST(ReadyRule, APageThatNeverAnswersIsUnresponsiveAndNeverReady)
{
    ReadyRule::Limits limits;
    const Drive run = drive(Page {0, 30, 50, false}, limits);
    EXPECT_EQ(run.readyAt, -1);
    EXPECT_EQ(run.unresponsiveAt, limits.answerMs);
}

TEST(ReadyRule, AFenceThatNeverRunsIsGivenUpAtTheCapAndAFrameAfterThatCounts)
{
    ReadyRule::Limits limits;
    const auto givenUpAt = limits.idleMs + limits.settleCapMs;
    const Drive withoutFrame = drive(Page {0, 1000000, -1, true}, limits, 10000);
    ASSERT_EQ(withoutFrame.steps.size(), 2u);
    EXPECT_GE(withoutFrame.readyAt, givenUpAt + limits.frameWaitMs);
    EXPECT_LT(withoutFrame.readyAt, givenUpAt + limits.frameWaitMs + 60);
    // A frame soon after the fence was given up ends the wait at once.
    const Drive withFrame = drive(Page {0, 1000000, givenUpAt + 40, true}, limits, 10000);
    ASSERT_EQ(withFrame.steps.size(), 2u);
    EXPECT_EQ(withFrame.readyAt, givenUpAt + 40);
}

TEST(ReadyRule, APageThatStopsAnsweringWhileFencedIsUnresponsiveNotReady)
{
    ReadyRule::Limits limits;
    ReadyRule rule(limits);
    rule.begin(0);
    ASSERT_EQ(rule.next(0), Action::probe);
    rule.sent(0);
    rule.answered(limits.idleMs, limits.idleMs, false);
    ASSERT_EQ(rule.next(limits.idleMs), Action::setFence);
    rule.sent(limits.idleMs);
    // No answer comes: the fence's give-up at the cap must not make it ready.
    for (std::int64_t now = limits.idleMs; now < limits.idleMs + limits.answerMs; now += 20)
        EXPECT_EQ(rule.next(now), Action::none) << now;
    EXPECT_EQ(rule.next(limits.idleMs + limits.answerMs), Action::unresponsive);
}

TEST(ReadyRule, FrameOnlyWaitsForAFrameOrTheFrameWait)
{
    ReadyRule rule;
    rule.beginFrameOnly(0);
    EXPECT_EQ(rule.next(10), Action::none);
    rule.frame(20);
    EXPECT_EQ(rule.next(20), Action::ready);
    rule.beginFrameOnly(100);
    EXPECT_EQ(rule.next(100 + rule.limits().frameWaitMs - 1), Action::none);
    EXPECT_EQ(rule.next(100 + rule.limits().frameWaitMs), Action::ready);
    rule.cancel();
    EXPECT_EQ(rule.next(100000), Action::none);
}

} // namespace
} // namespace lumivane::test
