// Timers on the engine clock: performWithDelay(ms, fn, iterations) calls fn after ms, once, N times,
// or (iterations 0) until cancelled. The returned Timer is the timer's only handle: it cancels the
// timer when it is destroyed or cancel()ed, so a timer ends with whoever owns the handle. A callback
// may cancel its own timer or start others; a timer started inside a callback fires at the next
// advance at the earliest. Timers fire in order of their due times (ties in order of creation),
// several in one advance when the clock jumped (catch-up), each once per due time.
// Timers is owned by the Runtime; handles may outlive it harmlessly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class ErrorGuard;

namespace detail {
struct TimerEntry;
struct TimerQueue;
} // namespace detail

class [[nodiscard]] Timer {
public:
    Timer() = default;
    explicit Timer(std::weak_ptr<detail::TimerEntry> entry) : entry_(std::move(entry)) {}
    Timer(Timer&& o) noexcept = default;
    Timer& operator=(Timer&& o) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { cancel(); }

    void cancel();
    // Whether it is still going to fire.
    bool active() const;

private:
    std::weak_ptr<detail::TimerEntry> entry_;
};

class Timers {
public:
    explicit Timers(ErrorGuard& guard);
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    Timer performWithDelay(double delayMs, std::function<void()> fn, int iterations = 1);
    // Fires every timer due at or before nowMs; the clock never goes back.
    void advance(double nowMs);
    double now() const;
    size_t pending() const; // timers still to fire
    void cancelAll();
    // The queue, for objects that start timers later on and must not outlive it (weakly held).
    std::weak_ptr<detail::TimerQueue> queue() const { return queue_; }
    static Timer performWithDelay(const std::weak_ptr<detail::TimerQueue>& queue, double delayMs,
                                  std::function<void()> fn, int iterations = 1);

private:
    std::shared_ptr<detail::TimerQueue> queue_;
};

} // namespace engine
