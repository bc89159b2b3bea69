/*
 * Runs callbacks when their time comes, on a clock that moves only when Timers::advance is called.
 * The queue owns the entries, while Timer handles and groups refer to them weakly and so go
 * inactive once an entry is dropped. A timer started through a group lives in the same queue and
 * is also listed in the group, which can then cancel its timers together. Callbacks may start or
 * cancel timers, their own included, in the middle of an advance.
 */
#include "engine/Timer.hpp"

#include <algorithm>
#include <limits>

#include "engine/ErrorGuard.hpp"

namespace engine {

namespace detail {

struct TimerEntry {
    double due = 0;
    double delay = 0;
    int remaining = 1; // 0: forever
    // Breaks ties: entries due at the same time fire in the order they were started.
    uint64_t seq = 0;
    uint64_t heldBack = 0; // the advance in which it may not fire (it was made or re-armed during it)
    bool cancelled = false;
    std::function<void()> fn;
    std::weak_ptr<TimerQueue> queue;
};

struct TimerQueue {
    explicit TimerQueue(ErrorGuard& g) : guard(g) {}
    ErrorGuard& guard;
    double now = 0;
    uint64_t nextSeq = 1;
    // Raised before use, so the first advance is number 1 and a heldBack of 0 holds nothing back.
    uint64_t advanceNumber = 0;
    bool advancing = false;
    // The entry whose callback is running. cancel leaves it in the list, and advance removes it
    // afterwards.
    TimerEntry* firing = nullptr;
    std::vector<std::shared_ptr<TimerEntry>> entries;

    void erase(TimerEntry* e) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& p) { return p.get() == e; });
        if (it == entries.end()) return;
        auto victim = std::move(*it); // its callback may own timers that cancel themselves as it goes
        // The list is whole again before the reference is dropped, so an erase nested in the
        // callback's destruction finds it consistent.
        entries.erase(it);
        victim.reset();
    }
    void clear() {
        auto doomed = std::move(entries);
        entries.clear();
        // All are marked before any is released: a callback's destructor that cancels another of
        // these timers then returns early in cancel.
        for (auto& e : doomed)
            e->cancelled = true;
        doomed.clear();
    }
};

struct TimerGroupState {
    std::weak_ptr<TimerQueue> queue;
    std::vector<std::weak_ptr<TimerEntry>> entries;
};

namespace {

std::shared_ptr<TimerEntry> start(const std::shared_ptr<TimerQueue>& q, double delayMs,
                                  std::function<void()> fn, int iterations) {
    if (!q || !fn) return nullptr;
    auto e = std::make_shared<TimerEntry>();
    e->delay = std::max(0.0, delayMs);
    e->due = q->now + e->delay;
    // Negative counts become 0, which repeats forever.
    e->remaining = std::max(0, iterations);
    e->seq = q->nextSeq++;
    // A timer started by a callback waits for the next advance even with delay 0; otherwise
    // callbacks that start one another could keep a single advance from ending.
    e->heldBack = q->advancing ? q->advanceNumber : 0;
    e->fn = std::move(fn);
    e->queue = q;
    q->entries.push_back(e);
    return e;
}

void cancel(const std::shared_ptr<TimerEntry>& e) {
    if (!e || e->cancelled) return;
    e->cancelled = true;
    if (auto q = e->queue.lock()) {
        if (q->firing != e.get()) q->erase(e.get()); // a timer firing now is dropped once its call returns
    }
}

Timer startInGroup(TimerGroupState& group, double delayMs, std::function<void()> fn, int iterations) {
    auto e = start(group.queue.lock(), delayMs, std::move(fn), iterations);
    if (!e) return Timer();
    // Finished and cancelled timers are swept out at each start, so a long-lived group does not
    // pile up dead references.
    std::erase_if(group.entries, [](const auto& w) {
        auto live = w.lock();
        return !live || live->cancelled;
    });
    group.entries.push_back(e);
    return Timer(e);
}

} // namespace

} // namespace detail

Timer& Timer::operator=(Timer&& o) noexcept {
    if (this != &o) {
        // Assigning over a handle cancels the timer it held.
        cancel();
        entry_ = std::move(o.entry_);
        o.entry_.reset();
    }
    return *this;
}

void Timer::cancel() {
    auto e = entry_.lock();
    // The handle is emptied first, because dropping the callback can run code that comes back to
    // it.
    entry_.reset();
    detail::cancel(e);
}

bool Timer::active() const {
    auto e = entry_.lock();
    return e && !e->cancelled;
}

Timers::Timers(ErrorGuard& guard) : queue_(std::make_shared<detail::TimerQueue>(guard)) {}

Timers::~Timers() {
    queue_->clear();
}

Timer Timers::performWithDelay(double delayMs, std::function<void()> fn, int iterations) {
    return Timer(detail::start(queue_, delayMs, std::move(fn), iterations));
}

void Timers::advance(double nowMs) {
    auto& q = *queue_;
    // Time never runs backwards: advancing to 50 after 100 leaves the clock at 100.
    q.now = std::max(q.now, nowMs);
    const uint64_t number = ++q.advanceNumber;
    q.advancing = true;
    // The list is scanned afresh after each call, since a callback may have added or removed
    // entries. The earliest due entry goes first, and next keeps it alive even if its callback
    // clears the queue.
    while (true) {
        std::shared_ptr<detail::TimerEntry> next;
        for (const auto& e : q.entries) {
            if (e->cancelled || e->heldBack == number || e->due > q.now) continue;
            if (!next || e->due < next->due || (e->due == next->due && e->seq < next->seq)) next = e;
        }
        if (!next) break;
        q.firing = next.get();
        q.guard.run([&] { next->fn(); });
        q.firing = nullptr;
        if (!next->cancelled && next->remaining != 1) {
            if (next->remaining > 1) --next->remaining;
            // Counted from the due time, not from now, so late advances cause no drift and missed
            // calls are made up: a repeating delay of 100 started at 0 and advanced straight to
            // 350 fires three times and is next due at 400.
            next->due += next->delay;
            // A repeating timer without a delay fires once per advance, not forever.
            if (next->delay <= 0) next->heldBack = number;
            continue;
        }
        next->cancelled = true;
        q.erase(next.get());
    }
    q.advancing = false;
}

double Timers::now() const {
    return queue_->now;
}

size_t Timers::pending() const {
    size_t n = 0;
    for (const auto& e : queue_->entries)
        n += e->cancelled ? 0 : 1;
    return n;
}

void Timers::cancelAll() {
    queue_->clear();
}

TimerGroup::TimerGroup(const Timers& timers) : state_(std::make_shared<detail::TimerGroupState>()) {
    state_->queue = timers.queue_;
}

TimerGroup& TimerGroup::operator=(TimerGroup&& o) noexcept {
    if (this != &o) {
        cancelAll();
        // The group moved from has no state left; starting a timer on it gives an inactive handle.
        state_ = std::move(o.state_);
    }
    return *this;
}

Timer TimerGroup::performWithDelay(double delayMs, std::function<void()> fn, int iterations) {
    if (!state_) return Timer();
    return detail::startInGroup(*state_, delayMs, std::move(fn), iterations);
}

void TimerGroup::cancelAll() {
    if (!state_) return;
    // Dropping a callback may end other timers of the group; work on a list of our own.
    auto started = std::move(state_->entries);
    state_->entries.clear();
    for (const auto& w : started)
        detail::cancel(w.lock());
}

size_t TimerGroup::pending() const {
    if (!state_) return 0;
    size_t n = 0;
    for (const auto& w : state_->entries) {
        auto e = w.lock();
        n += e && !e->cancelled ? 1 : 0;
    }
    return n;
}

TimerSource::TimerSource(const Timers& timers) : queue_(timers.queue_) {}

TimerSource::TimerSource(const TimerGroup& group) : group_(group.state_), grouped_(true) {}

Timer TimerSource::performWithDelay(double delayMs, std::function<void()> fn, int iterations) const {
    if (!grouped_) return Timer(detail::start(queue_.lock(), delayMs, std::move(fn), iterations));
    auto group = group_.lock();
    // When the group has ended nothing is started, rather than a timer that no group would cancel.
    if (!group) return Timer();
    return detail::startInGroup(*group, delayMs, std::move(fn), iterations);
}

} // namespace engine
