// Easing curves for transitions: pure functions from progress in [0, 1] to eased progress, with
// f(0) == 0 and f(1) == 1. Stateless; pass them by function pointer.
#pragma once

namespace engine {

using Easing = float (*)(float progress);

namespace easing {
float linear(float t);
float outQuad(float t);   // fast start, gentle stop
float inQuad(float t);    // gentle start, fast stop
float inOutQuad(float t); // gentle at both ends
} // namespace easing

} // namespace engine
