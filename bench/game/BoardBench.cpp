// Throughput of the board's move rule on boards the processor cannot learn: drawn from std::mt19937
// and visited in a shuffled order, each with a random direction. A short fixed cycle of boards and
// directions would let the branch predictor memorise the moves and report a figure no game sees.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "game/board.hpp"

namespace {

// Boards as a game meets them: about half full of small powers of two.
std::vector<game::Board> sampleBoards(std::size_t count, std::mt19937& random) {
    std::bernoulli_distribution filled(0.5);
    std::uniform_int_distribution<int> power(1, 5);
    std::vector<game::Board> boards(count);
    for (auto& b : boards)
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                b.set(r, c, filled(random) ? 1 << power(random) : 0);
    return boards;
}

struct Visit {
    uint32_t board;
    game::Direction direction;
};

// Every board four times, once per direction, in one shuffled order: far longer than any pattern
// the predictor keeps, and drawn before the timing so the generator costs the loop nothing.
std::vector<Visit> shuffledVisits(std::size_t boards, std::mt19937& random) {
    const game::Direction dirs[] = {game::Direction::Left, game::Direction::Up, game::Direction::Right,
                                    game::Direction::Down};
    std::vector<Visit> visits;
    visits.reserve(boards * 4);
    for (uint32_t b = 0; b < boards; ++b)
        for (auto d : dirs)
            visits.push_back({b, d});
    std::shuffle(visits.begin(), visits.end(), random);
    return visits;
}

void BM_moveTiles(benchmark::State& state) {
    constexpr std::size_t kBoards = 4096; // 256 KiB of boards: the cache holds them, 16 K visits
    std::mt19937 random(2024);
    const auto boards = sampleBoards(kBoards, random);
    const auto visits = shuffledVisits(kBoards, random);
    std::size_t i = 0;
    for (auto _ : state) {
        const Visit& v = visits[i];
        game::Board b = boards[v.board];
        game::StepList steps = b.moveTiles(v.direction);
        benchmark::DoNotOptimize(steps);
        benchmark::DoNotOptimize(b);
        if (++i == visits.size()) i = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel("items/s = moves per second, mt19937 boards in shuffled order");
}
BENCHMARK(BM_moveTiles);

} // namespace
