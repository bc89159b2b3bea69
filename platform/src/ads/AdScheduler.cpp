/*
 * Runs delayed tasks on a clock that moves only when advance is called, earliest first and in
 * posting order when due together.
 */
#include "platform/ads/AdScheduler.hpp"

#include <algorithm>

namespace platform::ads {

void ManualAdScheduler::after(double delayMs, std::function<void()> fn) {
    queue_.push_back({now_ + std::max(0.0, delayMs), seq_++, std::move(fn)});
}

void ManualAdScheduler::advance(double ms) {
    const double target = now_ + std::max(0.0, ms);
    for (;;) {
        auto next = std::min_element(queue_.begin(), queue_.end(), [](const Entry& a, const Entry& b) {
            return a.due < b.due || (a.due == b.due && a.seq < b.seq);
        });
        if (next == queue_.end() || next->due > target) break;
        // The task leaves the queue before it runs because it may call after(), which can move the
        // entries. The clock stands at its due time, so in advance(100) a task due at 30 that
        // posts another for 50 later gets it run at 80.
        Entry entry = std::move(*next);
        queue_.erase(next);
        now_ = std::max(now_, entry.due);
        entry.fn();
    }
    now_ = target;
}

} // namespace platform::ads
