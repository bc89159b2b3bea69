#include "DisplayContext.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace engine {

// A load that returns null is stored as well, so a missing file is not tried again until the cache
// is cleared. A hit leaves lastUsed alone because endFrame does not sweep images.
std::shared_ptr<CachedTexture> TextureCache::image(const std::string& resolvedPath, RenderBackend& backend) {
    auto it = images_.find(resolvedPath);
    if (it != images_.end()) return it->second;
    auto entry = std::make_shared<CachedTexture>();
    entry->texture = backend.loadImage(resolvedPath);
    entry->lastUsed = frame_;
    images_.emplace(resolvedPath, entry);
    return entry;
}

// make runs only on a miss, so the key has to cover everything that affects the texture's look.
std::shared_ptr<CachedTexture>
TextureCache::generated(const std::string& key, const std::function<std::shared_ptr<Texture>()>& make) {
    auto it = generated_.find(key);
    if (it != generated_.end()) {
        it->second->lastUsed = frame_;
        return it->second;
    }
    auto entry = std::make_shared<CachedTexture>();
    entry->texture = make();
    entry->lastUsed = frame_;
    generated_.emplace(key, entry);
    return entry;
}

// Multiplying before each xor makes the order of the numbers count, so 10 x 20 and 20 x 10
// normally hash differently.
size_t ScaledKeyHash::operator()(const ScaledKey& k) const {
    size_t h = std::hash<const void*>()(k.image);
    for (int v : {k.source.x, k.source.y, k.source.width, k.source.height, k.width, k.height})
        h = h * 1000003u ^ std::hash<int>()(v);
    return h;
}

// The key holds a bare pointer that is dereferenced on a miss, so the image must be non-null and
// must outlive the entry.
std::shared_ptr<CachedTexture> TextureCache::scaled(const ScaledKey& key, RenderBackend& backend) {
    auto it = scaled_.find(key);
    if (it != scaled_.end()) {
        it->second->lastUsed = frame_;
        return it->second;
    }
    auto entry = std::make_shared<CachedTexture>();
    entry->texture = backend.scaledTexture(*key.image, key.source, key.width, key.height);
    entry->lastUsed = frame_;
    scaled_.emplace(key, entry);
    return entry;
}

namespace {
template <typename Map> void dropUnused(Map& map, uint64_t frame, uint64_t keep) {
    for (auto it = map.begin(); it != map.end();) {
        // With keep at 120, an entry last used in frame 100 survives the sweep at frame 210 (age
        // 110) and goes at frame 240 (age 140). The subtraction is unsigned, so lastUsed must not
        // be ahead of frame.
        if (frame - it->second->lastUsed > keep)
            it = map.erase(it);
        else
            ++it;
    }
}
} // namespace

void TextureCache::endFrame() {
    ++frame_;
    if (frame_ % 30 != 0) return; // sweeping every frame would cost more than the memory it frees
    dropUnused(generated_, frame_, kKeepFrames);
    dropUnused(scaled_, frame_, kKeepFrames);
}

void TextureCache::clear() {
    // Objects hold entries weakly, but an entry still in someone's hands must lose its texture now.
    for (auto& [k, e] : images_)
        e->texture.reset();
    for (auto& [k, e] : generated_)
        e->texture.reset();
    for (auto& [k, e] : scaled_)
        e->texture.reset();
    scaled_.clear(); // keyed by image textures: they go first
    images_.clear();
    generated_.clear();
}

std::string DisplayContext::resolvePath(const std::string& path) const {
    // An empty path stays empty instead of turning into the resource directory itself.
    if (path.empty() || std::filesystem::path(path).is_absolute() || resourceDir.empty()) return path;
    return (std::filesystem::path(resourceDir) / path).string();
}

void DisplayContext::setImageSuffixes(std::vector<ImageSuffix> suffixes) {
    // The descending order lets imagePath stop at the first file it finds; a stable sort keeps the
    // given order among equal scales.
    std::stable_sort(suffixes.begin(), suffixes.end(),
                     [](const ImageSuffix& a, const ImageSuffix& b) { return a.minScale > b.minScale; });
    suffixes_ = std::move(suffixes);
    // Remembered choices were made with the old suffixes and would otherwise stay in force.
    chosenVariant_.clear();
}

std::string DisplayContext::imagePath(const std::string& path, bool allowDoubleSize) {
    std::string resolved = resolvePath(path);
    if (!allowDoubleSize) return resolved;
    auto it = chosenVariant_.find(resolved);
    if (it != chosenVariant_.end()) return it->second;
    std::string chosen = resolved;
    const std::filesystem::path p(resolved);
    for (const ImageSuffix& s : suffixes_) {
        if (double(scale) < s.minScale) continue;
        const auto candidate = p.parent_path() / (p.stem().string() + s.suffix + p.extension().string());
        // With an error code, a path that cannot be examined counts as missing instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec)) {
            chosen = candidate.string();
            break;
        }
    }
    // The plain path is remembered too when no variant exists, which saves checking the disk on
    // later calls.
    chosenVariant_.emplace(resolved, chosen);
    return chosen;
}

std::shared_ptr<CachedTexture> DisplayContext::image(const std::string& resolvedPath) {
    if (!backend) return nullptr;
    return cache.image(resolvedPath, *backend);
}

namespace {

// Within this many pixels of its own size a region is drawn 1:1.
constexpr float kHair = 0.05f;

// The corners run from (xMin, yMin) along the xMax side and back, and both the upright test and
// snap rely on that order. Width and height describe the quad only when it is upright.
struct Placed {
    Vec2 corners[4];
    bool upright = false; // edges along the pixel axes, not mirrored
    float width = 0, height = 0;
};

Placed place(const Bounds& rect, const Affine& toPixels) {
    Placed p{{toPixels.apply({rect.xMin, rect.yMin}), toPixels.apply({rect.xMax, rect.yMin}),
              toPixels.apply({rect.xMax, rect.yMax}), toPixels.apply({rect.xMin, rect.yMax})}};
    const Vec2* c = p.corners;
    // The comparisons are exact, so even a slight tilt counts as not upright. The last two tests
    // reject mirrored and empty quads.
    p.upright = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x && c[1].x > c[0].x &&
                c[3].y > c[0].y;
    p.width = c[1].x - c[0].x;
    p.height = c[3].y - c[0].y;
    return p;
}

// Moves an upright quad onto whole pixels at exactly width x height.
void snap(Placed& p, int width, int height) {
    const float x = std::round(p.corners[0].x), y = std::round(p.corners[0].y);
    const float w = float(width), h = float(height);
    p.corners[0] = {x, y};
    p.corners[1] = {x + w, y};
    p.corners[2] = {x + w, y + h};
    p.corners[3] = {x, y + h};
}

// A 64-pixel source placed 64.03 pixels wide passes, while one placed 64.06 wide does not.
bool isOneToOne(const Placed& p, const PixelRect& source) {
    return p.upright && std::abs(p.width - float(source.width)) < kHair &&
           std::abs(p.height - float(source.height)) < kHair;
}

// Compares the box around the corners, so a rotated quad may pass although no part of it shows.
// One that merely touches an edge is culled.
bool visible(const DrawContext& dc, const Vec2 corners[4]) {
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    float left = 0, top = 0, right = float(dc.output.width), bottom = float(dc.output.height);
    if (dc.clip) {
        left = std::max(left, float(dc.clip->x));
        top = std::max(top, float(dc.clip->y));
        right = std::min(right, float(dc.clip->x + dc.clip->width));
        bottom = std::min(bottom, float(dc.clip->y + dc.clip->height));
    }
    return maxX > left && minX < right && maxY > top && minY < bottom;
}

// A texture drawn where it was placed, on whole pixels when it lands at its own size.
void drawPlaced(DrawContext& dc, const Texture& texture, const PixelRect& source, Placed p, Color tint) {
    if (isOneToOne(p, source)) snap(p, source.width, source.height);
    if (dc.prepareOnly || !visible(dc, p.corners)) return;
    dc.backend.drawQuad(texture, source, p.corners, tint);
}

} // namespace

void drawTexturedRect(DrawContext& dc, const Texture& texture, const PixelRect& source, const Bounds& rect,
                      const Affine& toPixels, Color tint) {
    if (invisible(tint.a)) return;
    drawPlaced(dc, texture, source, place(rect, toPixels), tint);
}

void drawImageRect(DrawContext& dc, const Texture& image, const PixelRect& source, const Bounds& rect,
                   const Affine& toPixels, Color tint) {
    if (invisible(tint.a)) return;
    Placed p = place(rect, toPixels);
    if (!p.upright || isOneToOne(p, source)) {
        drawPlaced(dc, image, source, p, tint);
        return;
    }
    const int w = int(std::lround(p.width)), h = int(std::lround(p.height));
    if (w <= 0 || h <= 0) return;
    snap(p, w, h);
    if (!visible(dc, p.corners)) return;
    auto entry = dc.ctx.cache.scaled(ScaledKey{&image, source, w, h}, dc.backend);
    if (!entry->texture || dc.prepareOnly) return;
    dc.backend.drawQuad(*entry->texture, PixelRect{0, 0, w, h}, p.corners, tint);
}

void fillRect(DrawContext& dc, const Bounds& rect, const Affine& toPixels, Color color) {
    if (invisible(color.a) || dc.prepareOnly) return;
    const Placed p = place(rect, toPixels);
    if (!visible(dc, p.corners)) return;
    dc.backend.fillQuad(p.corners, color);
}

} // namespace engine
