// The move rule, its steps, placement and the end test of the 4 by 4 board.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "game/board.hpp"

namespace game {
namespace {

using Row = std::array<int, 4>;

Board boardWithRow(int row, const Row& values) {
    Board b;
    for (int c = 1; c <= 4; ++c)
        b.set(row, c, values[c - 1]);
    return b;
}

Row rowOf(const Board& b, int row) {
    return {b.at(row, 1), b.at(row, 2), b.at(row, 3), b.at(row, 4)};
}

std::string str(const Row& r) {
    return std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + " " +
           std::to_string(r[3]);
}

struct RowCase {
    Row before, left, right;
};

// `before` is read from column 1 to 4; a result equal to `before` means the move reports no step.
const RowCase kRowCases[] = {
    {{2, 2, 4, 4}, {4, 8, 0, 0}, {0, 0, 4, 8}},   {{2, 2, 2, 2}, {4, 4, 0, 0}, {0, 0, 4, 4}},
    {{0, 2, 2, 2}, {4, 2, 0, 0}, {0, 0, 2, 4}},   {{0, 4, 4, 4}, {8, 4, 0, 0}, {0, 0, 4, 8}},
    {{2, 0, 2, 2}, {4, 2, 0, 0}, {0, 0, 2, 4}},   {{4, 4, 8, 8}, {8, 16, 0, 0}, {0, 0, 8, 16}},
    {{8, 0, 8, 8}, {16, 8, 0, 0}, {0, 0, 8, 16}}, {{4, 2, 2, 0}, {4, 4, 0, 0}, {0, 0, 4, 4}},
    {{0, 0, 0, 2}, {2, 0, 0, 0}, {0, 0, 0, 2}},   {{2, 4, 8, 16}, {2, 4, 8, 16}, {2, 4, 8, 16}},
    {{2, 4, 2, 4}, {2, 4, 2, 4}, {2, 4, 2, 4}},
};

// Replays every step on a copy of the starting board: each must move one tile by exactly one cell
// onto an empty cell (slide) or an equal tile (merge), and the replay must end on the move's result.
void expectStepsReplay(const Board& before, const Board& after, const StepList& steps) {
    Board replay = before;
    for (const Step& s : steps) {
        int dr = s.to.row - s.from.row, dc = s.to.col - s.from.col;
        ASSERT_EQ(std::abs(dr) + std::abs(dc), 1) << "a step moves exactly one cell";
        int moving = replay.at(s.from);
        ASSERT_NE(moving, 0);
        if (s.kind == StepKind::Slide) {
            ASSERT_EQ(replay.at(s.to), 0);
            replay.set(s.to.row, s.to.col, moving);
        } else {
            ASSERT_EQ(replay.at(s.to), moving);
            replay.set(s.to.row, s.to.col, moving * 2);
        }
        replay.set(s.from.row, s.from.col, 0);
    }
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(rowOf(replay, r), rowOf(after, r)) << "row " << r;
}

TEST(BoardMove, RowTableLeftAndRightInEveryRow) {
    for (const RowCase& rc : kRowCases) {
        for (int row = 1; row <= 4; ++row) {
            for (auto [dir, expected] :
                 {std::pair{Direction::Left, rc.left}, std::pair{Direction::Right, rc.right}}) {
                Board start = boardWithRow(row, rc.before);
                Board b = start;
                StepList steps = b.moveTiles(dir);
                SCOPED_TRACE(str(rc.before) + (dir == Direction::Left ? " left" : " right") + " in row " +
                             std::to_string(row));
                EXPECT_EQ(rowOf(b, row), expected);
                EXPECT_EQ(steps.empty(), expected == rc.before);
                expectStepsReplay(start, b, steps);
            }
        }
    }
}

TEST(BoardMove, ColumnsMoveUpAndDownLikeRows) {
    // The row table transposed: a column read from row 1 to 4 moves up as a row moves left.
    for (const RowCase& rc : kRowCases) {
        for (int col = 1; col <= 4; ++col) {
            for (auto [dir, expected] :
                 {std::pair{Direction::Up, rc.left}, std::pair{Direction::Down, rc.right}}) {
                Board start;
                for (int r = 1; r <= 4; ++r)
                    start.set(r, col, rc.before[r - 1]);
                Board b = start;
                StepList steps = b.moveTiles(dir);
                SCOPED_TRACE(str(rc.before) + (dir == Direction::Up ? " up" : " down") + " in column " +
                             std::to_string(col));
                EXPECT_EQ((Row{b.at(1, col), b.at(2, col), b.at(3, col), b.at(4, col)}), expected);
                EXPECT_EQ(steps.empty(), expected == rc.before);
                expectStepsReplay(start, b, steps);
            }
        }
    }
}

TEST(BoardMove, StepsOfTwoTwoFourFourMovedLeft) {
    Board b = boardWithRow(1, {2, 2, 4, 4});
    StepList steps = b.moveTiles(Direction::Left);
    std::vector<Step> got(steps.begin(), steps.end());
    std::vector<Step> want = {
        // pass 1
        {StepKind::Merge, {1, 2}, {1, 1}},
        {StepKind::Slide, {1, 3}, {1, 2}},
        {StepKind::Slide, {1, 4}, {1, 3}},
        // pass 2: column 1 already received a merge, so 4 and 4 in columns 1 and 2 stay apart
        {StepKind::Merge, {1, 3}, {1, 2}},
    };
    EXPECT_EQ(got, want);
}

TEST(BoardMove, RowsInterleaveInTableOrder) {
    // Rows 1 and 3 both slide: within one pass every pair whose C is in column 1 comes first, rows in
    // order, then column 2, and so on.
    Board b;
    b.set(1, 3, 2);
    b.set(3, 2, 8);
    StepList steps = b.moveTiles(Direction::Left);
    std::vector<Step> got(steps.begin(), steps.end());
    std::vector<Step> want = {
        {StepKind::Slide, {3, 2}, {3, 1}}, // pass 1, C in column 1
        {StepKind::Slide, {1, 3}, {1, 2}}, // pass 1, C in column 2
        {StepKind::Slide, {1, 2}, {1, 1}}, // pass 2
    };
    EXPECT_EQ(got, want);

    // Down visits columns left to right, each from row 4 upwards.
    Board d;
    d.set(1, 2, 2);
    d.set(3, 1, 4);
    StepList down = d.moveTiles(Direction::Down);
    std::vector<Step> gotDown(down.begin(), down.end());
    std::vector<Step> wantDown = {
        {StepKind::Slide, {3, 1}, {4, 1}},
        {StepKind::Slide, {1, 2}, {2, 2}},
        {StepKind::Slide, {2, 2}, {3, 2}},
        {StepKind::Slide, {3, 2}, {4, 2}},
    };
    EXPECT_EQ(gotDown, wantDown);
}

TEST(BoardMove, PackedBoardWithoutEqualNeighboursDoesNotChange) {
    Board b;
    const int rows[4][4] = {{2, 4, 8, 0}, {16, 2, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}};
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            b.set(r, c, rows[r - 1][c - 1]);
    Board before = b;
    EXPECT_TRUE(b.moveTiles(Direction::Left).empty());
    EXPECT_TRUE(b.moveTiles(Direction::Up).empty());
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(rowOf(b, r), rowOf(before, r));
}

// The usual compact-and-merge rule for one line, listed from the edge the tiles move towards.
Row compactAndMerge(const Row& line) {
    std::vector<int> tiles;
    for (int v : line)
        if (v) tiles.push_back(v);
    Row out{};
    size_t o = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (i + 1 < tiles.size() && tiles[i] == tiles[i + 1]) {
            out[o++] = tiles[i] * 2;
            ++i;
        } else {
            out[o++] = tiles[i];
        }
    }
    return out;
}

TEST(BoardMove, EveryLineFollowsCompactAndMergeOnRandomBoards) {
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const Direction dirs[] = {Direction::Left, Direction::Right, Direction::Up, Direction::Down};
    for (int trial = 0; trial < 2000; ++trial) {
        Board start;
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                start.set(r, c, next() % 3 ? 0 : 2 << (next() % 3));
        for (Direction d : dirs) {
            Board b = start;
            StepList steps = b.moveTiles(d);
            for (int line = 1; line <= 4; ++line) {
                // The line read from the edge it moves towards, before and after.
                Row in{}, out{};
                for (int k = 0; k < 4; ++k) {
                    Cell cell = d == Direction::Left    ? Cell{line, 1 + k}
                                : d == Direction::Right ? Cell{line, 4 - k}
                                : d == Direction::Up    ? Cell{1 + k, line}
                                                        : Cell{4 - k, line};
                    in[k] = start.at(cell);
                    out[k] = b.at(cell);
                }
                ASSERT_EQ(out, compactAndMerge(in)) << "trial " << trial << " line " << line;
            }
            expectStepsReplay(start, b, steps);
        }
    }
}

// Scripted draws; records what was asked for.
struct ScriptedRandom {
    explicit ScriptedRandom(std::initializer_list<int> v) : values(v) {}
    std::deque<int> values;
    std::vector<std::pair<int, int>> asked;
    int operator()(int lo, int hi) {
        asked.push_back({lo, hi});
        int v = values.front();
        values.pop_front();
        return v;
    }
};

TEST(BoardPlacement, DrawsColumnRowValueUntilTheCellIsEmpty) {
    Board b;
    b.set(2, 3, 8); // row 2, column 3 is taken
    ScriptedRandom rnd{3, 2, 1, /* retry */ 4, 1, 1};
    Placement p = b.placeRandomTile(std::ref(rnd));
    // The first attempt hit the taken cell; the second draws all three afresh, its value draw of 1
    // gives a 4 (the first attempt's 1 does not count).
    EXPECT_EQ(p.cell, (Cell{1, 4}));
    EXPECT_EQ(p.value, 4);
    EXPECT_EQ(b.at(1, 4), 4);
    std::vector<std::pair<int, int>> ranges = {{1, 4}, {1, 4}, {1, 10}, {1, 4}, {1, 4}, {1, 10}};
    EXPECT_EQ(rnd.asked, ranges);
}

TEST(BoardPlacement, ValueIsFourOnlyWhenTheThirdDrawIsOne) {
    for (int draw = 1; draw <= 10; ++draw) {
        Board b;
        ScriptedRandom rnd{1, 1, draw};
        EXPECT_EQ(b.placeRandomTile(std::ref(rnd)).value, draw == 1 ? 4 : 2) << "draw " << draw;
    }
}

TEST(BoardPlacement, OneEmptyCellIsAlwaysFilled) {
    Board b;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            b.set(r, c, (r + c) % 2 ? 2 : 4);
    b.set(4, 1, 0);
    unsigned seed = 7;
    RandomInt lcg = [&](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + int((seed >> 16) % unsigned(hi - lo + 1));
    };
    Placement p = b.placeRandomTile(lcg);
    EXPECT_EQ(p.cell, (Cell{4, 1}));
    EXPECT_FALSE(b.hasEmptyCell());
}

Board chequerboard() {
    Board b;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            b.set(r, c, (r + c) % 2 ? 2 : 4);
    return b;
}

TEST(BoardEnd, FullBoardWithoutEqualNeighboursEndsTheGame) {
    EXPECT_TRUE(chequerboard().isGameOver());

    Board rowPair = chequerboard();
    rowPair.set(3, 2, rowPair.at(3, 3)); // two equal neighbours in a row
    EXPECT_FALSE(rowPair.isGameOver());

    Board colPair = chequerboard();
    colPair.set(4, 4, colPair.at(3, 4)); // two equal neighbours in a column, at the board's edge
    EXPECT_FALSE(colPair.isGameOver());

    Board gap = chequerboard();
    gap.set(1, 1, 0);
    EXPECT_FALSE(gap.isGameOver());
    EXPECT_FALSE(Board{}.isGameOver());
}

TEST(BoardEnd, TimedCountersEndTheGameOnAnyBoard) {
    EXPECT_FALSE(Board{}.isGameOver(TimedCounters{30, 60}));
    EXPECT_FALSE(Board{}.isGameOver(TimedCounters{1, 1}));
    EXPECT_TRUE(Board{}.isGameOver(TimedCounters{0, 60}));
    EXPECT_TRUE(Board{}.isGameOver(TimedCounters{30, 0}));
    EXPECT_TRUE(Board{}.isGameOver(TimedCounters{-1, 5}));
    EXPECT_TRUE(chequerboard().isGameOver(TimedCounters{30, 60}));
}

} // namespace
} // namespace game
