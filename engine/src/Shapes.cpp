/*
 * Draws shapes as textures that are rasterised once and then reused. A stroke-free Rect is the
 * exception and is filled directly. The look of a shape, in pixels, decides whether the remembered
 * texture still fits; if not, a text key is looked up in the cache, and only a miss there makes a
 * new raster. Sizes are multiplied by the scale for the raster and divided by it again when the
 * texture is placed in the object's own units.
 */
#include "engine/Shapes.hpp"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "DisplayContext.hpp"
#include "engine/ShapeRaster.hpp"

namespace engine {

namespace {

// Two decimals, so sizes that agree to a hundredth of a pixel share a texture.
std::string sizeKey(float v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// A shape is rasterised in white when it has no stroke, so that one texture serves every fill colour
// (the fill becomes the tint); with a stroke both colours are baked in.
ShapeLook lookOf(const DisplayObject& o, float scale, float radius) {
    ShapeLook look{o.width() * scale, o.height() * scale, radius * scale, 0, 0, 0};
    // A stroke with no width or no alpha counts as none. strokeWidth then stays 0, which is what
    // the code below tests, and the colours stay 0, so a new fill colour does not change the look.
    if (o.strokeWidth() > 0 && o.strokeColor().a > 0) {
        look.strokeWidth = o.strokeWidth() * scale;
        look.fill = o.fillColor().packed();
        look.stroke = o.strokeColor().packed();
    }
    return look;
}

// Must choose its colours by the same test as lookOf, or a texture would not match the key it is
// stored under.
ShapeStyle styleOf(const DisplayObject& o, const ShapeLook& look) {
    if (look.strokeWidth > 0) return ShapeStyle{o.fillColor(), o.strokeColor(), look.strokeWidth};
    return ShapeStyle{kWhite, kTransparent, 0};
}

std::string keyOf(const char* kind, const ShapeLook& l) {
    char key[128];
    // The kind comes first because a circle and a rectangle can agree in all the numbers. A
    // stroke-free 20 x 10 box of radius 4 at scale 1 reads
    // "rrect:20.00x10.00:r4.00:s0.00:00000000:00000000".
    std::snprintf(key, sizeof key, "%s:%.2fx%.2f:r%.2f:s%.2f:%08x:%08x", kind, l.width, l.height, l.radius,
                  l.strokeWidth, l.fill, l.stroke);
    return key;
}

template <typename Raster>
void drawRaster(DrawContext& dc, TextureMemo<ShapeLook>& memo, const char* kind, const DisplayObject& o,
                const ShapeLook& look, float alpha, const Affine& toPixels, Raster&& raster) {
    // With a stroke the colours are already in the texture, so the tint is white and carries only
    // the alpha.
    const Color tint = look.strokeWidth > 0 ? Color{1, 1, 1, alpha} : withAlpha(o.fillColor(), alpha);
    if (tint.a <= 0) return;
    auto entry = rememberedTexture(
        memo, dc.ctx.cache, look, [&] { return keyOf(kind, look); },
        [&]() -> std::shared_ptr<Texture> { return dc.backend.createTexture(raster(styleOf(o, look)).bitmap); });
    if (!entry->texture) return;
    const Texture& t = *entry->texture;
    const float scale = dc.ctx.scale;
    // The same padding rasterRoundedRect and rasterCircle leave around the shape's box.
    const float padding = (look.strokeWidth > 0 ? std::ceil(look.strokeWidth / 2) : 0) + 1;
    // Shifts the texture so that its padding falls outside the object's box. A 100 x 50 shape at
    // scale 2 without a stroke has a texture of 202 x 102 and padding 1, so it spans -0.5 to 100.5
    // across and the shape itself 0 to 100.
    const Bounds rect{-padding / scale, -padding / scale, (t.width() - padding) / scale,
                      (t.height() - padding) / scale};
    drawTexturedRect(dc, t, PixelRect{0, 0, t.width(), t.height()}, rect, toPixels, tint);
}

} // namespace

Rect::Rect(std::weak_ptr<DisplayContext> context, float width, float height)
    : DisplayObject(std::move(context)) {
    setSize(width, height);
}

void Rect::draw(DrawContext& dc, const Affine& toPixels, float alpha) const {
    const float scale = dc.ctx.scale;
    const ShapeLook look = lookOf(*this, scale, 0);
    if (look.strokeWidth > 0) {
        drawRaster(dc, memo_, "rect", *this, look, alpha, toPixels,
                   [&](const ShapeStyle& style) { return rasterRect(look.width, look.height, style); });
        return;
    }
    fillRect(dc, localBox(), toPixels, withAlpha(fillColor(), alpha));
}

RoundedRect::RoundedRect(std::weak_ptr<DisplayContext> context, float width, float height, float cornerRadius)
    : DisplayObject(std::move(context)), radius_(cornerRadius) {
    setSize(width, height);
}

void RoundedRect::setCornerRadius(float r) {
    // An unchanged radius marks nothing dirty. The value is kept as given; rasterRoundedRect
    // limits it to the box.
    if (r == radius_) return;
    radius_ = r;
    markDirty();
}

void RoundedRect::draw(DrawContext& dc, const Affine& toPixels, float alpha) const {
    const ShapeLook look = lookOf(*this, dc.ctx.scale, radius_);
    drawRaster(dc, memo_, "rrect", *this, look, alpha, toPixels, [&](const ShapeStyle& style) {
        return rasterRoundedRect(look.width, look.height, look.radius, style);
    });
}

Circle::Circle(std::weak_ptr<DisplayContext> context, float radius) : DisplayObject(std::move(context)) {
    setRadius(radius);
}

void Circle::setRadius(float r) {
    r = std::max(r, 0.0f);
    // Width and height are set together, since draw takes the radius from the width alone.
    DisplayObject::setWidth(2 * r);
    DisplayObject::setHeight(2 * r);
}

bool Circle::hitsLocal(Vec2 p) const {
    const float r = radius();
    // The centre lies at (r, r) because local coordinates start at the corner of the box. With
    // radius 10 the point (1, 1) is about 12.7 away and misses, although the box contains it.
    return std::hypot(p.x - r, p.y - r) <= r;
}

void Circle::draw(DrawContext& dc, const Affine& toPixels, float alpha) const {
    const ShapeLook look = lookOf(*this, dc.ctx.scale, 0);
    drawRaster(dc, memo_, "circle", *this, look, alpha, toPixels,
               [&](const ShapeStyle& style) { return rasterCircle(look.width / 2, style); });
}

Line::Line(std::weak_ptr<DisplayContext> context, Vec2 from, Vec2 to)
    : DisplayObject(std::move(context)), origin_(from) {
    // Points are kept relative to the first one, which becomes the position. A line from (10, 20)
    // to (15, 20) stores (0, 0) and (5, 0). There is thus at least one point, which draw relies
    // on.
    points_ = {Vec2{0, 0}, Vec2{to.x - from.x, to.y - from.y}};
    setPosition(from.x, from.y);
    setStrokeWidth(1);
    updateSize();
}

void Line::append(float x, float y) {
    // Takes coordinates in the same system as the constructor's points and makes them relative to
    // the same origin.
    points_.push_back(Vec2{x - origin_.x, y - origin_.y});
    updateSize();
    markDirty();
}

Bounds Line::localBox() const {
    return Bounds::around(points_);
}

// The size follows from the points, so this has to run after they change. The stroke's width is
// not part of it.
void Line::updateSize() {
    const Bounds b = localBox();
    setStoredSize(b.width(), b.height());
}

void Line::draw(DrawContext& dc, const Affine& toPixels, float alpha) const {
    const Color tint = withAlpha(strokeColor(), alpha);
    if (tint.a <= 0 || strokeWidth() <= 0) return;
    const float scale = dc.ctx.scale;
    const float width = strokeWidth() * scale;
    // Built only on a cache miss, and then once for both the key and the raster.
    std::optional<std::vector<Vec2>> px;
    auto pixels = [&]() -> const std::vector<Vec2>& {
        if (!px) {
            px.emplace();
            px->reserve(points_.size());
            for (const auto& p : points_)
                px->push_back(Vec2{p.x * scale, p.y * scale});
        }
        return *px;
    };
    auto key = [&] {
        std::string k = "line:" + sizeKey(width);
        for (const auto& p : pixels())
            k += ":" + sizeKey(p.x) + "," + sizeKey(p.y);
        return k;
    };
    // The memo compares only the number of points: append only adds to them, so an equal number
    // means the same list. The cache key must spell out each coordinate, since different lines can
    // meet there.
    auto entry = rememberedTexture(memo_, dc.ctx.cache, Look{scale, strokeWidth(), uint32_t(points_.size())}, key,
                                   [&]() -> std::shared_ptr<Texture> {
                                       // Rasterised in white, so lines that differ only in colour
                                       // or alpha can share the texture; the tint colours it.
                                       return dc.backend.createTexture(rasterPolyline(pixels(), width, kWhite).bitmap);
                                   });
    if (!entry->texture) return;
    // rasterPolyline places its bitmap from the points alone, so a cached texture's origin is recomputed.
    float minX = points_[0].x * scale, minY = points_[0].y * scale;
    for (const auto& p : points_) {
        minX = std::min(minX, p.x * scale);
        minY = std::min(minY, p.y * scale);
    }
    // Must stay the same formula as in rasterPolyline, or the line would be drawn shifted. At
    // width 2 with the smallest x at 0, both give -2.
    const Vec2 origin{std::floor(minX - width / 2 - 1), std::floor(minY - width / 2 - 1)};
    const Texture& t = *entry->texture;
    const Bounds rect{origin.x / scale, origin.y / scale, (origin.x + t.width()) / scale,
                      (origin.y + t.height()) / scale};
    drawTexturedRect(dc, t, PixelRect{0, 0, t.width(), t.height()}, rect, toPixels, tint);
}

} // namespace engine
