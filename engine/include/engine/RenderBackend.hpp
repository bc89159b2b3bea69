// The seam between the engine core and whatever draws pixels (the SDL2 renderer in a window or
// offscreen). The core owns one backend for the run and draws the display tree through it as
// textured quads; textures are shared, so caches, sprites and texts may keep them alive, but a
// texture must not outlive the backend that made it (the stage drops every texture first).
// Flat boxes are drawn as fills.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Bitmap.hpp"
#include "engine/Color.hpp"
#include "engine/Geometry.hpp"

namespace engine {

class Texture {
public:
    virtual ~Texture() = default;
    virtual int width() const = 0;  // pixels
    virtual int height() const = 0; // pixels
};

enum class TextAlign { Left, Center, Right };

// A text to rasterise. Sizes are in pixels: the core multiplies content units by the content scale
// so that text stays sharp on dense screens.
struct TextRequest {
    std::string utf8;
    std::string fontFile; // path of a TTF file; empty means the default sans font
    bool bold = false;    // with no fontFile: the default bold sans font
    float pixelSize = 14;
    int wrapWidth = 0; // pixels; 0: broken only at line feeds
    // Pixels from one line's top to the next, for text already broken into lines at its line feeds:
    // the lines are stacked that far apart and not wrapped again. 0: the font's own line spacing.
    float lineHeight = 0;
    TextAlign align = TextAlign::Left;
};

struct PixelSize {
    int width = 0, height = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Size of the drawing surface in pixels (the window, or the offscreen target).
    virtual PixelSize outputSize() const = 0;

    // An image file as a texture; nullptr when it cannot be read.
    virtual std::shared_ptr<Texture> loadImage(const std::string& path) = 0;
    // Starts decoding these image files away from the frames, so that a later loadImage of one of
    // them only has to make the texture (waiting for the decoding if it has not finished). A hint:
    // a backend may ignore it, and loadImage gives the same texture either way.
    virtual void prefetchImages(const std::vector<std::string>& paths) { (void)paths; }
    virtual std::shared_ptr<Texture> createTexture(const Bitmap& bitmap) = 0;
    // White, anti-aliased text; the core tints it with the text's fill colour. nullptr for an empty
    // text or a missing font. A wrapped text is wrapWidth pixels wide at most.
    virtual std::shared_ptr<Texture> renderText(const TextRequest& request) = 0;
    // The size renderText would give, without making a texture.
    virtual PixelSize measureText(const TextRequest& request) = 0;

    virtual void beginFrame(Color clear) = 0;
    // Draws the source region of the texture onto the quad whose corners are given in pixels, in the
    // order top-left, top-right, bottom-right, bottom-left, multiplied by the tint (alpha included).
    virtual void drawQuad(const Texture& texture, const PixelRect& source, const Vec2 corners[4],
                          Color tint) = 0;
    // Fills the quad (corners as for drawQuad) with the colour, alpha included: flat boxes need no
    // texture, and a fill is far cheaper than a stretched one.
    virtual void fillQuad(const Vec2 corners[4], Color color) = 0;
    // The texture's source region scaled to width x height pixels with the filtering drawQuad uses,
    // so that something drawn at one size many times is scaled once and then copied 1:1. nullptr
    // when it cannot be made.
    virtual std::shared_ptr<Texture> scaledTexture(const Texture& texture, const PixelRect& source, int width,
                                                   int height) = 0;
    // Clips later draws to the rectangle (pixels); nullopt clears the clip.
    virtual void setClip(std::optional<PixelRect> clip) = 0;
    virtual void endFrame() = 0; // presents the frame

    // The last finished frame as a bitmap, and as a PNG file (false when it cannot be written).
    virtual Bitmap readPixels() = 0;
    virtual bool savePng(const std::string& path) = 0;
};

} // namespace engine
