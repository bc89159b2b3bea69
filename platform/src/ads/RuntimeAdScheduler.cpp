/*
 * Runs delayed work on the device timers, keeping each timer's handle and dropping finished ones
 * before adding another.
 */
#include "platform/ads/RuntimeAdScheduler.hpp"

#include <algorithm>

namespace platform::ads {

void RuntimeAdScheduler::after(double delayMs, std::function<void()> fn) {
    std::erase_if(timers_, [](const engine::Timer& t) { return !t.active(); });
    timers_.push_back(runtime_.deviceTimers().performWithDelay(delayMs, std::move(fn)));
}

} // namespace platform::ads
