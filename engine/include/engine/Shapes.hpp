// The vector shapes of the display tree: rectangles, rounded rectangles (with a stroke), circles and
// lines. They are drawn anti-aliased: each is rasterised at its size in pixels into a texture that
// the stage caches by shape, size, colours and pixel scale; a rectangle without a stroke is a plain
// fill. Made by the factories of Display.hpp.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/DisplayObject.hpp"
#include "engine/TextureMemo.hpp"

namespace engine {

// What a shape's texture depends on, in pixels; the colours only when a stroke bakes them in.
struct ShapeLook {
    float width = 0, height = 0, radius = 0, strokeWidth = 0;
    uint32_t fill = 0, stroke = 0;
    bool operator==(const ShapeLook&) const = default;
};

// Filled box with an optional stroke centred on its edge.
class Rect : public DisplayObject {
public:
    Rect(std::weak_ptr<DisplayContext> context, float width, float height);
    void draw(DrawContext& dc, const Affine& toPixels, float alpha) const override;

private:
    mutable TextureMemo<ShapeLook> memo_;
};

class RoundedRect : public DisplayObject {
public:
    RoundedRect(std::weak_ptr<DisplayContext> context, float width, float height, float cornerRadius);
    float cornerRadius() const { return radius_; }
    void setCornerRadius(float r);
    void draw(DrawContext& dc, const Affine& toPixels, float alpha) const override;

private:
    float radius_;
    mutable TextureMemo<ShapeLook> memo_;
};

// Width and height are the diameter; setting either sets the radius to half of it.
class Circle : public DisplayObject {
public:
    Circle(std::weak_ptr<DisplayContext> context, float radius);
    float radius() const { return width() / 2; }
    void setRadius(float r);
    void setWidth(float w) override { setRadius(w / 2); }
    void setHeight(float h) override { setRadius(h / 2); }
    bool hitsLocal(Vec2 p) const override;
    void draw(DrawContext& dc, const Affine& toPixels, float alpha) const override;

private:
    mutable TextureMemo<ShapeLook> memo_;
};

// A polyline through points given relative to its first point, which sits at (x, y). Its colour is
// the stroke colour (white by default) and its width the stroke width (1 by default).
class Line : public DisplayObject {
public:
    Line(std::weak_ptr<DisplayContext> context, Vec2 from, Vec2 to);
    // Adds a point, in the same units as the two first ones (the parent's).
    void append(float x, float y);
    const std::vector<Vec2>& points() const { return points_; } // relative to the first point
    void setWidth(float) override {}
    void setHeight(float) override {}
    Bounds localBox() const override;
    void draw(DrawContext& dc, const Affine& toPixels, float alpha) const override;

protected:
    bool usesAnchor() const override { return false; }

private:
    struct Look {
        float scale, strokeWidth;
        uint32_t points; // the points only ever grow
        bool operator==(const Look&) const = default;
    };
    void updateSize();
    Vec2 origin_;
    std::vector<Vec2> points_;
    mutable TextureMemo<Look> memo_;
};

} // namespace engine
