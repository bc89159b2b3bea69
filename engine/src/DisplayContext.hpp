// The drawing state a stage shares with its display objects: the backend, the pixel scale, the
// redraw flag and the texture cache. The stage owns it; objects hold it weakly, so an object that
// outlives its stage simply stops drawing. Engine internal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Affine.hpp"
#include "engine/AppConfig.hpp"
#include "engine/Geometry.hpp"
#include "engine/ImageSheet.hpp"
#include "engine/RenderBackend.hpp"
#include "engine/TextureMemo.hpp"

namespace engine {

struct CachedTexture {
    std::shared_ptr<Texture> texture; // null when the image could not be read
    uint64_t lastUsed = 0;            // frame number
};

// A region of an image texture at the whole-pixel size it is drawn at.
struct ScaledKey {
    const Texture* image;
    PixelRect source;
    int width, height;
    bool operator==(const ScaledKey& o) const {
        return image == o.image && source == o.source && width == o.width && height == o.height;
    }
};
struct ScaledKeyHash {
    size_t operator()(const ScaledKey& k) const;
};

// Images stay for the run (their number is bounded by the files); texts, shapes and scaled copies of
// images are dropped once they have gone unused for a while, since labels and counters change often
// and a scale that animates leaves a trail of sizes.
class TextureCache {
public:
    static constexpr uint64_t kKeepFrames = 120;

    std::shared_ptr<CachedTexture> image(const std::string& resolvedPath, RenderBackend& backend);
    std::shared_ptr<CachedTexture> generated(const std::string& key,
                                             const std::function<std::shared_ptr<Texture>()>& make);
    // The image's source region scaled to the key's size. Keyed by the image texture itself, which
    // this cache keeps until it clears the copies too.
    std::shared_ptr<CachedTexture> scaled(const ScaledKey& key, RenderBackend& backend);
    bool hasImage(const std::string& resolvedPath) const { return images_.count(resolvedPath) > 0; }
    void touch(CachedTexture& entry) { entry.lastUsed = frame_; }
    void endFrame();
    void clear();
    size_t size() const { return images_.size() + generated_.size() + scaled_.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<CachedTexture>> images_;
    std::unordered_map<std::string, std::shared_ptr<CachedTexture>> generated_;
    std::unordered_map<ScaledKey, std::shared_ptr<CachedTexture>, ScaledKeyHash> scaled_;
    uint64_t frame_ = 1;
};

// The entry for `look`: the memo's if it is still cached and was made for the same look, else the
// cache's, found under the key that keyOf() builds (so a key is built only when the look changes).
template <typename Look, typename KeyOf, typename Make>
std::shared_ptr<CachedTexture> rememberedTexture(TextureMemo<Look>& memo, TextureCache& cache, const Look& look,
                                                 KeyOf&& keyOf, Make&& make) {
    if (auto entry = memo.entry.lock(); entry && memo.look && *memo.look == look) {
        cache.touch(*entry);
        return entry;
    }
    auto entry = cache.generated(keyOf(), make);
    memo.entry = entry;
    memo.look = look;
    return entry;
}

class DisplayContext {
public:
    RenderBackend* backend = nullptr; // null once the stage is gone
    float scale = 1;                  // pixels per content unit
    bool dirty = true;
    std::string resourceDir;
    TextureCache cache;

    std::string resolvePath(const std::string& path) const;
    void setImageSuffixes(std::vector<ImageSuffix> suffixes);
    // With allowDoubleSize, the file of the highest image suffix that the scale reaches and that
    // exists; otherwise the file itself.
    std::string imagePath(const std::string& path, bool allowDoubleSize);
    std::shared_ptr<CachedTexture> image(const std::string& resolvedPath);

private:
    std::vector<ImageSuffix> suffixes_;                          // highest scale first
    std::unordered_map<std::string, std::string> chosenVariant_; // path -> chosen file
};

// One frame being drawn.
struct DrawContext {
    RenderBackend& backend;
    DisplayContext& ctx;
    PixelSize output;
    std::optional<PixelRect> clip;
    bool prepareOnly = false; // textures are made and cached, nothing is drawn
};

// Whether a colour's alpha is too small to change a pixel: it rounds to 0 of 255.
inline bool invisible(float alpha) {
    return alpha < 0.5f / 255.0f;
}

// Draws the texture's source region onto the own-space rectangle `rect` mapped by toPixels, unless
// it lies wholly outside the output or the clip. A region that lands upright at its own size (within
// a hair) is placed on whole pixels, so it is copied rather than resampled.
void drawTexturedRect(DrawContext& dc, const Texture& texture, const PixelRect& source, const Bounds& rect,
                      const Affine& toPixels, Color tint);
// The same for a region of an image from the cache; where it lands upright at another size it draws
// a copy scaled once to that size in whole pixels.
void drawImageRect(DrawContext& dc, const Texture& image, const PixelRect& source, const Bounds& rect,
                   const Affine& toPixels, Color tint);
// Fills the own-space rectangle mapped by toPixels, with the same culling.
void fillRect(DrawContext& dc, const Bounds& rect, const Affine& toPixels, Color color);

inline Color withAlpha(Color c, float alpha) {
    return Color{c.r, c.g, c.b, c.a * alpha};
}

} // namespace engine
