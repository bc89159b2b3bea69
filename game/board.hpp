// The board of the game scene and its rules: the 4 by 4 grid of tile values, the move that slides
// and merges them (reporting one step per cell a tile travels), the placement of a new tile from a
// random source, and the end test. Pure logic: nothing here draws or animates. Owned by the game
// scene's game loop and lives as long as it does.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <functional>
#include <optional>

namespace game {

enum class Direction { Left, Right, Up, Down };

// Rows and columns count from 1; row 1 is the top row on screen, column 1 the leftmost.
struct Cell {
    int row = 1;
    int col = 1;
    bool operator==(const Cell&) const = default;
};

enum class StepKind { Slide, Merge };

// One change a move makes: a tile leaves `from` (N) and arrives one cell further on, at `to` (C).
struct Step {
    StepKind kind = StepKind::Slide;
    Cell from;
    Cell to;
    bool operator==(const Step&) const = default;
};

// The steps of one move, in the order they happened. A move reports at most 6 steps per line (the
// tiles behind the edge travel 1 + 2 + 3 cells), so a fixed buffer is enough and a move allocates
// nothing.
class StepList {
public:
    static constexpr size_t kCapacity = 24;

    void push(const Step& step) {
        assert(size_ < kCapacity);
        steps_[size_++] = step;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Step& operator[](size_t i) const { return steps_[i]; }
    const Step* begin() const { return steps_.data(); }
    const Step* end() const { return steps_.data() + size_; }

private:
    std::array<Step, kCapacity> steps_; // only the first size_ are written
    size_t size_ = 0;
};

// A uniformly random whole number from lo to hi, both included.
using RandomInt = std::function<int(int lo, int hi)>;

struct Placement {
    Cell cell;
    int value = 2;
};

// The timed mode's counters, which the end test reads while that mode is on.
struct TimedCounters {
    int numberOfPlays = 30;
    int gameSeconds = 60;
};

class Board {
public:
    static constexpr int levelWidth = 4;
    static constexpr int levelHeight = 4;

    // 0 is an empty cell, otherwise the tile's value.
    int at(int row, int col) const { return cells_[row - 1][col - 1]; }
    int at(Cell c) const { return at(c.row, c.col); }
    void set(int row, int col, int value) { cells_[row - 1][col - 1] = value; }
    void clear() { cells_ = {}; }
    bool hasEmptyCell() const;

    // Applies the move at once and reports its steps; no step when the move changes nothing.
    StepList moveTiles(Direction direction);

    // Puts a 2 (or, one time in ten, a 4) on a random empty cell. Each attempt draws a column, a row
    // and a value from 1 to 10 (1 gives a 4), in that order, until the cell is empty. Only call it
    // while a cell is free.
    Placement placeRandomTile(const RandomInt& random);

    // True when the board is full with no equal orthogonal neighbours, or, given the timed mode's
    // counters, when either of them is below 1.
    bool isGameOver(std::optional<TimedCounters> timed = std::nullopt) const;

private:
    std::array<std::array<int, levelWidth>, levelHeight> cells_{};
};

} // namespace game
