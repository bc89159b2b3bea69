// The run's random generator: one for the whole run, reached through the context, seeded by the
// hub's start-up with the current time in whole seconds (so a run with a fixed start of the clock
// repeats itself). Used by the board's placement and the generated display names.
#pragma once

#include <cstdint>
#include <random>

namespace game {

class Random {
public:
    void seed(uint64_t value) { engine_.seed(value); }
    // A whole number from lo to hi, both included, each with the same chance.
    int64_t range(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(engine_); }
    // A real number in [0, 1).
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }
    std::mt19937_64& generator() { return engine_; }

private:
    std::mt19937_64 engine_;
};

} // namespace game
