// Small geometry value types shared by the display tree and the render backend.
#pragma once

#include <algorithm>
#include <span>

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
    bool operator==(const Bounds&) const = default;

    // The smallest box holding every point; no points give the empty box at the origin.
    static Bounds around(std::span<const Vec2> points) {
        if (points.empty()) return {};
        Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
        for (const Vec2& p : points) {
            b.xMin = std::min(b.xMin, p.x);
            b.yMin = std::min(b.yMin, p.y);
            b.xMax = std::max(b.xMax, p.x);
            b.yMax = std::max(b.yMax, p.y);
        }
        return b;
    }
};

// A rectangle of whole pixels inside an image (frame rectangles, texture regions).
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

} // namespace engine
