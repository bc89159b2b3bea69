// Small geometry value types shared by the display tree and the render backend.
#pragma once

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    bool operator==(const Vec2&) const = default;
};

// An axis-aligned box by its edges, as the game reads an object's bounds on screen.
struct Bounds {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float width() const { return xMax - xMin; }
    float height() const { return yMax - yMin; }
    bool contains(float x, float y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

// A rectangle of whole pixels inside an image (frame rectangles, texture regions).
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

} // namespace engine
