/*
 * Exercises the tree of display objects: child order, ownership, measured sizes and bounds in
 * content units. Groups hold shared pointers to their children, and the tests hold their own, so
 * an object can leave the tree, or outlive its group or even its runtime, and still be called.
 * Most expectations are exact because text is measured by a fixed rule per character instead of a
 * real font. Each test gets a new Runtime from the fixture and builds its objects under the stage
 * root.
 */
#include "engine/Display.hpp"
#include "engine/Runtime.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using namespace engine;

class DisplayTreeTest : public ::testing::Test {
protected:
    Runtime rt{enginetest::screen(320, 480)};
    Group& root() { return rt.stage().root(); }
};

// Lists the children from back to front as raw pointers, so a whole order can be compared in one
// expectation.
std::vector<DisplayObject*> order(const Group& g) {
    std::vector<DisplayObject*> out;
    for (const auto& c : g.children())
        out.push_back(c.get());
    return out;
}

TEST_F(DisplayTreeTest, InsertOrderToFrontToBackAndReparenting) {
    auto g = newGroup(root());
    auto a = newRect(*g, 0, 0, 1, 1);
    auto b = newRect(*g, 0, 0, 1, 1);
    auto c = newRect(*g, 0, 0, 1, 1);
    EXPECT_EQ(order(*g), (std::vector<DisplayObject*>{a.get(), b.get(), c.get()}));
    // From a, b, c this gives b, c, a, and toBack then gives c, b, a. Inserting a at index 1 of
    // its own group moves it there without adding a second entry.
    a->toFront();
    c->toBack();
    EXPECT_EQ(order(*g), (std::vector<DisplayObject*>{c.get(), b.get(), a.get()}));
    g->insert(1, a);
    EXPECT_EQ(order(*g), (std::vector<DisplayObject*>{c.get(), a.get(), b.get()}));

    auto other = newGroup(root());
    other->insert(b); // moves, does not copy
    EXPECT_EQ(g->numChildren(), 2u);
    EXPECT_EQ(b->parent(), other.get());
    EXPECT_THROW(b->parent()->insert(other), std::invalid_argument); // a group into itself
    auto inner = newGroup(*other);
    EXPECT_THROW(inner->insert(other), std::invalid_argument); // into its own descendant
}

TEST_F(DisplayTreeTest, RemovedObjectsAreDetachedWithTheirChildrenButStayUsable) {
    auto g = newGroup(root());
    auto child = newCircle(*g, 5, 5, 3);
    // A weak pointer observes the group without keeping it alive, which lets the test prove that
    // the child does not own its parent.
    std::weak_ptr<Group> weakGroup = g;
    g->removeSelf();
    EXPECT_FALSE(child->isOnStage());
    EXPECT_FALSE(g->isOnStage());
    g.reset(); // the last owner of the group goes: the child is only held by us now
    EXPECT_TRUE(weakGroup.expired());
    EXPECT_EQ(child->parent(), nullptr);
    child->setX(40);
    child->setFillColor(kBlack);
    // With no parent left, these two calls have nothing to act on and must pass without failing.
    child->removeSelf();
    child->toFront();
    // Without a parent the object's own coordinates count: centre 40 less radius 3 is 37.
    EXPECT_FLOAT_EQ(child->contentBounds().xMin, 37);
    newGroup(root())->insert(child); // and it may come back
    EXPECT_TRUE(child->isOnStage());
}

TEST_F(DisplayTreeTest, ObjectsOutliveTheirStageHarmlessly) {
    std::shared_ptr<Text> text;
    {
        Runtime shortLived(enginetest::screen(320, 480));
        text = newText(shortLived.stage().root(), TextOptions{.text = "abc", .fontSize = 10});
        EXPECT_FLOAT_EQ(text->width(), 18);
    }
    // The runtime that measured this text is gone by now, so changing it must not reach back to
    // the stage.
    text->setText("longer");
    text->setX(3);
    EXPECT_FALSE(text->isOnStage());
    text->removeSelf();
}

TEST_F(DisplayTreeTest, RemovingSiblingsWhileATouchIsDeliveredIsSafe) {
    auto g = newGroup(root());
    std::vector<std::shared_ptr<Rect>> rects;
    std::vector<int> hits;
    for (int i = 0; i < 4; ++i) {
        rects.push_back(newRect(*g, 50, 50, 20, 20));
        rects.back()->userData() = i;
    }
    std::vector<Connection> conns;
    for (auto& r : rects) {
        // The raw pointer is captured by value because r is a reference that ends with each pass
        // of the loop.
        conns.push_back(r->addTouchListener([&, raw = r.get()](const TouchEvent&) {
            hits.push_back(raw->userData().get<int>());
            g->removeAll(); // every rect, the one being told included
            // This drops the test's own pointers while a listener of one of these rects is still
            // running, so the delivery has to cope with its target losing its owners midway.
            rects.clear();
            return false;
        }));
    }
    rt.touch(TouchEvent{TouchPhase::Began, 50, 50});
    EXPECT_EQ(hits, (std::vector<int>{3})); // the others left the stage before their turn
    EXPECT_EQ(g->numChildren(), 0u);
}

struct BoundsCase {
    float anchorX, anchorY, xScale, yScale, rotation;
    Bounds expected;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BoundsTest : public DisplayTreeTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(BoundsTest, FollowAnchorsScalesAndRotation) {
    const auto c = GetParam();
    auto g = newGroup(root());
    g->setPosition(100, 200);
    auto r = newRect(*g, 10, 20, 40, 20);
    r->setAnchor(c.anchorX, c.anchorY);
    r->setScale(c.xScale, c.yScale);
    r->setRotation(c.rotation);
    // The anchor point lands at (100 + 10, 200 + 20) = (110, 220), and the 40 x 20 box is laid
    // around it. Scaled by 2 and 0.5 about its centre it measures 80 x 10, hence 70..150 by
    // 215..225.
    const Bounds b = r->contentBounds();
    EXPECT_NEAR(b.xMin, c.expected.xMin, 1e-3);
    EXPECT_NEAR(b.yMin, c.expected.yMin, 1e-3);
    EXPECT_NEAR(b.xMax, c.expected.xMax, 1e-3);
    EXPECT_NEAR(b.yMax, c.expected.yMax, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundsTest,
                         ::testing::Values(BoundsCase{0.5f, 0.5f, 1, 1, 0, {90, 210, 130, 230}},
                                           BoundsCase{0, 0, 1, 1, 0, {110, 220, 150, 240}},
                                           BoundsCase{1, 1, 1, 1, 0, {70, 200, 110, 220}},
                                           BoundsCase{0.5f, 0.5f, 2, 0.5f, 0, {70, 215, 150, 225}},
                                           BoundsCase{0, 0, 0.5f, 0.5f, 0, {110, 220, 130, 230}},
                                           // A quarter turn about the anchor swaps the extents.
                                           BoundsCase{0.5f, 0.5f, 1, 1, 90, {100, 200, 120, 240}}));

TEST_F(DisplayTreeTest, GroupBoundsUniteTheChildrenInContentUnits) {
    auto g = newGroup(root());
    g->setPosition(10, 10);
    g->setScale(2, 2);
    newRect(*g, 0, 0, 10, 10);
    newCircle(*g, 20, 0, 5);
    // The rect spans -5..5 and the circle 15..25 inside the group. Doubled and moved by 10, they
    // become 0..20 and 40..60, so the union runs from 0 to 60.
    const Bounds b = g->contentBounds();
    EXPECT_FLOAT_EQ(b.xMin, 0);
    EXPECT_FLOAT_EQ(b.xMax, 60);
    EXPECT_FLOAT_EQ(b.yMin, 0);
    EXPECT_FLOAT_EQ(b.yMax, 20);
    EXPECT_FLOAT_EQ(g->width(), 60);
    auto empty = newGroup(root());
    empty->setPosition(7, 8);
    // With no children to unite, the bounds shrink to the group's own position.
    EXPECT_FLOAT_EQ(empty->contentBounds().xMin, 7);
    EXPECT_FLOAT_EQ(empty->width(), 0);
}

TEST_F(DisplayTreeTest, TextsMeasureThemselvesAndTextAreasKeepTheirWidth) {
    auto line = newText(root(), TextOptions{.text = "hello", .x = 100, .y = 50, .fontSize = 20});
    EXPECT_FLOAT_EQ(line->width(), 60); // the null backend: 0.6 x size per character
    EXPECT_FLOAT_EQ(line->height(), 20);
    line->setText("hi");
    EXPECT_FLOAT_EQ(line->width(), 24);
    auto area = newText(root(), TextOptions{.text = "0123456789", .width = 30, .fontSize = 10});
    EXPECT_FLOAT_EQ(area->width(), 30);
    EXPECT_FLOAT_EQ(area->height(), 20); // five characters a line
    auto fixed = newText(root(), TextOptions{.text = "x", .width = 30, .height = 40, .fontSize = 10});
    // A given height wins over the 10 units that one line would take.
    EXPECT_FLOAT_EQ(fixed->height(), 40);
}

TEST_F(DisplayTreeTest, SpritesTakeTheirFrameSize) {
    // Frame sizes come from these options and not from the image, so a missing file still gives
    // sprites their size. Frames are counted from 1, and an index past the end gives an empty
    // sprite, not an exception.
    auto sheet = ImageSheet::create("missing.png", SheetOptions{{{0, 0, 66, 66}, {66, 0, 32, 16}}, 256, 512});
    auto s = newSprite(root(), sheet, 2);
    EXPECT_FLOAT_EQ(s->width(), 32);
    EXPECT_FLOAT_EQ(s->height(), 16);
    auto sized = newSprite(root(), sheet, 1, 64, 64);
    EXPECT_FLOAT_EQ(sized->width(), 64);
    auto outOfRange = newSprite(root(), sheet, 9);
    EXPECT_FLOAT_EQ(outOfRange->width(), 0);
    rt.stage().renderNow(); // draws nothing for the missing image, and does not fail
}

} // namespace
