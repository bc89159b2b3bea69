// A render backend that forwards every call to one it does not own. The Runtime owns its backend,
// but a display (a window, an offscreen screen) owns the renderer that backend draws with and must
// close after the runtime is gone: the runtime gets this stand-in. The lender must outlive it.
#pragma once

#include "engine/RenderBackend.hpp"

namespace engine {

class BorrowedRenderBackend final : public RenderBackend {
public:
    explicit BorrowedRenderBackend(RenderBackend& lender) : t_(lender) {}
    PixelSize outputSize() const override { return t_.outputSize(); }
    std::shared_ptr<Texture> loadImage(const std::string& path) override { return t_.loadImage(path); }
    void prefetchImages(const std::vector<std::string>& paths) override { t_.prefetchImages(paths); }
    std::shared_ptr<Texture> createTexture(const Bitmap& bitmap) override { return t_.createTexture(bitmap); }
    std::shared_ptr<Texture> renderText(const TextRequest& request) override {
        return t_.renderText(request);
    }
    PixelSize measureText(const TextRequest& request) override { return t_.measureText(request); }
    void beginFrame(Color clear) override { t_.beginFrame(clear); }
    void drawQuad(const Texture& texture, const PixelRect& source, const Vec2 corners[4],
                  Color tint) override {
        t_.drawQuad(texture, source, corners, tint);
    }
    void fillQuad(const Vec2 corners[4], Color color) override { t_.fillQuad(corners, color); }
    std::shared_ptr<Texture> scaledTexture(const Texture& texture, const PixelRect& source, int width,
                                           int height) override {
        return t_.scaledTexture(texture, source, width, height);
    }
    void setClip(std::optional<PixelRect> clip) override { t_.setClip(clip); }
    void endFrame() override { t_.endFrame(); }
    Bitmap readPixels() override { return t_.readPixels(); }
    bool savePng(const std::string& path) override { return t_.savePng(path); }

private:
    RenderBackend& t_;
};

} // namespace engine
