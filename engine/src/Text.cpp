/*
 * Shows a string as a texture made by the backend and reports its size in content units. Measuring
 * and drawing both go through request, so they work from the same font, size and wrapping. Setters
 * that alter the text's look call changed, which makes the next size query measure again and the
 * next draw look for a new texture.
 */
#include "engine/Text.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "DisplayContext.hpp"

namespace engine {

Text::Text(std::weak_ptr<DisplayContext> context, const TextOptions& o)
    : DisplayObject(std::move(context)), text_(o.text), bold_(o.bold), fontSize_(o.fontSize), align_(o.align),
      areaWidth_(std::max(0.0f, o.width)), areaHeight_(std::max(0.0f, o.height)) {
    // this-> reaches the member function; the parameter of the same name has already been moved
    // from.
    if (auto c = this->context())
        fontFile_ = c->resolvePath(o.fontFile);
    else
        fontFile_ = o.fontFile;
    setPosition(o.x, o.y);
}

void Text::changed() {
    measured_ = false;
    ++version_;
    markDirty();
}

void Text::setText(const std::string& utf8) {
    if (utf8 == text_) return;
    text_ = utf8;
    changed();
}

void Text::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    changed();
}

void Text::setAlign(TextAlign align) {
    if (align == align_) return;
    align_ = align;
    changed();
}

TextRequest Text::request(float pixelScale) const {
    TextRequest r;
    r.utf8 = text_;
    r.fontFile = fontFile_;
    r.bold = bold_;
    r.pixelSize = fontSize_ * pixelScale;
    // 0 means no wrapping, so an area keeps at least one pixel: width 0.2 at scale 2 rounds to 0
    // and becomes 1.
    r.wrapWidth = isTextArea() ? std::max(1, int(std::lround(areaWidth_ * pixelScale))) : 0;
    r.align = align_;
    return r;
}

void Text::measure() const {
    if (measured_) return;
    auto c = context();
    if (!c || !c->backend) return; // keeps the last size once the stage is gone
    const PixelSize px = c->backend->measureText(request(c->scale));
    // Measured in pixels, kept in content units: 90 pixels at scale 3 are 30.
    measuredW_ = px.width / c->scale;
    measuredH_ = px.height / c->scale;
    measured_ = true;
}

float Text::width() const {
    if (isTextArea()) return areaWidth_;
    measure();
    return measuredW_;
}

float Text::height() const {
    // An area without a height of its own is as tall as its wrapped text.
    if (isTextArea() && areaHeight_ > 0) return areaHeight_;
    measure();
    return measuredH_;
}

void Text::setWidth(float w) {
    // Zero and negative widths are ignored, so an area cannot lose its wrap width here.
    if (!isTextArea() || w <= 0 || w == areaWidth_) return;
    areaWidth_ = w;
    changed();
}

void Text::setHeight(float h) {
    if (!isTextArea() || h == areaHeight_) return;
    areaHeight_ = std::max(0.0f, h);
    // The height is not part of the request, so the texture and the measured size stay valid; a
    // height of 0 goes back to following the text.
    markDirty();
}

void Text::draw(DrawContext& dc, const Affine& toPixels, float alpha) const {
    const Color tint = withAlpha(fillColor(), alpha);
    if (text_.empty() || tint.a <= 0) return;
    const float scale = dc.ctx.scale;
    // The key carries each field of the request, so equal texts can share one texture. Sizes that
    // print the same to two decimals count as equal.
    auto key = [&] {
        const TextRequest req = request(scale);
        char head[96];
        std::snprintf(head, sizeof head, "text:%.2f:%d:%d:%d:", req.pixelSize, req.wrapWidth, int(req.align),
                      req.bold ? 1 : 0);
        return head + req.fontFile + "\n" + req.utf8;
    };
    auto entry = rememberedTexture(memo_, dc.ctx.cache, Look{scale, version_}, key,
                                   [&] { return dc.backend.renderText(request(scale)); });
    if (!entry->texture) return;
    const Texture& t = *entry->texture;
    const float tw = t.width() / scale, th = t.height() / scale;
    // For an area 200 wide and a texture 120 wide, centring gives 40 and right alignment 80.
    float left = 0;
    if (isTextArea()) {
        // The backend aligns the lines inside the texture; a texture narrower than the area still has
        // to sit where the alignment puts it.
        if (align_ == TextAlign::Center)
            left = (areaWidth_ - tw) / 2;
        else if (align_ == TextAlign::Right)
            left = areaWidth_ - tw;
    }
    drawTexturedRect(dc, t, PixelRect{0, 0, t.width(), t.height()}, Bounds{left, 0, left + tw, th}, toPixels,
                     tint);
}

} // namespace engine
