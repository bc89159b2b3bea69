/*
 * Drives timers by hand: a test creates them, passes points in time to advance, then checks which
 * callbacks ran and in what order. Callbacks run inside advance and leave their traces in the
 * fixture's log or in local counters. Destroying a handle ends its timer, so the tests hold on to
 * handles they hardly use otherwise. Groups, which end their timers together, and the error guard
 * behind the timers are exercised the same way.
 */
#include "engine/Timer.hpp"
#include "engine/ErrorGuard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Timer;

class TimerTest : public ::testing::Test {
protected:
    engine::ErrorGuard guard;
    engine::Timers timers{guard};
    std::vector<std::string> log;
};

TEST_F(TimerTest, SingleShotFiresOnceAtItsDueTime) {
    Timer t = timers.performWithDelay(100, [&] { log.push_back("t"); });
    timers.advance(99.9);
    EXPECT_TRUE(log.empty());
    // The argument is a point in time, not a step; the later jump to 1000 would expose a second
    // firing.
    timers.advance(100);
    timers.advance(1000);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(t.active());
}

TEST_F(TimerTest, RepeatsTheGivenNumberOfTimesOrForever) {
    int three = 0, forever = 0;
    Timer a = timers.performWithDelay(
        10, [&] { ++three; }, 3);
    // A count of 0 means no end: due times 10, 20 and so on up to 100 give ten calls, while the
    // count of 3 above is used up at 30.
    Timer b = timers.performWithDelay(
        10, [&] { ++forever; }, 0);
    for (int t = 1; t <= 100; ++t)
        timers.advance(t);
    EXPECT_EQ(three, 3);
    EXPECT_EQ(forever, 10);
    EXPECT_FALSE(a.active());
    EXPECT_TRUE(b.active());
}

TEST_F(TimerTest, CatchesUpEveryDueTimeInOneAdvanceInDueOrder) {
    Timer fast = timers.performWithDelay(
        30, [&] { log.push_back("fast" + std::to_string(int(timers.now()))); }, 0);
    Timer slow = timers.performWithDelay(50, [&] { log.push_back("slow"); });
    Timer tie = timers.performWithDelay(60, [&] { log.push_back("tie"); }); // made after fast: fires after it
    // The due times up to 95 are 30, 50, 60, 60 and 90. now() already gives the end of the
    // advance, so fast logs 95 at each of its three firings.
    timers.advance(95);
    EXPECT_EQ(log, (std::vector<std::string>{"fast95", "slow", "fast95", "tie", "fast95"}));
}

TEST_F(TimerTest, CallbackMayCancelItsOwnTimerOrReplaceIt) {
    Timer self;
    int calls = 0;
    self = timers.performWithDelay(
        10,
        [&] {
            if (++calls == 2) self.cancel();
        },
        0);
    // Ten due times lie within this one advance, so two calls show that a cancel takes effect in
    // the middle of catching up.
    timers.advance(100);
    EXPECT_EQ(calls, 2);

    // Assigning a new timer to the handle from inside the old one's callback cancels the old one safely.
    int oldCalls = 0, newCalls = 0;
    Timer slot;
    slot = timers.performWithDelay(
        10,
        [&] {
            ++oldCalls;
            slot = timers.performWithDelay(5, [&] { ++newCalls; });
        },
        0);
    timers.advance(110);
    EXPECT_EQ(oldCalls, 1);
    EXPECT_EQ(newCalls, 0); // made during the advance: waits for the next one
    timers.advance(120);
    EXPECT_EQ(newCalls, 1);
}

TEST_F(TimerTest, TimersMadeInACallbackWaitForTheNextAdvance) {
    std::vector<Timer> made;
    Timer outer = timers.performWithDelay(10, [&] {
        log.push_back("outer");
        // Stored outside the callback, because a handle that died here would take the inner timer
        // with it.
        made.push_back(timers.performWithDelay(0, [&] { log.push_back("inner"); }));
    });
    timers.advance(10);
    EXPECT_EQ(log, (std::vector<std::string>{"outer"}));
    // The clock stays at 10, yet the inner timer runs: it has no delay and needed just another
    // advance.
    timers.advance(10);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(TimerTest, HandleEndsTheTimerWhenDestroyedAndMayOutliveTheTimers) {
    int calls = 0;
    {
        Timer t = timers.performWithDelay(10, [&] { ++calls; });
    }
    timers.advance(20);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(timers.pending(), 0u);

    Timer survivor;
    {
        engine::Timers shortLived(guard);
        survivor = shortLived.performWithDelay(10, [&] { ++calls; });
        EXPECT_TRUE(survivor.active());
    }
    EXPECT_FALSE(survivor.active());
    survivor.cancel();
}

TEST_F(TimerTest, AGroupEndsItsOwnTimersTogetherAndOnlyThose) {
    int grouped = 0, other = 0;
    Timer outside = timers.performWithDelay(
        10, [&] { ++other; }, 0);
    Timer kept;
    {
        engine::TimerGroup group(timers);
        engine::TimerSource source(group); // as a spinner holds it
        Timer a = group.performWithDelay(
            10, [&] { ++grouped; }, 0);
        kept = source.performWithDelay(
            10,
            [&] {
                // A timer of the group may end the whole group from its own callback.
                if (++grouped == 4) group.cancelAll();
            },
            0);
        EXPECT_EQ(group.pending(), 2u);
        // At 10 the count goes to 1 and 2, at 20 to 3 and 4. The fourth call belongs to the timer
        // behind kept, which then ends both.
        timers.advance(20);
        EXPECT_EQ(grouped, 4);
        EXPECT_FALSE(a.active());
        EXPECT_FALSE(kept.active());
        EXPECT_EQ(group.pending(), 0u);

        kept = group.performWithDelay(
            10, [&] { ++grouped; }, 0); // the group goes on after cancelAll
        timers.advance(30);
        EXPECT_EQ(grouped, 5);
        a = source.performWithDelay(10, [&] { ++grouped; });
        EXPECT_EQ(group.pending(), 2u);
    }
    // The group's end cancels what it started; its handles and sources outlive it harmlessly.
    EXPECT_FALSE(kept.active());
    timers.advance(100);
    EXPECT_EQ(grouped, 5);
    EXPECT_EQ(other, 10);
    EXPECT_TRUE(outside.active());
    EXPECT_EQ(timers.pending(), 1u);

    engine::TimerSource orphan;
    {
        engine::TimerGroup gone(timers);
        orphan = engine::TimerSource(gone);
    }
    // A source whose group is gone, like a group made without timers, gives back an inactive
    // handle instead of failing.
    EXPECT_FALSE(orphan.performWithDelay(10, [&] { ++grouped; }).active());
    EXPECT_FALSE(engine::TimerGroup().performWithDelay(10, [&] { ++grouped; }).active());
}

TEST_F(TimerTest, ARepeatingTimerWithoutDelayFiresOncePerAdvance) {
    int calls = 0;
    // Without a delay the next due time equals the current one, so catching up by due times would
    // not end; one firing per advance bounds it.
    Timer t = timers.performWithDelay(
        0, [&] { ++calls; }, 0);
    timers.advance(1);
    timers.advance(2);
    EXPECT_EQ(calls, 2);
}

TEST_F(TimerTest, AnErrorInOneTimerLeavesTheOthersRunning) {
    std::vector<std::string> errors;
    auto c = guard.addListener([&](const engine::ErrorEvent& e) {
        errors.push_back(e.message);
        return true;
    });
    Timer bad = timers.performWithDelay(
        10, [] { throw std::runtime_error("boom"); }, 0);
    Timer good = timers.performWithDelay(
        10, [&] { log.push_back("good"); }, 0);
    // Both timers are due at 10 and at 20. One that throws keeps its schedule, hence two errors,
    // and the guard is not stopped when the listener answers true.
    timers.advance(20);
    EXPECT_EQ(errors, (std::vector<std::string>{"boom", "boom"}));
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(guard.stopped());
}

} // namespace
