/*
 * Looks up frames in an image sheet and draws sprites and whole images with textures from the
 * shared context. A sprite finds its texture through the sheet's path, remembers it weakly and
 * converts the frame to the texture's real size; an image asks the cache on every draw. Both end
 * in the same rectangle drawing, tinted with the fill colour and the alpha handed down.
 */
#include "engine/ImageSheet.hpp"

#include <algorithm>
#include <cmath>

#include "DisplayContext.hpp"
#include "engine/Image.hpp"
#include "engine/Sprite.hpp"

namespace engine {

ImageSheet::ImageSheet(std::string path, SheetOptions options)
    : path_(std::move(path)), options_(std::move(options)) {}

// Frame numbers start at 1, hence the subtraction; a number the sheet does not have gives an empty
// rectangle.
PixelRect ImageSheet::frame(int number) const {
    if (!hasFrame(number)) return PixelRect{};
    return options_.frames[size_t(number - 1)];
}

Sprite::Sprite(std::weak_ptr<DisplayContext> context, std::shared_ptr<const ImageSheet> sheet, int frame)
    : DisplayObject(std::move(context)), sheet_(std::move(sheet)), frame_(frame) {
    const PixelRect r = sheet_ ? sheet_->frame(frame_) : PixelRect{};
    setSize(float(r.width), float(r.height));
}

// The size stays as it was, so a frame of other dimensions is stretched to it. A number the sheet
// lacks is accepted and draws nothing.
void Sprite::setFrame(int frame) {
    if (frame == frame_) return;
    frame_ = frame;
    markDirty();
}

void Sprite::draw(DrawContext& dc, const Affine& toPixels, float alpha) const {
    if (!sheet_ || !sheet_->hasFrame(frame_)) return;
    // The reference can expire when the cache is cleared, and the texture is then looked up again.
    auto entry = image_.lock();
    if (!entry) {
        entry = dc.ctx.image(dc.ctx.imagePath(sheet_->path(), true));
        image_ = entry;
    }
    if (!entry || !entry->texture) return;
    const Texture& t = *entry->texture;
    // Frames are given on the 1x image; the texture may be a suffixed, larger variant.
    const float rx = sheet_->contentWidth() > 0 ? float(t.width()) / float(sheet_->contentWidth()) : 1.0f;
    // If the sheet gives no height, the horizontal ratio serves for both axes.
    const float ry = sheet_->contentHeight() > 0 ? float(t.height()) / float(sheet_->contentHeight()) : rx;
    const PixelRect f = sheet_->frame(frame_);
    // For a sheet 100 wide with a texture 200 wide, rx is 2, so a frame at x = 10 of width 25 is
    // read at x = 20 with width 50.
    const PixelRect src{int(std::lround(f.x * rx)), int(std::lround(f.y * ry)),
                        int(std::lround(f.width * rx)), int(std::lround(f.height * ry))};
    drawImageRect(dc, t, src, localBox(), toPixels, withAlpha(fillColor(), alpha));
}

Image::Image(std::weak_ptr<DisplayContext> context, std::string resolvedPath, float width, float height)
    : DisplayObject(std::move(context)), path_(std::move(resolvedPath)) {
    setSize(width, height);
}

// Asking loads the file if it is not cached yet. Once the context is gone the answer is false.
bool Image::loaded() const {
    auto c = context();
    if (!c) return false;
    auto entry = c->image(path_);
    return entry && entry->texture;
}

void Image::draw(DrawContext& dc, const Affine& toPixels, float alpha) const {
    auto entry = dc.ctx.image(path_);
    if (!entry || !entry->texture) return;
    const Texture& t = *entry->texture;
    drawImageRect(dc, t, PixelRect{0, 0, t.width(), t.height()}, localBox(), toPixels,
                  withAlpha(fillColor(), alpha));
}

} // namespace engine
