/*
 * Drives text buttons with simulated touches, first alone on the stage and then inside the rows of
 * a scrolling list. Both tests build their buttons from one set of options, whose callback turns
 * each event into a string such as "began in <id>". The strings pile up in order in a shared
 * vector, which the tests compare with the expected sequence once the touches are done.
 */
#include "engine/widgets/TextButton.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WidgetTestSupport.hpp"
#include "engine/widgets/TableView.hpp"

using namespace engine;
using namespace engine::widgets;

namespace {

class TextButtonTest : public widgettest::WidgetRun {
protected:
    // `left` sets the label's left edge, while `y` sets its vertical centre.
    TextButtonOptions options(float left, float y) {
        TextButtonOptions o;
        o.label = "Privacy policy";
        o.id = "https://example.invalid/privacy";
        o.fontSize = 20;
        o.left = left;
        o.y = y;
        o.onEvent = [this](const ButtonEvent& e) {
            events.push_back(std::string(toString(e.phase)) + (e.isWithinBounds ? " in " : " out ") + e.id);
        };
        return o;
    }
    std::vector<std::string> events;
};

TEST_F(TextButtonTest, ReportsEveryPhaseWithItsIdAndShowsThePressedColour) {
    auto button = newTextButton(*runtime, root(), options(20, 100));
    const Bounds b = button->labelText()->contentBounds();
    EXPECT_FLOAT_EQ(b.xMin, 20) << "placed by its left edge";
    EXPECT_FLOAT_EQ((b.yMin + b.yMax) / 2, 100);
    const Color rest = button->labelText()->fillColor();
    EXPECT_EQ(rest, ios7Theme().buttonLabel);

    down(30, 100);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(button->labelText()->fillColor(), ios7Theme().buttonLabelOver);
    move(300, 104); // off the label: it looks released while the finger is away
    EXPECT_FALSE(button->isPressed());
    up(300, 104);
    EXPECT_EQ(button->labelText()->fillColor(), rest);

    // The second tap lifts one unit away without a move in between, so it adds just two entries.
    // The vector is not cleared, so the check below covers both touches.
    down(30, 100);
    up(31, 101);
    // The leading space matches the one the callback puts between "in" or "out" and the id.
    const std::string id = " https://example.invalid/privacy";
    EXPECT_EQ(events, (std::vector<std::string>{"began in" + id, "moved out" + id, "ended out" + id,
                                                "began in" + id, "ended in" + id}));
}

TEST_F(TextButtonTest, ADragThatStartsOnAButtonInAListScrollsTheList) {
    TableViewOptions o;
    o.top = 0;
    o.height = 200;
    o.onRowRender = [this](const RowRenderEvent& e) {
        auto opts = options(10, e.height / 3);
        newTextButton(*runtime, e.row, opts);
    };
    auto view = newTableView(*runtime, root(), o);
    // Ten rows of 100 in a 200-high view leave 800 units to scroll, so the drag below stays clear
    // of the ends.
    for (int i = 0; i < 10; ++i)
        view->insertRow(RowOptions{.rowHeight = 100});

    down(30, 33); // on row 0's button
    move(30, 28);
    move(30, 13); // 20 up: beyond the slop
    move(30, -7);
    up(30, -7);
    EXPECT_EQ(events.front().substr(0, 8), "began in");
    // Only the phase is compared here, so either "in" or "out" may follow it.
    EXPECT_EQ(events.back().substr(0, 9), "cancelled");
    EXPECT_EQ(events.size(), 3u) << "the button hears nothing once the list has the touch";
    // The finger rises 40 units, from 33 to -7, and the first 10 are used up by the slop, which
    // leaves 30.
    EXPECT_FLOAT_EQ(view->getContentPosition(), -30);
}

} // namespace
