/*
 * Packs a colour into 32 bits with red in the top byte and alpha in the lowest, clamping channels
 * to 0..1 first, so 0.5 becomes 128.
 */
#include "engine/Color.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

uint32_t Color::packed() const {
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | byte(a);
}

} // namespace engine
