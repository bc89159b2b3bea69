// A render backend that draws nothing, for logic tests and tools without a display: textures are
// just sizes (image sizes come from the PNG header), a text measures 0.6 x its pixel size per
// character and one pixel size per line, and every frame and draw call is counted so that tests can
// see what was drawn. Owned like any backend, by whoever makes the Runtime or Stage.
#pragma once

#include <vector>

#include "engine/RenderBackend.hpp"

namespace engine {

class NullRenderBackend : public RenderBackend {
public:
    struct Draw {
        bool fill = false; // a fillQuad: no texture, the tint is the colour
        int textureWidth = 0, textureHeight = 0;
        PixelRect source;
        Vec2 corners[4];
        Color tint;
        std::optional<PixelRect> clip; // in force when it was drawn
    };

    explicit NullRenderBackend(PixelSize size = {360, 640}) : size_(size) {}

    PixelSize outputSize() const override { return size_; }
    std::shared_ptr<Texture> loadImage(const std::string& path) override;
    std::shared_ptr<Texture> createTexture(const Bitmap& bitmap) override;
    std::shared_ptr<Texture> renderText(const TextRequest& request) override;
    PixelSize measureText(const TextRequest& request) override;
    void beginFrame(Color clear) override;
    void drawQuad(const Texture& texture, const PixelRect& source, const Vec2 corners[4],
                  Color tint) override;
    void fillQuad(const Vec2 corners[4], Color color) override;
    std::shared_ptr<Texture> scaledTexture(const Texture& texture, const PixelRect& source, int width,
                                           int height) override;
    void setClip(std::optional<PixelRect> clip) override { clip_ = clip; }
    void endFrame() override { ++framesEnded; }
    Bitmap readPixels() override { return Bitmap(size_.width, size_.height); }
    bool savePng(const std::string& path) override;

    int framesBegun = 0;
    int framesEnded = 0;
    int texturesCreated = 0;
    int textsRendered = 0;
    int imagesLoaded = 0;
    int texturesScaled = 0;
    std::vector<Draw> lastFrame; // the draw calls since the last beginFrame
    std::optional<PixelRect> clip_;

private:
    Draw& record(const Vec2 corners[4], Color tint);
    PixelSize size_;
};

} // namespace engine
