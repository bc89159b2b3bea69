// The ad networks' clock in a real run: the engine's device timers, which go on while a full-screen
// ad keeps the app suspended. It holds the handle of every call it has scheduled, so the calls end
// with it; the owner of the networks keeps it for the run, inside the Runtime's life.
#pragma once

#include <vector>

#include "engine/Runtime.hpp"
#include "platform/ads/AdScheduler.hpp"

namespace platform::ads {

class RuntimeAdScheduler : public AdScheduler {
public:
    explicit RuntimeAdScheduler(engine::Runtime& runtime) : runtime_(runtime) {}
    double nowMs() const override { return runtime_.deviceNow(); }
    void after(double delayMs, std::function<void()> fn) override;

private:
    engine::Runtime& runtime_;
    std::vector<engine::Timer> timers_;
};

} // namespace platform::ads
