// Counts that arrive from the backend service (the profile's games played and wins, a leaderboard
// entry's score, rank and wins), read so that no value the service sends can overflow the game's
// arithmetic: whole numbers are clamped to the range of int64_t and a count only ever grows up to
// its maximum. Free functions without state.
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace game {

// A finite number as an int64_t, its fraction dropped, clamped to the type's range; none for NaN.
std::optional<int64_t> clampedWhole(double value);

// A whole number (an integer, or a floating-point number without a fraction), clamped to the range
// of int64_t; none for anything else.
std::optional<int64_t> wholeCount(const nlohmann::json& value);

// One more, staying at the maximum.
int64_t plusOne(int64_t count);

} // namespace game
