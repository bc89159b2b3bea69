#include "engine/widgets/TableView.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WidgetTestSupport.hpp"
#include "engine/Display.hpp"

using namespace engine;
using namespace engine::widgets;

namespace {

constexpr Color kOrange{1, 0.5f, 0, 1};

// A list 200 units high at (0, 100), 300 wide, of rows 50 high; records what the view tells it.
class TableViewTest : public widgettest::WidgetRun {
protected:
    std::shared_ptr<TableView> make(int rows, bool noLines = false, std::vector<int> categories = {}) {
        TableViewOptions o;
        o.left = 10;
        o.top = 100;
        o.width = 300;
        o.height = 200;
        o.noLines = noLines;
        o.backgroundColor = Color{1, 1, 1, 0};
        o.onRowRender = [this](const RowRenderEvent& e) {
            rendered.push_back(int(e.index));
            if (e.isSticky) stickyRenders.push_back(int(e.index));
            auto label = newText(e.row, TextOptions{.text = "row " + std::to_string(e.index)});
            label->setAnchor(0, 0.5f);
            label->setPosition(5, e.height / 2);
        };
        o.onRowTouch = [this](const RowTouchEvent& e) {
            const char* names[] = {"press", "release", "cancelled"};
            touches.push_back(std::string(names[int(e.phase)]) + " " + std::to_string(e.index));
        };
        o.listener = [this](const ScrollEvent& e) {
            if (e.phase == ScrollPhase::Stopped) ++stops;
        };
        auto view = newTableView(*runtime, root(), o);
        for (int i = 0; i < rows; ++i) {
            RowOptions r;
            r.rowHeight = 50;
            r.rowColor = RowColor{kWhite, kOrange};
            r.isCategory = std::find(categories.begin(), categories.end(), i) != categories.end();
            r.params = {{"n", i}};
            view->insertRow(r);
        }
        return view;
    }

    // Runs frames until the list is at rest (at most ten seconds).
    void settle() {
        for (int i = 0; i < 600 && view->isScrolling(); ++i)
            runtime->step();
    }

    std::shared_ptr<TableView> view;
    std::vector<int> rendered, stickyRenders;
    std::vector<std::string> touches;
    int stops = 0;
};

TEST_F(TableViewTest, RowsAreDrawnAsTheyComeIntoViewAndDroppedFarOutOfIt) {
    view = make(20);
    EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(view->isRowRendered(4));
    EXPECT_EQ(view->contentHeight(), 1000);

    rendered.clear();
    view->scrollToY(-325, 0); // the view shows 325..525 of the content
    EXPECT_EQ(rendered, (std::vector<int>{6, 7, 8, 9, 10}));
    // Rows more than a view's height above are dropped; nearer ones are kept.
    EXPECT_FALSE(view->isRowRendered(0));
    EXPECT_FALSE(view->isRowRendered(1));
    EXPECT_TRUE(view->isRowRendered(3));

    rendered.clear();
    view->scrollToY(0, 0);
    EXPECT_EQ(rendered, (std::vector<int>{0, 1}));
    EXPECT_EQ(view->rowGroup(1)->y(), 50); // rows hang from the content's top-left corner
}

TEST_F(TableViewTest, DragMovesTheListWithTheFingerWithinItsEnds) {
    view = make(20);
    down(100, 250);
    move(100, 245);
    EXPECT_EQ(view->getContentPosition(), 0) << "a small movement is not a drag yet";
    move(100, 235);
    EXPECT_TRUE(view->isScrolling());
    const float before = view->getContentPosition();
    EXPECT_FLOAT_EQ(before, -5) << "it moves from where the finger passed the slop, without a jump";
    move(100, 175);
    EXPECT_FLOAT_EQ(view->getContentPosition(), before - 60);
    runtime->runFor(200); // the finger rests, so lifting it throws nothing
    up(100, 175);
    EXPECT_FALSE(view->isScrolling());
    EXPECT_FLOAT_EQ(view->getContentPosition(), before - 60);
    EXPECT_EQ(stops, 1);
}

TEST_F(TableViewTest, PulledPastEitherEndItFollowsHalfwayAndSpringsBack) {
    struct Case {
        const char* name;
        float startPosition, y0, y1, expectedRest;
    };
    const Case cases[] = {
        {"top", 0, 120, 260, 0},
        {"bottom", -800, 280, 140, -800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view = make(20);
        view->scrollToY(c.startPosition, 0);
        drag(100, c.y0, c.y1, 10, 100);
        // The finger moved 140 beyond the end; the list went about half as far.
        EXPECT_NEAR(std::abs(view->getContentPosition() - c.startPosition), 65, 6);
        EXPECT_TRUE(view->isScrolling());
        runtime->runFor(TableView::kSpringMs + 50);
        EXPECT_FALSE(view->isScrolling());
        EXPECT_FLOAT_EQ(view->getContentPosition(), c.expectedRest);
        view->removeSelf();
    }
}

TEST_F(TableViewTest, AFlickGlidesOnSlowsDownAndStopsWithinTheEnds) {
    view = make(20);
    drag(100, 290, 230, 15); // 15 units a frame: 0.9 units per ms
    const float released = view->getContentPosition();
    runtime->runFor(100);
    const float after100 = view->getContentPosition();
    EXPECT_LT(after100, released - 40) << "it keeps moving after the finger lifts";
    runtime->runFor(100);
    const float after200 = view->getContentPosition();
    EXPECT_LT(after200 - after100, 0);
    EXPECT_LT(after100 - after200, released - after100) << "and slows down";
    settle();
    EXPECT_FALSE(view->isScrolling());
    EXPECT_EQ(stops, 1);
    EXPECT_LE(view->getContentPosition(), 0);
    EXPECT_GE(view->getContentPosition(), -800);

    // A hard flick towards the end comes to rest exactly at it.
    drag(100, 290, 110, 45);
    settle();
    EXPECT_FLOAT_EQ(view->getContentPosition(), -800);
    EXPECT_TRUE(view->isRowRendered(19));
}

TEST_F(TableViewTest, ARowIsOrangeFromTheTouchsStartUntilItEnds) {
    view = make(5);
    down(100, 230); // row 2 (content y 130)
    EXPECT_TRUE(view->isRowPressed(2));
    EXPECT_EQ(view->rowFill(2), kOrange) << "orange as the finger lands";
    runtime->step();
    EXPECT_EQ(view->rowFill(2), kOrange) << "a short tap is seen for at least a frame";
    move(100, 236); // within the slop: still a touch, not a scroll
    runtime->runFor(500);
    EXPECT_EQ(view->rowFill(2), kOrange) << "orange while the touch lasts";
    up(100, 236);
    EXPECT_FALSE(view->isRowPressed(2));
    EXPECT_EQ(view->rowFill(2), kWhite);

    down(100, 120);
    runtime->step();
    EXPECT_EQ(view->rowFill(0), kOrange);
    up(100, 120);
    EXPECT_EQ(view->rowFill(0), kWhite);
    EXPECT_EQ(touches, (std::vector<std::string>{"press 2", "release 2", "press 0", "release 0"}));
}

TEST_F(TableViewTest, AScrollLeavesNoRowPressed) {
    view = make(20);
    // The drag clears the press its touch began with, and no release comes.
    drag(100, 250, 150, 10, 100); // lands on row 3
    EXPECT_EQ(touches, (std::vector<std::string>{"press 3", "cancelled 3"}));
    EXPECT_FALSE(view->isRowPressed(3));
    EXPECT_EQ(view->rowFill(3), kWhite);
    settle();

    touches.clear();
    down(100, 250);
    runtime->runFor(150);
    move(100, 230);
    up(100, 230);
    EXPECT_EQ(touches, (std::vector<std::string>{"press 4", "cancelled 4"}));
    EXPECT_FALSE(view->isRowPressed(4));

    // A finger that lands on a gliding list stops it and presses nothing.
    drag(100, 290, 200, 30);
    runtime->step();
    ASSERT_TRUE(view->isScrolling());
    touches.clear();
    down(100, 200);
    EXPECT_FALSE(view->isScrolling());
    const float caught = view->getContentPosition();
    runtime->runFor(300);
    up(100, 200);
    EXPECT_TRUE(touches.empty());
    EXPECT_FLOAT_EQ(view->getContentPosition(), caught);
}

TEST_F(TableViewTest, OnlyTheVisiblePartTakesTouches) {
    view = make(20);
    // Row 4 lies at 300..350 on screen, below the view's clip.
    down(100, 320);
    runtime->runFor(200);
    up(100, 320);
    EXPECT_TRUE(touches.empty());
    EXPECT_FALSE(view->rowAt(100, 320));
    EXPECT_EQ(view->rowAt(100, 299), std::optional<size_t>(3));
}

TEST_F(TableViewTest, CategoryRowsStayInViewUntilTheNextPushesThemOut) {
    view = make(20, false, {0, 6});
    EXPECT_FALSE(view->stickyCategory()) << "at the top the category row shows in its own place";

    view->scrollToY(-120, 0);
    ASSERT_EQ(view->stickyCategory(), std::optional<size_t>(0));
    EXPECT_EQ(view->stickyGroup()->y(), 0);
    EXPECT_EQ(stickyRenders, std::vector<int>{0});

    // Category 6 starts at 300: 20 units below the view's top it pushes category 0 up by 30.
    view->scrollToY(-280, 0);
    EXPECT_EQ(view->stickyCategory(), std::optional<size_t>(0));
    EXPECT_FLOAT_EQ(view->stickyGroup()->y(), -30);

    view->scrollToY(-310, 0);
    EXPECT_EQ(view->stickyCategory(), std::optional<size_t>(6));
    EXPECT_EQ(view->stickyGroup()->y(), 0);
    EXPECT_EQ(stickyRenders, (std::vector<int>{0, 6}));

    // A touch on the kept category row presses nothing, and a drag from it scrolls.
    down(100, 110);
    runtime->runFor(200);
    EXPECT_EQ(view->rowAt(100, 110), std::optional<size_t>(6));
    move(100, 150);
    up(100, 150);
    EXPECT_TRUE(touches.empty());
    EXPECT_FLOAT_EQ(view->getContentPosition(), -280);
    EXPECT_EQ(view->stickyCategory(), std::optional<size_t>(0));
}

TEST_F(TableViewTest, SeparatorLinesFollowTheSetting) {
    for (bool noLines : {false, true}) {
        SCOPED_TRACE(noLines);
        view = make(3, noLines);
        int lines = 0;
        for (const auto& child : view->rowGroup(1)->children())
            lines += dynamic_cast<Line*>(child.get()) != nullptr;
        EXPECT_EQ(lines, noLines ? 0 : 1);
        view->removeSelf();
    }
}

TEST_F(TableViewTest, ReloadDrawsEveryRowInViewAgain) {
    view = make(20, false, {0});
    view->scrollToY(-60, 0);
    rendered.clear();
    stickyRenders.clear();
    view->reloadData();
    // Rows 1 to 5 are in view; row 0 is still kept, and is also the category row held at the top.
    EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(stickyRenders, std::vector<int>{0});
    // Each row group holds one drawing: background, separator and the callback's label.
    EXPECT_EQ(view->rowGroup(2)->numChildren(), 3u);
}

TEST_F(TableViewTest, DeletingRowsMovesTheRestUp) {
    view = make(6);
    view->deleteRow(1);
    EXPECT_EQ(view->getNumRows(), 5u);
    EXPECT_EQ(view->rowParams(1)["n"], 2);
    EXPECT_EQ(view->rowTop(1), 50);
    EXPECT_EQ(view->rowGroup(1)->y(), 50);
    view->deleteAllRows();
    EXPECT_EQ(view->getNumRows(), 0u);
    EXPECT_EQ(view->contentHeight(), 0);
}

TEST_F(TableViewTest, ItsFrameListenerEndsWithIt) {
    view = make(20);
    drag(100, 290, 200, 30);
    ASSERT_TRUE(view->isScrolling());
    std::weak_ptr<TableView> weak = view;
    view->removeSelf();
    view.reset();
    EXPECT_TRUE(weak.expired());
    runtime->runFor(500); // a gliding list that is gone must not be stepped
}

} // namespace
