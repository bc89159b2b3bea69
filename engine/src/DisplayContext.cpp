#include "DisplayContext.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace engine {

std::shared_ptr<CachedTexture> TextureCache::image(const std::string& resolvedPath, RenderBackend& backend) {
    auto it = images_.find(resolvedPath);
    if (it != images_.end()) return it->second;
    auto entry = std::make_shared<CachedTexture>();
    entry->texture = backend.loadImage(resolvedPath);
    entry->lastUsed = frame_;
    images_.emplace(resolvedPath, entry);
    return entry;
}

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

void TextureCache::endFrame() {
    ++frame_;
    if (frame_ % 30 != 0) return; // sweeping every frame would cost more than the memory it frees
    std::vector<std::shared_ptr<CachedTexture>> dropped;
    for (auto it = generated_.begin(); it != generated_.end();) {
        if (frame_ - it->second->lastUsed > kKeepFrames) {
            dropped.push_back(std::move(it->second));
            it = generated_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::clear() {
    // Objects hold entries weakly, but an entry still in someone's hands must lose its texture now.
    for (auto& [k, e] : images_)
        e->texture.reset();
    for (auto& [k, e] : generated_)
        e->texture.reset();
    images_.clear();
    generated_.clear();
}

std::string DisplayContext::resolvePath(const std::string& path) const {
    if (path.empty() || std::filesystem::path(path).is_absolute() || resourceDir.empty()) return path;
    return (std::filesystem::path(resourceDir) / path).string();
}

void DisplayContext::setImageSuffixes(std::vector<ImageSuffix> suffixes) {
    std::stable_sort(suffixes.begin(), suffixes.end(),
                     [](const ImageSuffix& a, const ImageSuffix& b) { return a.minScale > b.minScale; });
    suffixes_ = std::move(suffixes);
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
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec)) {
            chosen = candidate.string();
            break;
        }
    }
    chosenVariant_.emplace(resolved, chosen);
    return chosen;
}

std::shared_ptr<CachedTexture> DisplayContext::image(const std::string& resolvedPath) {
    if (!backend) return nullptr;
    return cache.image(resolvedPath, *backend);
}

void drawTexturedRect(DrawContext& dc, const Texture& texture, const PixelRect& source, const Bounds& rect,
                      const Affine& toPixels, Color tint) {
    if (tint.a <= 0) return;
    Vec2 corners[4] = {toPixels.apply({rect.xMin, rect.yMin}), toPixels.apply({rect.xMax, rect.yMin}),
                       toPixels.apply({rect.xMax, rect.yMax}), toPixels.apply({rect.xMin, rect.yMax})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    float left = 0, top = 0, right = float(dc.output.width), bottom = float(dc.output.height);
    if (dc.clip) {
        left = std::max(left, float(dc.clip->x));
        top = std::max(top, float(dc.clip->y));
        right = std::min(right, float(dc.clip->x + dc.clip->width));
        bottom = std::min(bottom, float(dc.clip->y + dc.clip->height));
    }
    if (maxX <= left || minX >= right || maxY <= top || minY >= bottom) return;
    dc.backend.drawQuad(texture, source, corners, tint);
}

} // namespace engine
