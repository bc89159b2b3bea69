/*
 * Checks the easing curves as plain functions, then the transitions that use them to move an
 * object's properties over time. Here advance takes a step, not a point in time, and it writes the
 * new values into the rect, where the tests read them. A transition without an easing runs
 * linearly. Several can work on one object at once, and conflicts are settled property by
 * property.
 */
#include "engine/Transition.hpp"
#include "engine/Display.hpp"
#include "engine/Easing.hpp"
#include "engine/Runtime.hpp"

#include <gtest/gtest.h>

namespace {

using namespace engine;

struct EaseCase {
    Easing fn;
    const char* name;
    float t, expected;
};

class EasingTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EasingTest, GivesTheCurveValue) {
    const auto c = GetParam();
    EXPECT_NEAR(c.fn(c.t), c.expected, 1e-6f) << c.name << " at " << c.t;
}

// The expected values follow from the formulas: outQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and
// inOutQuad at 0.75 is 1 - 2 * 0.25 * 0.25 = 0.875.
INSTANTIATE_TEST_SUITE_P(
    Curves, EasingTest,
    ::testing::Values(
        EaseCase{easing::linear, "linear", 0, 0}, EaseCase{easing::linear, "linear", 0.25f, 0.25f},
        EaseCase{easing::linear, "linear", 1, 1}, EaseCase{easing::outQuad, "outQuad", 0, 0},
        EaseCase{easing::outQuad, "outQuad", 0.5f, 0.75f},
        EaseCase{easing::outQuad, "outQuad", 0.25f, 0.4375f}, EaseCase{easing::outQuad, "outQuad", 1, 1},
        EaseCase{easing::inQuad, "inQuad", 0.5f, 0.25f},
        EaseCase{easing::inOutQuad, "inOutQuad", 0.25f, 0.125f},
        EaseCase{easing::inOutQuad, "inOutQuad", 0.75f, 0.875f},
        // Out of range progress is clamped, so an overshooting clock never overshoots a target.
        EaseCase{easing::outQuad, "outQuad", 1.5f, 1}, EaseCase{easing::linear, "linear", -1, 0}));

TEST(Easing, OutQuadIsMonotonicAndAheadOfLinear) {
    float last = 0;
    // Starts at 1 because the comparison with last is strict, and the curve's value at 0 equals
    // the initial last.
    for (int i = 1; i < 100; ++i) {
        const float t = i / 100.0f;
        const float v = easing::outQuad(t);
        EXPECT_GT(v, last);
        EXPECT_GE(v, t);
        last = v;
    }
}

class TransitionTest : public ::testing::Test {
protected:
    Runtime rt;
    std::shared_ptr<Rect> rect = newRect(rt.stage().root(), 0, 0, 10, 10);
};

TEST_F(TransitionTest, MovesFromStartValuesToTargetsWithTheEasing) {
    int completions = 0;
    rt.to(rect, TransitionParams{.x = 100, .alpha = 0, .time = 200, .onComplete = [&] { ++completions; }});
    rt.to(rect, TransitionParams{.y = 100, .time = 200, .easing = easing::outQuad});
    // A quarter of the time has passed: x is at 25 and alpha at 0.75, while outQuad has already
    // brought y to 43.75.
    rt.advance(50);
    EXPECT_FLOAT_EQ(rect->x(), 25);
    EXPECT_FLOAT_EQ(rect->alpha(), 0.75f);
    EXPECT_FLOAT_EQ(rect->y(), 100 * easing::outQuad(0.25f));
    rt.advance(150);
    EXPECT_FLOAT_EQ(rect->x(), 100);
    EXPECT_FLOAT_EQ(rect->y(), 100);
    EXPECT_EQ(completions, 1);
    rt.advance(100);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(rt.transitions().active(), 0u);
}

TEST_F(TransitionTest, StartsAfterItsDelayFromTheValueThen) {
    rt.to(rect, TransitionParams{.xScale = 2, .time = 100, .delay = 100});
    rt.advance(50);
    rect->setXScale(0.5f); // changed before the transition starts: it starts from here
    rt.advance(50);
    EXPECT_FLOAT_EQ(rect->xScale(), 0.5f);
    // Halfway from 0.5 to 2 is 1.25. Had the start value been read when the transition was made,
    // it would be 1.5.
    rt.advance(50);
    EXPECT_FLOAT_EQ(rect->xScale(), 1.25f);
}

TEST_F(TransitionTest, CancelAndAGoneObjectEndSilently) {
    int completions = 0;
    auto handle = rt.to(rect, TransitionParams{.x = 100, .time = 100, .onComplete = [&] { ++completions; }});
    rt.advance(50);
    handle.cancel();
    rt.advance(100);
    // A cancel leaves the property where it was, neither going back to 0 nor jumping to the
    // target.
    EXPECT_FLOAT_EQ(rect->x(), 50);

    auto doomed = newRect(rt.stage().root(), 0, 0, 1, 1);
    auto h2 = rt.to(doomed, TransitionParams{.x = 100, .time = 100, .onComplete = [&] { ++completions; }});
    doomed->removeSelf();
    doomed.reset();
    // The handle is inactive before any further advance, so the pending transition does not keep
    // the object going.
    EXPECT_FALSE(h2.active());
    rt.advance(200);
    EXPECT_EQ(completions, 0);
}

TEST_F(TransitionTest, ALaterTransitionTakesOverTheSamePropertyOnly) {
    int firstDone = 0, secondDone = 0;
    rt.to(rect, TransitionParams{.x = 100, .y = 100, .time = 100, .onComplete = [&] { ++firstDone; }});
    rt.advance(50);
    rt.to(rect, TransitionParams{.x = 0, .time = 100, .onComplete = [&] { ++secondDone; }});
    // The first transition has lost x but still owns y, so it finishes and reports its completion.
    rt.advance(50);
    // y goes on with the first transition, x follows the second one from 50 towards 0.
    EXPECT_FLOAT_EQ(rect->y(), 100);
    EXPECT_FLOAT_EQ(rect->x(), 25);
    EXPECT_EQ(firstDone, 1);
    rt.advance(50);
    EXPECT_FLOAT_EQ(rect->x(), 0);
    EXPECT_EQ(secondDone, 1);

    // Taken over entirely: the first one ends without its completion.
    int thirdDone = 0;
    rt.to(rect, TransitionParams{.alpha = 0, .time = 100, .onComplete = [&] { ++thirdDone; }});
    rt.advance(10);
    // Aims at the value alpha started from, so it runs from about 0.9 back to 1.
    rt.to(rect, TransitionParams{.alpha = 1, .time = 100});
    rt.advance(200);
    EXPECT_EQ(thirdDone, 0);
    EXPECT_FLOAT_EQ(rect->alpha(), 1);
}

TEST_F(TransitionTest, ABounceChainedByDelayPlaysBothHalves) {
    rt.to(rect, TransitionParams{.xScale = 1.1f, .time = 50});
    // Does not take over xScale until its delay has passed; otherwise it would end the growing
    // half at once. It then runs from 1.1 to 1, passing 1.05 after 75 of its 150.
    rt.to(rect, TransitionParams{.xScale = 1, .time = 150, .delay = 50});
    rt.advance(50);
    EXPECT_FLOAT_EQ(rect->xScale(), 1.1f);
    rt.advance(75);
    EXPECT_NEAR(rect->xScale(), 1.05f, 1e-5f);
    rt.advance(75);
    EXPECT_FLOAT_EQ(rect->xScale(), 1);
}

TEST_F(TransitionTest, CompletionMayStartAnotherTransition) {
    rt.to(rect, TransitionParams{.x = 10, .time = 10, .onComplete = [&] {
                                     // Starts from the finished value of 10, and moves in the next
                                     // advance.
                                     rt.to(rect, TransitionParams{.x = 20, .time = 10});
                                 }});
    rt.advance(10);
    EXPECT_FLOAT_EQ(rect->x(), 10);
    rt.advance(10);
    EXPECT_FLOAT_EQ(rect->x(), 20);
}

} // namespace
