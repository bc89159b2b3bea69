// Throughput of the board's move rule (goal: at least 10 million moves per second).
#include <benchmark/benchmark.h>

#include <vector>

#include "game/board.hpp"

namespace {

// Boards as a game meets them: about half full of small powers of two.
std::vector<game::Board> sampleBoards(size_t count) {
    std::vector<game::Board> boards(count);
    unsigned seed = 2024;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (auto& b : boards)
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                b.set(r, c, next() % 2 ? 0 : 2 << (next() % 5));
    return boards;
}

void BM_moveTiles(benchmark::State& state) {
    const auto boards = sampleBoards(1024);
    const game::Direction dirs[] = {game::Direction::Left, game::Direction::Up, game::Direction::Right,
                                    game::Direction::Down};
    size_t i = 0;
    for (auto _ : state) {
        game::Board b = boards[i & 1023];
        game::StepList steps = b.moveTiles(dirs[i & 3]);
        benchmark::DoNotOptimize(steps);
        benchmark::DoNotOptimize(b);
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel("items/s = moves per second");
}
BENCHMARK(BM_moveTiles);

} // namespace
