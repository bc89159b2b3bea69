// The clock the simulated ad networks run on: "call this later" on the engine's one clock. The
// networks own nothing of it; each guards its own calls so that a call due after the network is
// gone does nothing. ManualAdScheduler is stepped by hand (tests); RuntimeAdScheduler rides on the
// engine's timers for a real run. The owner of the networks keeps the scheduler for the run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ads {

class AdScheduler {
public:
    virtual ~AdScheduler() = default;
    virtual double nowMs() const = 0;
    // Runs fn once, delayMs from now; never inside this call, even for a delay of 0.
    virtual void after(double delayMs, std::function<void()> fn) = 0;
};

class ManualAdScheduler : public AdScheduler {
public:
    double nowMs() const override { return now_; }
    void after(double delayMs, std::function<void()> fn) override;
    // Moves the clock on by ms, running every call that falls due on the way in time order (ties in
    // the order they were scheduled), including calls scheduled by those calls.
    void advance(double ms);
    size_t pending() const { return queue_.size(); }

private:
    struct Entry {
        double due;
        uint64_t seq;
        std::function<void()> fn;
    };
    double now_ = 0;
    uint64_t seq_ = 0;
    std::vector<Entry> queue_;
};

} // namespace platform::ads
