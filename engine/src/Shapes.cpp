#include "engine/Shapes.hpp"

#include <cmath>
#include <cstdio>

#include "DisplayContext.hpp"
#include "engine/ShapeRaster.hpp"

namespace engine {

namespace {

std::string colorKey(Color c) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08x", c.packed());
    return buf;
}

std::string sizeKey(float v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// A shape is rasterised in white when it has no stroke, so that one texture serves every fill colour
// (the fill becomes the tint); with a stroke both colours are baked in.
struct ShapeDraw {
    std::string key;
    ShapeStyle style;
    Color tint;
};

ShapeDraw styleFor(const std::string& kind, const DisplayObject& o, float scale, float alpha) {
    ShapeDraw s;
    const bool stroked = o.strokeWidth() > 0 && o.strokeColor().a > 0;
    s.key = kind + ":" + sizeKey(o.width() * scale) + "x" + sizeKey(o.height() * scale);
    if (stroked) {
        s.style = ShapeStyle{o.fillColor(), o.strokeColor(), o.strokeWidth() * scale};
        s.key += ":" + colorKey(o.fillColor()) + ":" + colorKey(o.strokeColor()) + ":" +
                 sizeKey(o.strokeWidth() * scale);
        s.tint = Color{1, 1, 1, alpha};
    } else {
        s.style = ShapeStyle{kWhite, kTransparent, 0};
        s.tint = withAlpha(o.fillColor(), alpha);
    }
    return s;
}

void drawRaster(DrawContext& dc, const ShapeDraw& s, const std::function<RasterShape()>& make,
                const Affine& toPixels) {
    if (s.tint.a <= 0) return;
    auto entry = dc.ctx.cache.generated(s.key, [&]() -> std::shared_ptr<Texture> {
        RasterShape r = make();
        return dc.backend.createTexture(r.bitmap);
    });
    if (!entry->texture) return;
    const Texture& t = *entry->texture;
    const float scale = dc.ctx.scale;
    // The same padding rasterRoundedRect and rasterCircle leave around the shape's box.
    const float padding = (s.style.strokeWidth > 0 ? std::ceil(s.style.strokeWidth / 2) : 0) + 1;
    const Bounds rect{-padding / scale, -padding / scale, (t.width() - padding) / scale,
                      (t.height() - padding) / scale};
    drawTexturedRect(dc, t, PixelRect{0, 0, t.width(), t.height()}, rect, toPixels, s.tint);
}

} // namespace

Rect::Rect(std::weak_ptr<DisplayContext> context, float width, float height)
    : DisplayObject(std::move(context)) {
    setSize(width, height);
}

void Rect::draw(DrawContext& dc, const Affine& toPixels, float alpha) const {
    const float scale = dc.ctx.scale;
    if (strokeWidth() > 0 && strokeColor().a > 0) {
        const ShapeDraw s = styleFor("rect", *this, scale, alpha);
        drawRaster(
            dc, s, [&] { return rasterRect(width() * scale, height() * scale, s.style); }, toPixels);
        return;
    }
    // A plain box needs no rasterising: a white texel stretched and tinted is exact.
    auto entry = dc.ctx.cache.generated("solid", [&] {
        Bitmap b(4, 4);
        for (auto& v : b.rgba)
            v = 255;
        return dc.backend.createTexture(b);
    });
    if (!entry->texture) return;
    drawTexturedRect(dc, *entry->texture, PixelRect{1, 1, 2, 2}, localBox(), toPixels,
                     withAlpha(fillColor(), alpha));
}

RoundedRect::RoundedRect(std::weak_ptr<DisplayContext> context, float width, float height, float cornerRadius)
    : DisplayObject(std::move(context)), radius_(cornerRadius) {
    setSize(width, height);
}

void RoundedRect::setCornerRadius(float r) {
    if (r == radius_) return;
    radius_ = r;
    markDirty();
}

void RoundedRect::draw(DrawContext& dc, const Affine& toPixels, float alpha) const {
    const float scale = dc.ctx.scale;
    ShapeDraw s = styleFor("rrect", *this, scale, alpha);
    s.key += ":r" + sizeKey(radius_ * scale);
    drawRaster(
        dc, s, [&] { return rasterRoundedRect(width() * scale, height() * scale, radius_ * scale, s.style); },
        toPixels);
}

Circle::Circle(std::weak_ptr<DisplayContext> context, float radius) : DisplayObject(std::move(context)) {
    setRadius(radius);
}

void Circle::setRadius(float r) {
    r = std::max(r, 0.0f);
    DisplayObject::setWidth(2 * r);
    DisplayObject::setHeight(2 * r);
}

bool Circle::hitsLocal(Vec2 p) const {
    const float r = radius();
    return std::hypot(p.x - r, p.y - r) <= r;
}

void Circle::draw(DrawContext& dc, const Affine& toPixels, float alpha) const {
    const float scale = dc.ctx.scale;
    const ShapeDraw s = styleFor("circle", *this, scale, alpha);
    drawRaster(
        dc, s, [&] { return rasterCircle(radius() * scale, s.style); }, toPixels);
}

Line::Line(std::weak_ptr<DisplayContext> context, Vec2 from, Vec2 to)
    : DisplayObject(std::move(context)), origin_(from) {
    points_ = {Vec2{0, 0}, Vec2{to.x - from.x, to.y - from.y}};
    setPosition(from.x, from.y);
    setStrokeWidth(1);
    updateSize();
}

void Line::append(float x, float y) {
    points_.push_back(Vec2{x - origin_.x, y - origin_.y});
    updateSize();
    markDirty();
}

Bounds Line::localBox() const {
    return Bounds::around(points_);
}

void Line::updateSize() {
    const Bounds b = localBox();
    setStoredSize(b.width(), b.height());
}

void Line::draw(DrawContext& dc, const Affine& toPixels, float alpha) const {
    const Color tint = withAlpha(strokeColor(), alpha);
    if (tint.a <= 0 || strokeWidth() <= 0) return;
    const float scale = dc.ctx.scale;
    std::string key = "line:" + sizeKey(strokeWidth() * scale);
    std::vector<Vec2> px;
    px.reserve(points_.size());
    for (const auto& p : points_) {
        px.push_back(Vec2{p.x * scale, p.y * scale});
        key += ":" + sizeKey(px.back().x) + "," + sizeKey(px.back().y);
    }
    // rasterPolyline places its bitmap from the points alone, so a cached texture's origin is recomputed.
    float minX = px[0].x, minY = px[0].y;
    for (const auto& p : px) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    const float hw = strokeWidth() * scale / 2;
    const Vec2 origin{std::floor(minX - hw - 1), std::floor(minY - hw - 1)};
    auto entry = dc.ctx.cache.generated(key, [&]() -> std::shared_ptr<Texture> {
        RasterLine r = rasterPolyline(px, strokeWidth() * scale, kWhite);
        return dc.backend.createTexture(r.bitmap);
    });
    if (!entry->texture) return;
    const Texture& t = *entry->texture;
    const Bounds rect{origin.x / scale, origin.y / scale, (origin.x + t.width()) / scale,
                      (origin.y + t.height()) / scale};
    drawTexturedRect(dc, t, PixelRect{0, 0, t.width(), t.height()}, rect, toPixels, tint);
}

} // namespace engine
