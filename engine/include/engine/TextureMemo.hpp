// What a display object remembers of the cached texture it drew last, so that while its look stays
// the same it draws that texture again without building a cache key. Owned by the object; the
// stage's texture cache owns the texture and may drop it, after which the memo simply misses.
#pragma once

#include <memory>
#include <optional>

namespace engine {

struct CachedTexture;

template <typename Look> struct TextureMemo {
    std::weak_ptr<CachedTexture> entry;
    std::optional<Look> look; // what the entry was made for
};

} // namespace engine
