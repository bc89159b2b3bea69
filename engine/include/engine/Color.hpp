// Colours as the game writes them: red, green, blue and alpha from 0 to 1. A plain value type.
#pragma once

#include <cstdint>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color rgb255(int r, int g, int b, int a = 255) {
        return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    bool operator==(const Color&) const = default;
    // Packed as 0xRRGGBBAA, for cache keys.
    uint32_t packed() const;
};

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kTransparent{0, 0, 0, 0};

} // namespace engine
