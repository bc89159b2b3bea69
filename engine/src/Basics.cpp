// Small pieces of the core's value types: transforms, easing curves, input names, digests.
#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Affine.hpp"
#include "engine/Digest.hpp"
#include "engine/Easing.hpp"
#include "engine/Input.hpp"
#include "engine/Scene.hpp"

namespace engine {

// The angle is converted in double and narrowed at the end. 90 degrees gives about {0, 1, -1, 0},
// which sends the point (1, 0) to (0, 1).
Affine Affine::rotate(float degrees) {
    const double r = double(degrees) * std::numbers::pi / 180.0;
    const float c = float(std::cos(r)), s = float(std::sin(r));
    return Affine{c, s, -s, c, 0, 0};
}

std::optional<Affine> Affine::inverse() const {
    const float det = a * d - b * c;
    // A scale of 0 on either axis makes the determinant 0, and the transform then has no inverse,
    // so callers must check the result before using it.
    if (std::fabs(det) < 1e-12f) return std::nullopt;
    const float id = 1.0f / det;
    Affine r{d * id, -b * id, -c * id, a * id, 0, 0};
    // The offset is undone in terms of the inverted linear part: scale 2 with offset 10 becomes
    // scale 0.5 with offset -5.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// After a rotation any corner may be the outermost one, so mapping just two opposite corners would
// not be enough.
Bounds Affine::applyToRect(const Bounds& rect) const {
    const Vec2 p[4] = {apply({rect.xMin, rect.yMin}), apply({rect.xMax, rect.yMin}),
                       apply({rect.xMax, rect.yMax}), apply({rect.xMin, rect.yMax})};
    return Bounds::around(p);
}

namespace easing {
float linear(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}
float outQuad(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * (2 - t);
}
float inQuad(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t;
}
// Two half parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float inOutQuad(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}
} // namespace easing

const char* toString(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
        return "moved";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Cancelled:
        return "cancelled";
    }
    // A value that matches no case gives an empty string, not null.
    return "";
}

const char* toString(ScenePhase phase) {
    return phase == ScenePhase::Will ? "will" : "did";
}

std::string sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest returns an empty string; success gives 64 lower-case digits.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte goes first, so 0xAB is written as "ab".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

} // namespace engine
