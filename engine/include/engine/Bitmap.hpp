// A CPU-side RGBA image (straight alpha, 8 bits per channel, row-major, no padding). Shapes are
// rasterised into one before they become a texture; screenshots and pixel probes read one back.
// A plain value type owned by whoever made it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Color.hpp"

namespace engine {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}

    uint8_t* pixel(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    Color colorAt(int x, int y) const {
        const uint8_t* p = pixel(x, y);
        return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
};

} // namespace engine
