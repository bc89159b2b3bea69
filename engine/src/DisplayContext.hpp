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

namespace engine {

struct CachedTexture {
    std::shared_ptr<Texture> texture; // null when the image could not be read
    uint64_t lastUsed = 0;            // frame number
};

// Images stay for the run (their number is bounded by the files); texts and shapes are dropped
// once they have gone unused for a while, since labels and counters change often.
class TextureCache {
public:
    static constexpr uint64_t kKeepFrames = 120;

    std::shared_ptr<CachedTexture> image(const std::string& resolvedPath, RenderBackend& backend);
    std::shared_ptr<CachedTexture> generated(const std::string& key,
                                             const std::function<std::shared_ptr<Texture>()>& make);
    void touch(CachedTexture& entry) { entry.lastUsed = frame_; }
    void endFrame();
    void clear();
    size_t size() const { return images_.size() + generated_.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<CachedTexture>> images_;
    std::unordered_map<std::string, std::shared_ptr<CachedTexture>> generated_;
    uint64_t frame_ = 1;
};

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
};

// Draws the texture's source region onto the own-space rectangle `rect` mapped by toPixels, unless
// it lies wholly outside the output or the clip.
void drawTexturedRect(DrawContext& dc, const Texture& texture, const PixelRect& source, const Bounds& rect,
                      const Affine& toPixels, Color tint);

inline Color withAlpha(Color c, float alpha) {
    return Color{c.r, c.g, c.b, c.a * alpha};
}

} // namespace engine
