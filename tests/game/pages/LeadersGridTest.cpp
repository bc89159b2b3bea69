// The pop-up record grid.
#include "game/helpers/leaders.hpp"

#include <gtest/gtest.h>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"

using namespace game;
using engine::widgets::TableView;

namespace {

class LeadersGridTest : public ::testing::Test {
protected:
    // Builds a new runtime and a new grid helper on it. Tests call it themselves, since the screen
    // size has to be chosen before the runtime exists.
    void start(int width = 320, int height = 480) {
        engine::RuntimeConfig c;
        c.device.screenWidth = width;
        c.device.screenHeight = height;
        runtime = std::make_unique<engine::Runtime>(std::move(c));
        leaders = std::make_unique<Leaders>(*runtime);
    }
    // The three records cover a complete one, one that lacks a field, and one that lacks the
    // "data" object in which the columns look for their fields.
    static nlohmann::json entries() {
        return nlohmann::json::array({
            {{"data", {{"rank", 1}, {"userName", "mango417"}, {"score", 2048}}}},
            {{"data", {{"rank", 2}, {"score", 900}}}}, // no name
            {{"other", {{"rank", 3}}}},                // no holder at all
        });
    }
    // The three column lists run in parallel: entry i of each gives the heading, the width as a
    // fraction of the grid's width, and the field read from the "data" object of a record.
    static GridOptions columns() {
        GridOptions o;
        o.showTitle = true;
        o.titleName = "Leaders";
        o.showColumnHeader = true;
        o.columnDisplayName = {"#", "Name", "Score"};
        o.columnWidthPercent = {0.2f, 0.5f, 0.3f};
        o.rowDataRoot = "data";
        o.columnDataName = {"rank", "userName", "score"};
        return o;
    }
    // Looks at direct children only, keeps their drawing order and also takes classes derived from
    // T. The tests index into the result, so a change in the order in which a row adds its parts
    // shows up here.
    template <typename T> static std::vector<std::shared_ptr<T>> all(const engine::Group& g) {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& c : g.children())
            if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(t);
        return out;
    }
    static std::vector<std::string> texts(const engine::Group& g) {
        std::vector<std::string> out;
        for (auto& t : all<engine::Text>(g))
            out.push_back(t->text());
        return out;
    }
    // Sends one bare event without advancing time; a test that needs time between press and
    // release runs the runtime itself.
    void touch(engine::TouchPhase phase, float x, float y) {
        engine::TouchEvent e;
        e.phase = phase;
        e.x = x;
        e.y = y;
        runtime->touch(e);
    }

    std::unique_ptr<engine::Runtime> runtime;
    // Declared after the runtime, so it is destroyed before the runtime it was built on.
    std::unique_ptr<Leaders> leaders;
};

TEST_F(LeadersGridTest, DefaultsGiveACentredTranslucentGridWithoutLines) {
    start();
    auto grid = leaders->DisplayGrid(entries(), columns());
    EXPECT_TRUE(grid->isOnStage());
    // On the 320 x 480 screen the grid takes 80 % of the width and 70 % of the height. Centring
    // then gives (320 - 256) / 2 = 32 and (480 - 336) / 2 = 72.
    EXPECT_FLOAT_EQ(grid->viewWidth(), 256);
    EXPECT_FLOAT_EQ(grid->viewHeight(), 336);
    EXPECT_FLOAT_EQ(grid->x(), 32);
    EXPECT_FLOAT_EQ(grid->y(), 72);
    // Title row, heading row and three records; the row indexes used in these tests follow from
    // that order, with the first record at 2.
    ASSERT_EQ(grid->getNumRows(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(grid->rowHeight(i), 24) << "5 % of the content height";
    EXPECT_FALSE(grid->isCategory(0)) << "the title row scrolls away";
    EXPECT_TRUE(grid->isCategory(1)) << "the heading row stays";
    EXPECT_EQ(grid->rowFill(2), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(all<engine::Line>(*grid->rowGroup(2)).empty());
    // The background: the grid's first child.
    EXPECT_EQ(grid->child(0)->fillColor(), (engine::Color{0.4f, 0.4f, 0.4f, 0.5f}));
}

// Numbers arrive as JSON integers and are shown as plain digits. A missing field costs only its
// own cell, while a missing holder turns the whole row into NA, yet the row itself is kept.
TEST_F(LeadersGridTest, CellsAreTakenFromTheHolderByNameWithNAForWhatIsMissing) {
    start();
    auto grid = leaders->DisplayGrid(entries(), columns());
    EXPECT_EQ(texts(*grid->rowGroup(1)), (std::vector<std::string>{"#", "Name", "Score"}));
    EXPECT_EQ(texts(*grid->rowGroup(2)), (std::vector<std::string>{"1", "mango417", "2048"}));
    EXPECT_EQ(texts(*grid->rowGroup(3)), (std::vector<std::string>{"2", "NA", "900"}));
    EXPECT_EQ(texts(*grid->rowGroup(4)), (std::vector<std::string>{"NA", "NA", "NA"}));
}

TEST_F(LeadersGridTest, ColumnBoxesFillTheRowByTheirFractions) {
    struct Case {
        std::vector<float> widths;
        std::vector<float> lefts;
        float end;
    };
    const Case cases[] = {
        {{0.2f, 0.5f, 0.3f}, {0, 51.2f, 179.2f}, 256},
        {{0.2f, 0.2f, 0.2f}, {0, 51.2f, 102.4f}, 153.6f}, // the right end stays empty
    };
    for (const auto& c : cases) {
        start();
        auto o = columns();
        o.columnWidthPercent = c.widths;
        auto grid = leaders->DisplayGrid(entries(), o);
        auto boxes = all<engine::Rect>(*grid->rowGroup(2));
        ASSERT_EQ(boxes.size(), 4u); // the row's background, then one box per column
        for (size_t i = 0; i < 3; ++i) {
            // Content bounds are measured on the stage, so the grid's own x is subtracted to get
            // the position inside the grid.
            const auto b = boxes[i + 1]->contentBounds();
            EXPECT_NEAR(b.xMin - grid->x(), c.lefts[i], 1e-3);
            // A box is 98 % of its row's height, here 23.52 of 24.
            EXPECT_NEAR(boxes[i + 1]->height(), 0.98 * 24, 1e-4);
            EXPECT_EQ(boxes[i + 1]->fillColor(), (engine::Color{0.4f, 0.4f, 0.4f, 1}));
        }
        EXPECT_NEAR(boxes[3]->contentBounds().xMax - grid->x(), c.end, 1e-3);
    }
}

TEST_F(LeadersGridTest, TheCloseButtonRemovesTheWholeGridAndARecordRowDoesNothing) {
    start();
    auto o = columns();
    // The title row itself is still asked for; only its text is taken away, so the close button
    // keeps a place to sit.
    o.titleName.reset();
    o.titleHeight = 40;
    int heard = 0;
    auto grid = leaders->DisplayGrid(entries(), o, [&](const GridEvent&) { ++heard; });
    auto title = grid->rowGroup(0);
    EXPECT_EQ(texts(*title), std::vector<std::string>{""}) << "an empty title beside the close button";
    auto close = all<engine::Circle>(*title);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_FLOAT_EQ(close[0]->radius(), 14);
    // The button's centre lies half the title height of 40 from the right edge and from the top of
    // the row.
    EXPECT_FLOAT_EQ(close[0]->x(), 256 - 20);
    EXPECT_FLOAT_EQ(close[0]->y(), 20);
    EXPECT_EQ(all<engine::Line>(*title).size(), 2u) << "the white cross";

    const auto record = grid->rowGroup(2)->contentBounds();
    // A full press and release on the first record, with 200 ms between them, must leave the grid
    // where it is.
    touch(engine::TouchPhase::Began, record.xMin + 5, record.yMin + 5);
    runtime->runFor(200);
    touch(engine::TouchPhase::Ended, record.xMin + 5, record.yMin + 5);
    EXPECT_TRUE(grid->isOnStage());

    const auto c = close[0]->contentBounds();
    // The start of the touch is enough to close the grid; no release is sent.
    touch(engine::TouchPhase::Began, (c.xMin + c.xMax) / 2, (c.yMin + c.yMax) / 2);
    EXPECT_FALSE(grid->isOnStage());
    // An index equal to the number of children belongs to none of them, so the grid has left the
    // stage's root and is not merely hidden.
    EXPECT_EQ(runtime->stage().root().indexOf(*grid), runtime->stage().root().numChildren());
    EXPECT_EQ(heard, 0) << "the grid reports nothing";
}

TEST_F(LeadersGridTest, OptionsChangeLinesHeightsColoursAndCategories) {
    start();
    auto o = columns();
    o.noLines = false;
    o.isCategory = true;
    o.headerHeight = 50;
    o.rowHeight = 30;
    // Only red and green are given. Blue 0.5 and alpha 1 come from the default grey, which makes
    // the {1, 0, 0.5, 1} expected below.
    o.rowColor = std::vector<float>{1, 0}; // absent components keep their defaults
    o.headerMultiLine = true;
    // Having no records at all is a valid input and still gives a grid with its two fixed rows.
    auto grid = leaders->DisplayGrid(std::nullopt, o);
    ASSERT_EQ(grid->getNumRows(), 2u) << "no records: title and headings only";
    EXPECT_TRUE(grid->isCategory(0));
    EXPECT_FLOAT_EQ(grid->rowHeight(1), 50);
    EXPECT_EQ(all<engine::Line>(*grid->rowGroup(1)).size(), 1u);
    auto heading = all<engine::Text>(*grid->rowGroup(1));
    EXPECT_TRUE(heading[0]->isTextArea());
    // A multi-line heading is a text area with a fixed width, 0.9 x 256 = 230.4, inside which it
    // wraps.
    EXPECT_FLOAT_EQ(heading[0]->width(), 0.9f * 256);

    // The same options are used once more with records, to show that the heading's multi-line
    // setting does not reach the record rows.
    auto withRows = leaders->DisplayGrid(entries(), o);
    EXPECT_FLOAT_EQ(withRows->rowHeight(2), 30);
    EXPECT_EQ(withRows->rowFill(2), (engine::Color{1, 0, 0.5f, 1}));
    EXPECT_FALSE(all<engine::Text>(*withRows->rowGroup(2))[0]->isTextArea()) << "records stay single-line";
}

TEST_F(LeadersGridTest, OnAWideContentAreaRowsAreATenthOfItsHeight) {
    start(480, 320);
    // The larger row height depends on the content area, not on the screen size passed in, so the
    // test first makes sure that the area really is wider than high.
    ASSERT_GT(runtime->stage().contentWidth(), runtime->stage().contentHeight());
    auto grid = leaders->DisplayGrid(entries(), columns());
    EXPECT_FLOAT_EQ(grid->rowHeight(2), 0.1f * float(runtime->stage().contentHeight()));
    EXPECT_FLOAT_EQ(leaders->rowHeight(), 0.1f * float(runtime->stage().contentHeight()));
}

} // namespace
