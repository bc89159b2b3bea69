// The RenderBackend over an SDL_Renderer: textures from bitmaps and image files, white text from
// SDL_ttf (fonts cached by file and size), quads through SDL_RenderGeometry, clipping and
// read-back. Offscreen it draws straight into a surface with the software renderer. In a window it
// draws into a frame texture of the device's screen size, which each present scales to fit the
// window (like a simulator's zoom), so the game's screen never changes size and the last frame can
// be read back and shown again; with SDL's software renderer a window of exactly that size is drawn
// straight into instead, as its surface keeps the frame too. Image files named in advance are decoded on a
// thread of the backend's own, which it ends when it goes. Owned by the SdlDisplay; the renderer it is given
// stays the display's.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/RenderBackend.hpp"

namespace engine::sdl {

class SdlRenderBackend final : public RenderBackend {
public:
    // surface: the offscreen target when the renderer draws into one, else nullptr (a window, whose
    // frame is width x height pixels).
    SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* surface, int width, int height,
                     std::string defaultFont);
    ~SdlRenderBackend() override;

    PixelSize outputSize() const override;
    std::shared_ptr<Texture> loadImage(const std::string& path) override;
    void prefetchImages(const std::vector<std::string>& paths) override;
    std::shared_ptr<Texture> createTexture(const Bitmap& bitmap) override;
    std::shared_ptr<Texture> renderText(const TextRequest& request) override;
    PixelSize measureText(const TextRequest& request) override;
    void beginFrame(Color clear) override;
    void drawQuad(const Texture& texture, const PixelRect& source, const Vec2 corners[4],
                  Color tint) override;
    void fillQuad(const Vec2 corners[4], Color color) override;
    std::shared_ptr<Texture> scaledTexture(const Texture& texture, const PixelRect& source, int width,
                                           int height) override;
    void setClip(std::optional<PixelRect> clip) override;
    void endFrame() override;
    Bitmap readPixels() override;
    bool savePng(const std::string& path) override;

    // Presents the last finished frame again; false when it is gone (it was drawn straight into a
    // window that has changed size since), and only a new frame can be shown.
    bool refresh();
    // Where the frame appears in a window of that size (the same rule as refresh uses).
    SDL_FRect fitInto(int windowWidth, int windowHeight) const;
    SDL_Renderer* renderer() const { return renderer_; }

private:
    std::shared_ptr<Texture> wrap(SDL_Texture* texture);
    std::string fontPath(const TextRequest& request) const;
    TTF_Font* font(const std::string& path, float pixelSize);
    SDL_Surface* rasterise(const TextRequest& request);
    SDL_Surface* stackedText(TTF_Font* font, const TextRequest& request);
    void ensureFrameTexture();
    bool windowFitsFrame() const;

    class Prefetch; // the decoding thread and what it has decoded
    std::unique_ptr<Prefetch> prefetch_;
    SDL_Renderer* renderer_;
    SDL_Surface* surface_;
    int width_, height_;
    SDL_Texture* frame_ = nullptr; // window mode: what each frame is drawn into, unless it is the window
    enum class LastFrame { None, InWindow, InTexture };
    LastFrame lastFrame_ = LastFrame::None; // window mode: where the last frame was drawn
    bool software_ = false;                 // SDL's software renderer
    std::string defaultFont_;
    std::map<std::string, std::optional<std::string>> fontFiles_; // a font file's bytes; nullopt: unreadable
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    // Textures check this before they destroy themselves, so one that outlives the renderer leaks
    // instead of freeing memory SDL already freed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<PixelRect> clip_;
    bool clippedOut_ = false;
    bool ttfReady_ = false;
};

} // namespace engine::sdl
