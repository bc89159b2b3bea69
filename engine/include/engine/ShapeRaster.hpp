// Anti-aliased rasterisation of the vector shapes into bitmaps, all in pixels. Each pixel's coverage
// comes from the signed distance of its centre to the outline, ramped over one pixel; a stroke is a
// band of its width centred on the outline, drawn over the fill. Pure functions; the stage caches
// their results as textures.
#pragma once

#include <vector>

#include "engine/Bitmap.hpp"
#include "engine/Color.hpp"
#include "engine/Geometry.hpp"

namespace engine {

struct ShapeStyle {
    Color fill = kWhite;
    Color stroke = kTransparent;
    float strokeWidth = 0; // pixels; 0 for no stroke
};

// A rasterised shape; the shape's own box starts `padding` pixels in from the bitmap's top-left
// corner (room for the outer half of the stroke and the anti-aliasing ramp).
struct RasterShape {
    Bitmap bitmap;
    float padding = 0;
};

// Coverage of a pixel whose centre lies at the signed distance d from an outline (negative inside).
float edgeCoverage(float signedDistance);

RasterShape rasterRoundedRect(float width, float height, float radius, const ShapeStyle& style);
RasterShape rasterRect(float width, float height, const ShapeStyle& style);
RasterShape rasterCircle(float radius, const ShapeStyle& style);

// A polyline of the given width (butt ends, joined segments) in one colour. The bitmap's top-left
// corner lies at `origin` in the points' coordinates.
struct RasterLine {
    Bitmap bitmap;
    Vec2 origin;
};
RasterLine rasterPolyline(const std::vector<Vec2>& points, float width, Color color);

} // namespace engine
