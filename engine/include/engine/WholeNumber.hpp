// The one strict reading of a whole number typed by a person (a flag's value), shared by the game's
// command line and the backend service's: decimal digits with an optional leading '-', nothing
// before or after them (no space, no '+'), within the bounds. Header-only, so the service can use it
// without linking the engine.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace engine {

inline std::optional<int64_t> wholeNumber(std::string_view text, int64_t min, int64_t max) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) return std::nullopt;
    return value;
}

} // namespace engine
