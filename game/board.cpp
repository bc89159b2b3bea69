#include "game/board.hpp"

namespace game {

namespace {

// The pairs (C, N) of one pass, as cell numbers row * 4 + col (from 0), in the order that decides
// which tiles merge first: the table's outer loop is the slower one.
struct PassOrder {
    std::array<std::array<unsigned char, 2>, 12> pairs;
};

constexpr PassOrder makeOrder(Direction direction) {
    PassOrder order{};
    int k = 0;
    auto add = [&](int cRow, int cCol, int nRow, int nCol) {
        order.pairs[k][0] = (unsigned char)((cRow - 1) * 4 + (cCol - 1));
        order.pairs[k][1] = (unsigned char)((nRow - 1) * 4 + (nCol - 1));
        ++k;
    };
    switch (direction) {
    case Direction::Left:
        for (int col = 1; col <= 3; ++col)
            for (int row = 1; row <= 4; ++row)
                add(row, col, row, col + 1);
        break;
    case Direction::Right:
        for (int col = 4; col >= 2; --col)
            for (int row = 1; row <= 4; ++row)
                add(row, col, row, col - 1);
        break;
    case Direction::Up:
        for (int col = 1; col <= 4; ++col)
            for (int row = 1; row <= 3; ++row)
                add(row, col, row + 1, col);
        break;
    case Direction::Down:
        for (int col = 1; col <= 4; ++col)
            for (int row = 4; row >= 2; --row)
                add(row, col, row - 1, col);
        break;
    }
    return order;
}

// Indexed by Direction, in its declaration order.
constexpr PassOrder kOrders[4] = {makeOrder(Direction::Left), makeOrder(Direction::Right),
                                  makeOrder(Direction::Up), makeOrder(Direction::Down)};

constexpr Cell cellOf(int index) {
    return Cell{index / 4 + 1, index % 4 + 1};
}

} // namespace

bool Board::hasEmptyCell() const {
    for (const auto& row : cells_)
        for (int v : row)
            if (v == 0) return true;
    return false;
}

StepList Board::moveTiles(Direction direction) {
    StepList steps;
    int* cells = &cells_[0][0];
    const PassOrder& order = kOrders[int(direction)];
    // One flag per cell, cleared when the cell receives a merge: a merged tile does not merge again.
    unsigned canMerge = 0xFFFF;
    bool changed = true;
    while (changed) {
        changed = false;
        for (const auto& [c, n] : order.pairs) {
            int cv = cells[c], nv = cells[n];
            if (nv == 0) continue; // neither a merge nor a slide can start from an empty N
            if (cv == nv) {
                unsigned both = (1u << c) | (1u << n);
                if ((canMerge & both) != both) continue;
                canMerge &= ~(1u << c);
                cells[c] = cv * 2;
                cells[n] = 0;
                steps.push({StepKind::Merge, cellOf(n), cellOf(c)});
                changed = true;
            } else if (cv == 0) {
                cells[c] = nv;
                cells[n] = 0;
                steps.push({StepKind::Slide, cellOf(n), cellOf(c)});
                changed = true;
            }
        }
    }
    return steps;
}

Placement Board::placeRandomTile(const RandomInt& random) {
    assert(hasEmptyCell());
    for (;;) {
        int col = random(1, levelWidth);
        int row = random(1, levelHeight);
        int value = random(1, 10) == 1 ? 4 : 2;
        if (at(row, col) == 0) {
            set(row, col, value);
            return Placement{Cell{row, col}, value};
        }
    }
}

bool Board::isGameOver(std::optional<TimedCounters> timed) const {
    if (timed && (timed->numberOfPlays < 1 || timed->gameSeconds < 1)) return true;
    for (int row = 1; row <= levelHeight; ++row) {
        for (int col = 1; col <= levelWidth; ++col) {
            int v = at(row, col);
            if (v == 0) return false;
            if (col < levelWidth && at(row, col + 1) == v) return false;
            if (row < levelHeight && at(row + 1, col) == v) return false;
        }
    }
    return true;
}

} // namespace game
