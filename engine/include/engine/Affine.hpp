// A 2D affine transform (x' = a*x + c*y + tx, y' = b*x + d*y + ty), as the display tree composes
// positions, rotations, scales and anchors from the stage down to each object. A plain value type.
#pragma once

#include <optional>

#include "engine/Geometry.hpp"

namespace engine {

struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translate(float x, float y) { return Affine{1, 0, 0, 1, x, y}; }
    static Affine scale(float sx, float sy) { return Affine{sx, 0, 0, sy, 0, 0}; }
    // Clockwise on screen (y grows downwards), in degrees.
    static Affine rotate(float degrees);

    Vec2 apply(Vec2 p) const { return Vec2{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (this * o).apply(p) == this->apply(o.apply(p))
    Affine operator*(const Affine& o) const {
        return Affine{a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                      b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // Absent when the transform squashes everything onto a line (a scale of 0).
    std::optional<Affine> inverse() const;
    // Axis-aligned bounds of a transformed rectangle.
    Bounds applyToRect(const Bounds& r) const;
};

} // namespace engine
