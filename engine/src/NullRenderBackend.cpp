#include "engine/NullRenderBackend.hpp"

#include <algorithm>
#include <cmath>

#include "engine/BoundedFile.hpp"

namespace engine {

namespace {

class SizeOnlyTexture : public Texture {
public:
    SizeOnlyTexture(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }

private:
    int w_, h_;
};

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): the two bytes C3 A9 count as
// one.
size_t codePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

std::shared_ptr<Texture> NullRenderBackend::loadImage(const std::string& path) {
    // The size is all a logic test needs, and a PNG states it in its header.
    unsigned char h[24] = {};
    const BoundedFile head = readBoundedFile(path, kMaxMediaFileBytes, sizeof h);
    if (head.bytes.size() != sizeof h) return nullptr;
    std::copy(head.bytes.begin(), head.bytes.end(), h);
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(sig, sig + 8, h)) return nullptr;
    auto be32 = [&](int at) {
        return int(h[at]) << 24 | int(h[at + 1]) << 16 | int(h[at + 2]) << 8 | int(h[at + 3]);
    };
    const int w = be32(16), ht = be32(20);
    if (w <= 0 || ht <= 0) return nullptr;
    ++imagesLoaded;
    return std::make_shared<SizeOnlyTexture>(w, ht);
}

std::shared_ptr<Texture> NullRenderBackend::createTexture(const Bitmap& bitmap) {
    ++texturesCreated;
    return std::make_shared<SizeOnlyTexture>(bitmap.width, bitmap.height);
}

PixelSize NullRenderBackend::measureText(const TextRequest& r) {
    const float charWidth = 0.6f * r.pixelSize;
    size_t lines = 0;
    float widest = 0;
    std::string_view rest = r.utf8;
    while (true) {
        const size_t nl = rest.find('\n');
        const size_t n = codePoints(rest.substr(0, nl));
        if (r.wrapWidth > 0 && charWidth > 0) {
            const size_t perLine = std::max<size_t>(1, size_t(float(r.wrapWidth) / charWidth));
            lines += std::max<size_t>(1, (n + perLine - 1) / perLine);
            widest = std::max(widest, float(std::min(n, perLine)) * charWidth);
        } else {
            ++lines;
            widest = std::max(widest, float(n) * charWidth);
        }
        if (nl == std::string_view::npos) break;
        rest = rest.substr(nl + 1);
    }
    const float step = r.lineHeight > 0 ? r.lineHeight : r.pixelSize;
    return PixelSize{int(std::ceil(widest)), int(std::ceil(float(lines) * step))};
}

std::shared_ptr<Texture> NullRenderBackend::renderText(const TextRequest& request) {
    if (request.utf8.empty()) return nullptr;
    ++textsRendered;
    const PixelSize s = measureText(request);
    // Text made only of newlines measures 0 wide, yet still gets a texture of at least one pixel.
    return std::make_shared<SizeOnlyTexture>(std::max(1, s.width), std::max(1, s.height));
}

void NullRenderBackend::beginFrame(Color) {
    ++framesBegun;
    lastFrame.clear();
}

// Takes the clip as it stands at this call. The caller fills in the rest through the returned
// reference before another draw is appended.
NullRenderBackend::Draw& NullRenderBackend::record(const Vec2 corners[4], Color tint) {
    Draw& d = lastFrame.emplace_back();
    for (int i = 0; i < 4; ++i)
        d.corners[i] = corners[i];
    d.tint = tint;
    d.clip = clip_;
    return d;
}

void NullRenderBackend::drawQuad(const Texture& texture, const PixelRect& source, const Vec2 corners[4],
                                 Color tint) {
    Draw& d = record(corners, tint);
    d.textureWidth = texture.width();
    d.textureHeight = texture.height();
    d.source = source;
}

void NullRenderBackend::fillQuad(const Vec2 corners[4], Color color) {
    record(corners, color).fill = true;
}

std::shared_ptr<Texture> NullRenderBackend::scaledTexture(const Texture&, const PixelRect&, int width,
                                                          int height) {
    if (width <= 0 || height <= 0) return nullptr;
    ++texturesScaled;
    return std::make_shared<SizeOnlyTexture>(width, height);
}

bool NullRenderBackend::savePng(const std::string&) {
    return false;
}

} // namespace engine
