#include "engine/ContentArea.hpp"

#include <algorithm>
#include <cstdint>

namespace engine {

ContentArea ContentArea::fit(ContentSize content, ScaleMode mode, int pixelWidth, int pixelHeight) {
    ContentArea area;
    area.width = std::max(1, content.width);
    area.height = std::max(1, content.height);
    if (pixelWidth <= 0 || pixelHeight <= 0) return area;
    const float sx = float(pixelWidth) / float(area.width);
    const float sy = float(pixelHeight) / float(area.height);
    area.scale = mode == ScaleMode::Letterbox ? std::min(sx, sy) : std::max(sx, sy);
    area.offsetX = (float(pixelWidth) - area.width * area.scale) / 2;
    area.offsetY = (float(pixelHeight) - area.height * area.scale) / 2;
    return area;
}

ContentSize ContentArea::grow(ContentSize base, int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || base.width <= 0 || base.height <= 0) return base;
    // In whole numbers, so that a screen of exactly the base's shape keeps the base.
    const int64_t pw = pixelWidth, ph = pixelHeight, bw = base.width, bh = base.height;
    const auto ceilDiv = [](int64_t a, int64_t b) { return int((a + b - 1) / b); };
    ContentSize grown = base;
    if (ph * bw < pw * bh) grown.width = ceilDiv(bh * pw, ph);  // relatively wider: grow the width
    if (ph * bw > pw * bh) grown.height = ceilDiv(bw * ph, pw); // relatively taller: grow the height
    return grown;
}

} // namespace engine
