#include "engine/Text.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "DisplayContext.hpp"
#include "TextLines.hpp"

namespace engine {

namespace {

// The byte just past the UTF-8 code point that starts at `at`.
size_t nextCodePoint(const std::string& s, size_t at) {
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

} // namespace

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
    laidOut_ = false;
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
    layOut();
    TextRequest r;
    for (size_t i = 0; i < lines_.size(); ++i)
        r.utf8 += (i ? "\n" : "") + lines_[i];
    r.fontFile = fontFile_;
    r.bold = bold_;
    r.pixelSize = fontSize_ * pixelScale;
    // The lines are already broken; the backend only stacks them, a content line height apart.
    if (isTextArea() || lines_.size() > 1) r.lineHeight = lineHeight_ * pixelScale;
    r.align = align_;
    return r;
}

// Greedy breaking at spaces, measured at the reference scale: a word joins the line while the line
// still fits the area's width; a word wider than the area alone is cut between code points.
void Text::layOut() const {
    if (laidOut_) return;
    auto c = context();
    if (!c || !c->backend) {
        lines_ = splitAt(text_, '\n'); // no stage: nothing is measured or drawn
        return;
    }
    TextRequest ref;
    ref.fontFile = fontFile_;
    ref.bold = bold_;
    ref.pixelSize = fontSize_ * kLayoutScale;
    lineHeight_ = float(c->backend->measureText(ref).height) / kLayoutScale;
    const float room = areaWidth_ * kLayoutScale;
    auto fits = [&](const std::string& s) {
        ref.utf8 = s;
        return float(c->backend->measureText(ref).width) <= room;
    };
    lines_.clear();
    for (const std::string& paragraph : splitAt(text_, '\n')) {
        if (!isTextArea()) {
            lines_.push_back(paragraph);
            continue;
        }
        std::string line;
        for (std::string word : splitAt(paragraph, ' ')) {
            if (word.empty()) continue;
            if (!line.empty()) {
                if (fits(line + " " + word)) {
                    line += " " + word;
                    continue;
                }
                lines_.push_back(line);
            }
            while (!fits(word)) {
                size_t cut = nextCodePoint(word, 0);
                for (size_t next = cut; next < word.size(); next = nextCodePoint(word, next)) {
                    if (!fits(word.substr(0, nextCodePoint(word, next)))) break;
                    cut = nextCodePoint(word, next);
                }
                if (cut >= word.size()) break;
                lines_.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
            line = word;
        }
        lines_.push_back(line);
    }
    laidOut_ = true;
}

const std::vector<std::string>& Text::lines() const {
    layOut();
    return lines_;
}

float Text::lineHeight() const {
    layOut();
    return lineHeight_;
}

void Text::measure() const {
    if (measured_) return;
    auto c = context();
    if (!c || !c->backend) return; // keeps the last size once the stage is gone
    const TextRequest r = request(c->scale);
    const PixelSize px = c->backend->measureText(r);
    measuredW_ = px.width / c->scale;
    // Stacked lines are as high in content units on every screen.
    measuredH_ = r.lineHeight > 0 ? lineHeight_ * float(lines_.size()) : px.height / c->scale;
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
    auto key = [&] {
        const TextRequest req = request(scale);
        char head[112];
        std::snprintf(head, sizeof head, "text:%.2f:%d:%.3f:%d:%d:", req.pixelSize, req.wrapWidth,
                      req.lineHeight, int(req.align), req.bold ? 1 : 0);
        return head + req.fontFile + "\n" + req.utf8;
    };
    auto entry = rememberedTexture(memo_, dc.ctx.cache, Look{scale, version_}, key,
                                   [&] { return dc.backend.renderText(request(scale)); });
    if (!entry->texture) return;
    const Texture& t = *entry->texture;
    const float tw = t.width() / scale, th = t.height() / scale;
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
