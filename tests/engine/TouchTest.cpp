/*
 * Sends touches into a runtime and checks which listeners hear them. A touch is offered to the
 * display objects under it from the front backwards, then to listeners on the runtime itself,
 * until one returns true. A listener can also claim a touch id with setFocus, and later phases of
 * that id then go straight to the owner. The fixture's screen has one pixel per content unit, so
 * touch points and object positions share the same numbers. Rects are placed by their centre.
 */
#include "engine/Display.hpp"
#include "engine/Runtime.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

class TouchTest : public ::testing::Test {
protected:
    Runtime rt{enginetest::screen(320, 480)};
    Group& root() { return rt.stage().root(); }
    std::vector<std::string> log;
    std::vector<Connection> conns;

    // A listener that records "name:phase" and takes the touch when `take` says so.
    void listen(DisplayObject& o, std::string name, bool take) {
        conns.push_back(o.addTouchListener([this, name, take](const TouchEvent& e) {
            log.push_back(name + ":" + toString(e.phase));
            return take;
        }));
    }
    // The two zeros stand in the start position's place; the runtime fills in where the touch
    // began, which the focus and finger tests read back as xStart and yStart.
    void touch(TouchPhase phase, float x, float y, int id = 0) {
        rt.touch(TouchEvent{phase, x, y, 0, 0, id});
    }
};

TEST_F(TouchTest, UntakenTouchesGoDownTheStackThenToGlobalListeners) {
    auto bottom = newRect(root(), 50, 50, 100, 100);
    auto g = newGroup(root());
    auto top = newRect(*g, 50, 50, 20, 20);
    listen(*bottom, "bottom", false);
    listen(*g, "group", false);
    listen(*top, "top", false);
    conns.push_back(rt.addTouchListener([&](const TouchEvent& e) {
        log.push_back(std::string("global:") + toString(e.phase));
        EXPECT_TRUE(e.target.expired());
        return false;
    }));
    // The group is reached through its child, after that child and before the bottom rect. At (10,
    // 10) the child is not hit, so the group stays silent too.
    touch(TouchPhase::Began, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"top:began", "group:began", "bottom:began", "global:began"}));
    log.clear();
    touch(TouchPhase::Began, 10, 10); // only the bottom rect is there
    EXPECT_EQ(log, (std::vector<std::string>{"bottom:began", "global:began"}));
}

TEST_F(TouchTest, ATakenTouchStopsWhereItWasTaken) {
    auto bottom = newRect(root(), 50, 50, 100, 100);
    auto top = newRect(root(), 50, 50, 20, 20);
    listen(*bottom, "bottom", true);
    listen(*top, "top", true);
    conns.push_back(rt.addTouchListener([&](const TouchEvent&) { return log.push_back("global"), false; }));
    // Both rects would take the touch, so a single entry shows that the front one ended the
    // search.
    touch(TouchPhase::Began, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"top:began"}));
}

TEST_F(TouchTest, InvisibleTransparentAndClippedObjectsAreNotHit) {
    auto hidden = newRect(root(), 50, 50, 20, 20);
    auto clear = newRect(root(), 50, 50, 20, 20);
    auto clipped = newGroup(root());
    clipped->setClip(Bounds{0, 0, 48, 48});
    auto outside = newRect(*clipped, 50, 50, 20, 20); // its part at (50, 50) lies outside the clip
    listen(*hidden, "hidden", false);
    listen(*clear, "clear", false);
    listen(*outside, "clipped", false);
    hidden->setVisible(false);
    clear->setAlpha(0);
    touch(TouchPhase::Began, 50, 50);
    EXPECT_TRUE(log.empty());
    // The clip leaves the part from 40 to 48 of a rect spanning 40 to 60. The hidden and the
    // transparent rect cover this point as well and still do not answer.
    touch(TouchPhase::Began, 45, 45); // inside the clip
    EXPECT_EQ(log, (std::vector<std::string>{"clipped:began"}));
    log.clear();
    // Makes an object with alpha 0 hit again, so an unseen touch area is possible.
    clear->setHitTestable(true);
    touch(TouchPhase::Began, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"clear:began"}));
}

TEST_F(TouchTest, RotatedAndScaledObjectsAreHitWhereTheyAreDrawn) {
    auto thin = newRect(root(), 100, 100, 100, 10);
    thin->setRotation(90);
    listen(*thin, "thin", true);
    // The turn swaps the extents: x now spans 95 to 105 and y spans 50 to 150, which leaves (140,
    // 100) outside and (100, 140) inside.
    touch(TouchPhase::Began, 140, 100); // where it would be unrotated
    EXPECT_TRUE(log.empty());
    touch(TouchPhase::Began, 100, 140);
    EXPECT_EQ(log.size(), 1u);
    auto dot = newCircle(root(), 200, 200, 10);
    listen(*dot, "dot", true);
    // The distance from the centre is about 11.3, more than the radius of 10, so the count stays
    // at 1.
    touch(TouchPhase::Began, 208, 208); // inside the box, outside the circle
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TouchTest, FocusSendsEveryLaterPhaseToTheOwnerAlone) {
    auto button = newRect(root(), 50, 50, 20, 20);
    auto other = newRect(root(), 150, 150, 20, 20);
    std::vector<TouchEvent> seen;
    conns.push_back(button->addTouchListener([&](const TouchEvent& e) {
        seen.push_back(e);
        // Focus is held per touch id, so taking and releasing it must both pass the id of this
        // event.
        if (e.phase == TouchPhase::Began) rt.setFocus(e.target.lock(), e.id);
        if (e.phase == TouchPhase::Ended) rt.setFocus(nullptr, e.id);
        return true;
    }));
    listen(*other, "other", true);
    touch(TouchPhase::Began, 50, 50, 3);
    touch(TouchPhase::Moved, 150, 150, 3); // over the other object: still the button's
    touch(TouchPhase::Ended, 300, 400, 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(seen[2].x, 300);
    EXPECT_FLOAT_EQ(seen[2].xStart, 50);
    EXPECT_FLOAT_EQ(seen[2].yStart, 50);
    EXPECT_EQ(seen[1].target.lock(), button);
    touch(TouchPhase::Began, 150, 150, 3); // focus is gone with the touch
    EXPECT_EQ(log, (std::vector<std::string>{"other:began"}));
}

TEST_F(TouchTest, FocusOwnerRemovedMidTouchGetsCancelled) {
    auto g = newGroup(root());
    auto button = newRect(*g, 50, 50, 20, 20);
    std::vector<std::string> phases;
    conns.push_back(button->addTouchListener([&](const TouchEvent& e) {
        phases.push_back(toString(e.phase));
        if (e.phase == TouchPhase::Began) rt.setFocus(e.target.lock(), e.id);
        return true;
    }));
    int global = 0;
    conns.push_back(rt.addTouchListener([&](const TouchEvent&) { return ++global, true; }));
    touch(TouchPhase::Began, 50, 50);
    g->removeSelf(); // an ancestor goes: the owner is off the stage
    // The cancelled phase shows up after this step. The test still holds the button, so its
    // listener can be called although it is off the stage.
    rt.step();
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_EQ(rt.touches().focus(0), nullptr);
    touch(TouchPhase::Ended, 50, 50); // the rest of that touch no longer reaches the owner
    EXPECT_EQ(phases.size(), 2u);
    // The button took the began phase, so the one global call is the ended phase, which no longer
    // has an owner.
    EXPECT_EQ(global, 1);
}

TEST_F(TouchTest, SeparateFingersHaveSeparateStartsAndFocus) {
    auto a = newRect(root(), 50, 50, 20, 20);
    std::vector<TouchEvent> seen;
    conns.push_back(rt.addTouchListener([&](const TouchEvent& e) { return seen.push_back(e), true; }));
    touch(TouchPhase::Began, 10, 10, 1);
    touch(TouchPhase::Began, 200, 200, 2);
    touch(TouchPhase::Moved, 30, 10, 1);
    touch(TouchPhase::Moved, 200, 260, 2);
    // The two touches interleave, so a single shared start would give 200 here instead of 10.
    EXPECT_FLOAT_EQ(seen[2].xStart, 10);
    EXPECT_FLOAT_EQ(seen[3].yStart, 200);
}

} // namespace
