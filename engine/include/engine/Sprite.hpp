// A sprite: one frame of an image sheet, at the frame's own size or a size given in content units,
// tinted by its fill colour. Made by newSprite (Display.hpp); it keeps its sheet alive.
#pragma once

#include <memory>

#include "engine/DisplayObject.hpp"
#include "engine/ImageSheet.hpp"
#include "engine/TextureMemo.hpp"

namespace engine {

class Sprite : public DisplayObject {
public:
    Sprite(std::weak_ptr<DisplayContext> context, std::shared_ptr<const ImageSheet> sheet, int frame);

    const std::shared_ptr<const ImageSheet>& sheet() const { return sheet_; }
    int frame() const { return frame_; }
    // Shows another frame; the size stays as it is.
    void setFrame(int frame);
    void draw(DrawContext& dc, const Affine& toPixels, float alpha) const override;

private:
    std::shared_ptr<const ImageSheet> sheet_;
    int frame_;
    // The sheet's image in the stage's cache, found once instead of resolving its path every frame.
    mutable std::weak_ptr<CachedTexture> image_;
};

} // namespace engine
