/*
 * Brings numbers of any JSON or floating-point form into int64_t, clamping at the ends of the
 * range instead of overflowing.
 */
#include "game/helpers/counts.hpp"

#include <cmath>
#include <limits>

namespace game {

namespace {
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
} // namespace

std::optional<int64_t> clampedWhole(double value) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return std::nullopt;
    // 2^63 is exact as a double; every double below it and above -2^63 converts without overflow.
    if (value >= 9223372036854775808.0) return kMax;
    if (value <= -9223372036854775808.0) return kMin;
    return int64_t(value);
}

std::optional<int64_t> wholeCount(const nlohmann::json& value) {
    // Tested first because is_number_integer also accepts unsigned values, and 2^63 read as
    // int64_t would turn negative.
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        return u > uint64_t(kMax) ? kMax : int64_t(u);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
        return clampedWhole(d);
    }
    return std::nullopt;
}

int64_t plusOne(int64_t count) {
    return count == kMax ? count : count + 1;
}

} // namespace game
