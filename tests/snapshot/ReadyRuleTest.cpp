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
    /// The view shows the fence's marker from when the fence ran until a frame after
    /// the page took it away; false: never (a dialog in the top layer covers it).
    bool markerShows = true;
    /// Once the marker is taken away, a frame without it reaches the view this much
    /// later; negative: no frame comes.
    std::int64_t cleanFrameMs = 10;
    /// Once it answered, the page says by itself when it has been idle long
    /// enough and when its fence ran.
    bool pushes = false;
};

struct Drive {
    std::vector<std::string> steps;
    std::int64_t readyAt = -1;
    std::int64_t unresponsiveAt = -1;
    bool proven = false;
    int probes = 0;
};

Drive drive(const Page& page, ReadyRule::Limits limits = {}, std::int64_t until = 20000)
{
    ReadyRule rule(limits);
    rule.begin(0);
    Drive run;
    std::int64_t fenceSetAt = -1;
    std::int64_t unmarkedAt = -1;
    bool frameGiven = false;
    bool cleanFrameGiven = false;
    bool again = false;
    bool pushedIdle = false;
    bool pushedFence = false;
    for (std::int64_t now = 0; now <= until; now += again ? 0 : 10) {
        const bool fenceRan = fenceSetAt >= 0 && now >= fenceSetAt + page.fenceTakesMs;
        if (page.pushes && run.probes > 0) {
            if (!pushedIdle && now >= page.busyUntil + limits.idleMs) {
                pushedIdle = true;
                rule.pushed(now, now - page.busyUntil, false);
            }
            if (!pushedFence && fenceRan) {
                pushedFence = true;
                rule.pushed(now, now - page.busyUntil, true);
            }
        }
        if (!frameGiven && page.framesAt >= 0 && now >= page.framesAt) {
            rule.frame(now);
            frameGiven = true;
        }
        if (!cleanFrameGiven && unmarkedAt >= 0 && page.cleanFrameMs >= 0
            && now >= unmarkedAt + page.cleanFrameMs) {
            rule.frame(now);
            cleanFrameGiven = true;
        }
        const Action action = rule.next(now);
        // An answer that moves the rule on is acted on at once, as the browser does.
        again = false;
        const auto answer = [&] {
            if (!page.answers)
                return;
            const std::int64_t idleFor = now >= page.busyUntil ? now - page.busyUntil : -1;
            if (page.pushes)
                rule.pagePushes();
            again = rule.answered(now, idleFor, fenceRan);
        };
        if (action == Action::probe) {
            ++run.probes;
            rule.sent(now);
            answer();
        } else if (action == Action::setFence) {
            run.steps.push_back("fence@" + std::to_string(now));
            fenceSetAt = now;
            rule.sent(now);
            answer();
        } else if (action == Action::checkFrame) {
            const bool shown = page.markerShows && fenceRan
                && (unmarkedAt < 0 || page.cleanFrameMs < 0
                    || now < unmarkedAt + page.cleanFrameMs);
            rule.markerSeen(now, shown);
            again = true;
        } else if (action == Action::unmark) {
            run.steps.push_back("unmark@" + std::to_string(now));
            rule.sent(now);
            if (page.answers) {
                unmarkedAt = now;
                rule.unmarked(now);
                again = true;
            }
        } else if (action == Action::ready) {
            run.steps.push_back("ready");
            run.readyAt = now;
            run.proven = rule.proven();
            return run;
        } else if (action == Action::unresponsive) {
            run.steps.push_back("unresponsive");
            run.unresponsiveAt = now;
            return run;
        }
    }
    return run;
}

TEST(ReadyRule, APlainPageIsFencedProvenByItsMarkerAndReadyOnAFrameWithoutIt)
{
    ReadyRule::Limits limits;
    const std::int64_t fenced = limits.idleMs + 30;
    const Drive run = drive(Page {}, limits);
    EXPECT_EQ(run.steps,
        (std::vector<std::string> {"fence@" + std::to_string(limits.idleMs),
            "unmark@" + std::to_string(fenced), "ready"}));
    EXPECT_TRUE(run.proven);
    EXPECT_EQ(run.readyAt, fenced + 10);
    // No frame without the marker comes: the frame wait ends the wait.
    Page noCleanFrame;
    noCleanFrame.cleanFrameMs = -1;
    const Drive stale = drive(noCleanFrame, limits);
    EXPECT_TRUE(stale.proven);
    EXPECT_EQ(stale.readyAt, fenced + limits.frameWaitMs);
}

TEST(ReadyRule, AMarkerTheViewNeverShowsIsGivenUpAfterTheProofWaitAndAnyFrameThenCounts)
{
    ReadyRule::Limits limits;
    const std::int64_t givenUp = limits.idleMs + 30 + limits.proofWaitMs;
    Page covered;
    covered.markerShows = false;
    covered.framesAt = 40; // before the fence: not a frame that counts
    const Drive run = drive(covered, limits);
    EXPECT_EQ(run.steps,
        (std::vector<std::string> {"fence@" + std::to_string(limits.idleMs),
            "unmark@" + std::to_string(givenUp), "ready"}));
    EXPECT_FALSE(run.proven);
    EXPECT_EQ(run.readyAt, givenUp + 10);
    covered.cleanFrameMs = -1;
    EXPECT_EQ(drive(covered, limits).readyAt, givenUp + limits.frameWaitMs);
}

TEST(ReadyRule, WorkInFlightHoldsTheFenceBackUntilTheIdleWindowHasPassed)
{
    ReadyRule::Limits limits;
    const Drive run = drive(Page {700, 30, -1, true}, limits);
    ASSERT_FALSE(run.steps.empty());
    EXPECT_EQ(run.steps[0], "fence@" + std::to_string(700 + limits.idleMs));
    EXPECT_EQ(run.steps.back(), "ready");
}

TEST(ReadyRule, APageThatSaysItsStateItselfIsReadyAsSoonAndAskedOnlyToSeeItLives)
{
    ReadyRule::Limits limits;
    Page polled {2500, 30, -1, true};
    Page pushing = polled;
    pushing.pushes = true;
    const Drive asked = drive(polled, limits);
    const Drive told = drive(pushing, limits);
    EXPECT_EQ(told.steps, asked.steps);
    EXPECT_EQ(told.readyAt, asked.readyAt);
    EXPECT_GT(asked.probes, 100);
    EXPECT_EQ(told.probes, 1 + (2500 + limits.idleMs) / limits.livenessMs);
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
    Page neverFenced;
    neverFenced.fenceTakesMs = 1000000;
    neverFenced.cleanFrameMs = -1;
    const Drive withoutFrame = drive(neverFenced, limits, 10000);
    ASSERT_EQ(withoutFrame.steps.size(), 3u);
    EXPECT_EQ(withoutFrame.steps[1], "unmark@" + std::to_string(givenUpAt));
    EXPECT_EQ(withoutFrame.readyAt, givenUpAt + limits.frameWaitMs);
    // A frame soon after the fence was given up ends the wait at once.
    neverFenced.cleanFrameMs = 40;
    const Drive withFrame = drive(neverFenced, limits, 10000);
    EXPECT_EQ(withFrame.readyAt, givenUpAt + 40);
    EXPECT_FALSE(withFrame.proven);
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
