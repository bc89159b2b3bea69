/*
 * Turns rectangles, circles and polylines into bitmaps with smooth edges. Each pixel centre gets a
 * signed distance to the outline, in pixels and negative inside; edgeCoverage turns that into a
 * coverage, and composite mixes the colours by it. Boxes and circles share the raster template and
 * differ only in their distance function, while rasterPolyline measures against a list of segments
 * and also returns where its bitmap lies.
 */
#include "engine/ShapeRaster.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int kMaxSide = 4096; // a texture no backend refuses

int side(float pixels) {
    // Rounds up, so 10.2 needs 11 pixels. Beyond kMaxSide the bitmap is cut off, not scaled down.
    return std::clamp(int(std::ceil(pixels)), 1, kMaxSide);
}

// Straight-alpha "stroke over fill" of two coverages.
void composite(uint8_t* out, Color fill, float fillCoverage, Color stroke, float strokeCoverage) {
    const float fa = fill.a * fillCoverage, sa = stroke.a * strokeCoverage;
    // A stroke covering half of a pixel over a full opaque fill gives 0.5 + 1 * 0.5 = 1, with the
    // colours mixed evenly.
    const float a = sa + fa * (1 - sa);
    if (a <= 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    auto channel = [&](float s, float f) {
        // Dividing by the total alpha undoes the weighting: a stroke of coverage 0.5 over nothing
        // keeps its full colour and gets alpha 128. The early return above keeps the divisor from
        // being zero.
        const float premul = s * sa + f * fa * (1 - sa);
        return uint8_t(std::lround(std::clamp(premul / a, 0.0f, 1.0f) * 255));
    };
    out[0] = channel(stroke.r, fill.r);
    out[1] = channel(stroke.g, fill.g);
    out[2] = channel(stroke.b, fill.b);
    out[3] = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
}

// Rasterises a shape given by its signed distance function around a box of width x height pixels.
template <typename Sdf> RasterShape raster(float width, float height, const ShapeStyle& style, Sdf&& sdf) {
    RasterShape r;
    const float halfStroke = style.strokeWidth > 0 ? style.strokeWidth / 2 : 0;
    // Room for the outer half of the stroke and one pixel for the soft edge. A stroke of 3 gives
    // ceil(1.5) + 1 = 3, so a box 10 wide gets a bitmap of 16 with its centre at 8. Whoever places
    // the bitmap must allow for the same padding.
    r.padding = std::ceil(halfStroke) + 1;
    r.bitmap = Bitmap(side(width + 2 * r.padding), side(height + 2 * r.padding));
    const float cx = r.padding + width / 2, cy = r.padding + height / 2;
    // Most pixels are wholly inside or outside: they skip the compositing.
    uint8_t solid[4];
    composite(solid, style.fill, 1, style.stroke, 0);
    for (int j = 0; j < r.bitmap.height; ++j) {
        for (int i = 0; i < r.bitmap.width; ++i) {
            const float d = sdf(i + 0.5f - cx, j + 0.5f - cy);
            const float cf = edgeCoverage(d);
            // The stroke is centred on the outline, half inside and half outside, so its own
            // distance is |d| less half its width.
            const float cs = halfStroke > 0 ? edgeCoverage(std::fabs(d) - halfStroke) : 0;
            uint8_t* out = r.bitmap.pixel(i, j);
            if (cs == 0 && (cf == 0 || cf == 1)) {
                if (cf == 1) std::copy(solid, solid + 4, out);
                continue;
            }
            composite(out, style.fill, cf, style.stroke, cs);
        }
    }
    return r;
}

// Needs a radius no larger than hw or hh. With hw 10, hh 5 and radius 2, the point (13, 0) has qx
// 5 and qy -3, giving 5 - 2 = 3 outside; the centre gives -3 - 2 = -5, the way to the nearest
// side.
float roundedBoxDistance(float px, float py, float hw, float hh, float radius) {
    const float qx = std::fabs(px) - (hw - radius), qy = std::fabs(py) - (hh - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    const float inside = std::min(std::max(qx, qy), 0.0f);
    return std::sqrt(ox * ox + oy * oy) + inside - radius;
}

} // namespace

float edgeCoverage(float signedDistance) {
    // A ramp one pixel wide across the outline: -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
    return std::clamp(0.5f - signedDistance, 0.0f, 1.0f);
}

RasterShape rasterRoundedRect(float width, float height, float radius, const ShapeStyle& style) {
    width = std::max(width, 0.0f);
    height = std::max(height, 0.0f);
    const float hw = width / 2, hh = height / 2;
    // Cut to half the shorter side: a 20 x 10 box asked for radius 50 gets 5. The sizes were made
    // non-negative first because clamp needs its upper bound at or above 0.
    const float r = std::clamp(radius, 0.0f, std::min(hw, hh));
    return raster(width, height, style,
                  [&](float x, float y) { return roundedBoxDistance(x, y, hw, hh, r); });
}

RasterShape rasterRect(float width, float height, const ShapeStyle& style) {
    return rasterRoundedRect(width, height, 0, style);
}

RasterShape rasterCircle(float radius, const ShapeStyle& style) {
    radius = std::max(radius, 0.0f);
    return raster(2 * radius, 2 * radius, style,
                  [&](float x, float y) { return std::sqrt(x * x + y * y) - radius; });
}

RasterLine rasterPolyline(const std::vector<Vec2>& points, float width, Color color) {
    RasterLine out;
    if (points.empty()) return out;
    const float hw = std::max(width, 0.0f) / 2;
    float minX = points[0].x, minY = points[0].y, maxX = minX, maxY = minY;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // The origin is a whole pixel left of and above the stroke. For (0,0) to (10,0) at width 2 it
    // is (-2, -2), and the bitmap is 15 x 5.
    out.origin = Vec2{std::floor(minX - hw - 1), std::floor(minY - hw - 1)};
    out.bitmap = Bitmap(side(maxX + hw + 1 - out.origin.x + 1), side(maxY + hw + 1 - out.origin.y + 1));
    struct Segment {
        Vec2 mid, dir;
        float halfLength;
    };
    std::vector<Segment> segments;
    for (size_t i = 1; i < points.size(); ++i) {
        const float dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y;
        const float len = std::hypot(dx, dy);
        // Repeated points have no direction, and dividing by their length would fail. If no
        // segment is left, the bitmap comes out transparent.
        if (len < 1e-6f) continue;
        segments.push_back({Vec2{(points[i].x + points[i - 1].x) / 2, (points[i].y + points[i - 1].y) / 2},
                            Vec2{dx / len, dy / len}, len / 2});
    }
    for (int j = 0; j < out.bitmap.height; ++j) {
        for (int i = 0; i < out.bitmap.width; ++i) {
            const float px = out.origin.x + i + 0.5f, py = out.origin.y + j + 0.5f;
            float d = 1e9f;
            for (const auto& s : segments) {
                const float rx = px - s.mid.x, ry = py - s.mid.y;
                // Distance to a box lying along the segment, with flat ends at its points. For
                // (0,0) to (10,0) at width 2, the pixel centre (9.5, 0.5) gives -0.5 and is full,
                // while (10.5, 0.5) gives 0.5 and is empty.
                const float along = std::fabs(rx * s.dir.x + ry * s.dir.y) - s.halfLength;
                const float across = std::fabs(rx * s.dir.y - ry * s.dir.x) - hw;
                const float oa = std::max(along, 0.0f), oc = std::max(across, 0.0f);
                const float outside = std::sqrt(oa * oa + oc * oc);
                // Taking the nearest segment before colouring means that overlaps at the joints do
                // not add up in a translucent colour.
                d = std::min(d, outside + std::min(std::max(along, across), 0.0f));
            }
            composite(out.bitmap.pixel(i, j), kTransparent, 0, color, segments.empty() ? 0 : edgeCoverage(d));
        }
    }
    return out;
}

} // namespace engine
