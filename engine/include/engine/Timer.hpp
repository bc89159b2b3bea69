// Timers on the engine clock: performWithDelay(ms, fn, iterations) calls fn after ms, once, N times,
// or (iterations 0) until cancelled. The returned Timer is the timer's only handle: it cancels the
// timer when it is destroyed or cancel()ed, so a timer ends with whoever owns the handle. A callback
// may cancel its own timer or start others; a timer started inside a callback fires at the next
// advance at the earliest. Timers fire in order of their due times (ties in order of creation),
// several in one advance when the clock jumped (catch-up), each once per due time.
// Timers is owned by the Runtime; handles may outlive it harmlessly. A TimerGroup gathers timers that
// end together (a scene's, cancelled when it hides); a TimerSource is where an object that starts
// timers later on (a spinner) starts them, held weakly.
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
struct TimerGroupState;
} // namespace detail

class Timers;
class TimerGroup;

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

// Where new timers go: the engine's queue, or a group on it. It keeps neither alive: once its queue
// or its group has gone it starts nothing (and returns an inactive handle).
class TimerSource {
public:
    TimerSource() = default;
    TimerSource(const Timers& timers);    // NOLINT: any Timers or TimerGroup serves as a source
    TimerSource(const TimerGroup& group); // NOLINT
    Timer performWithDelay(double delayMs, std::function<void()> fn, int iterations = 1) const;

private:
    std::weak_ptr<detail::TimerQueue> queue_;
    std::weak_ptr<detail::TimerGroupState> group_;
    bool grouped_ = false;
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

private:
    friend class TimerSource;
    friend class TimerGroup;
    std::shared_ptr<detail::TimerQueue> queue_;
};

// Timers that end together: cancelAll() and the group's end cancel every timer started through it.
// Their handles stay valid and report inactive. A default group has no queue and starts nothing.
class TimerGroup {
public:
    TimerGroup() = default;
    explicit TimerGroup(const Timers& timers);
    TimerGroup(TimerGroup&&) noexcept = default;
    TimerGroup& operator=(TimerGroup&& o) noexcept;
    ~TimerGroup() { cancelAll(); }

    Timer performWithDelay(double delayMs, std::function<void()> fn, int iterations = 1);
    void cancelAll();
    size_t pending() const; // timers of the group still to fire

private:
    friend class TimerSource;
    std::shared_ptr<detail::TimerGroupState> state_;
};

} // namespace engine
