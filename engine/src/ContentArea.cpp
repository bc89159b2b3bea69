#include "engine/ContentArea.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

ContentArea ContentArea::forScreen(int pixelWidth, int pixelHeight) {
    ContentArea area;
    if (pixelWidth <= 0 || pixelHeight <= 0) return area;
    const double r = double(pixelHeight) / double(pixelWidth);
    area.width = r > 1.5 ? 320 : int(std::ceil(480.0 / r - 1e-9));
    area.height = r < 1.5 ? 480 : int(std::ceil(320.0 * r - 1e-9));
    const float sx = float(pixelWidth) / float(area.width);
    const float sy = float(pixelHeight) / float(area.height);
    area.scale = std::min(sx, sy);
    area.offsetX = (float(pixelWidth) - area.width * area.scale) / 2;
    area.offsetY = (float(pixelHeight) - area.height * area.scale) / 2;
    return area;
}

} // namespace engine
