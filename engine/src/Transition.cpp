/*
 * Moves display object properties from their current values to given targets over time.
 * Transitions::to records one channel per target, start reads the values to begin from and takes
 * those properties away from earlier transitions, and advance writes the eased values and runs
 * completions. Cancelling only marks an entry as ended; advance skips it and later drops it from
 * the list. Objects are held weakly, so a transition does not keep its object alive.
 */
#include "engine/Transition.hpp"

#include <algorithm>

#include "engine/DisplayObject.hpp"
#include "engine/ErrorGuard.hpp"

namespace engine {

namespace detail {

// A new value needs a case in both read and write, and an add call in Transitions::to.
enum class Property { X, Y, XScale, YScale, Alpha, Rotation };

struct Channel {
    Property property;
    float from = 0, to = 0;
    // Turns false when a later transition of the same object takes this property over.
    bool active = true;
};

struct TransitionEntry {
    std::weak_ptr<DisplayObject> object;
    const DisplayObject* identity = nullptr; // for matching only, never dereferenced
    TransitionParams params;
    double start = 0;
    bool started = false;
    bool ended = false;
    std::vector<Channel> channels;
};

} // namespace detail

namespace {

using detail::Property;

float read(const DisplayObject& o, Property p) {
    switch (p) {
    case Property::X:
        return o.x();
    case Property::Y:
        return o.y();
    case Property::XScale:
        return o.xScale();
    case Property::YScale:
        return o.yScale();
    case Property::Alpha:
        return o.alpha();
    case Property::Rotation:
        return o.rotation();
    }
    return 0;
}

void write(DisplayObject& o, Property p, float v) {
    switch (p) {
    case Property::X:
        o.setX(v);
        break;
    case Property::Y:
        o.setY(v);
        break;
    case Property::XScale:
        o.setXScale(v);
        break;
    case Property::YScale:
        o.setYScale(v);
        break;
    case Property::Alpha:
        o.setAlpha(v);
        break;
    case Property::Rotation:
        o.setRotation(v);
        break;
    }
}

} // namespace

void TransitionHandle::cancel() {
    // The object keeps the values it has reached, and onComplete is not run.
    if (auto e = entry_.lock()) e->ended = true;
    entry_.reset();
}

bool TransitionHandle::active() const {
    auto e = entry_.lock();
    return e && !e->ended && !e->object.expired();
}

Transitions::Transitions(ErrorGuard& guard) : guard_(guard) {}
Transitions::~Transitions() = default;

TransitionHandle Transitions::to(const std::shared_ptr<DisplayObject>& object, TransitionParams params) {
    if (!object) return TransitionHandle();
    auto e = std::make_shared<detail::TransitionEntry>();
    e->object = object;
    e->identity = object.get();
    // With a delay of 200 at time 1000 the entry waits for 1200, and its start values are read at
    // the first advance from then on.
    e->start = now_ + std::max(0.0, params.delay);
    auto add = [&](const std::optional<float>& target, Property p) {
        // from stays 0 until start reads the object's value.
        if (target) e->channels.push_back(detail::Channel{p, 0, *target, true});
    };
    add(params.x, Property::X);
    add(params.y, Property::Y);
    add(params.xScale, Property::XScale);
    add(params.yScale, Property::YScale);
    add(params.alpha, Property::Alpha);
    add(params.rotation, Property::Rotation);
    // Moved only after the delay and the targets above have been read from it.
    e->params = std::move(params);
    entries_.push_back(e);
    // Without a delay it starts now: its start values are the object's values at this moment.
    if (e->start <= now_) start(*e, *object);
    return TransitionHandle(e);
}

void Transitions::start(detail::TransitionEntry& e, const DisplayObject& object) {
    e.started = true;
    for (auto& c : e.channels)
        c.from = read(object, c.property);
    // Starting takes these properties over from any earlier transition of the object.
    for (const auto& other : entries_) {
        // Transitions still waiting for their delay keep their channels; they take the properties
        // over when their own start comes.
        if (other.get() == &e || other->ended || !other->started || other->identity != e.identity) continue;
        for (auto& oc : other->channels)
            for (const auto& c : e.channels)
                if (oc.property == c.property) oc.active = false;
        // An earlier transition of x and y that loses x goes on with y. Once it has lost its last
        // channel it ends without running onComplete.
        if (std::none_of(other->channels.begin(), other->channels.end(),
                         [](const auto& c) { return c.active; }))
            other->ended = true;
    }
}

void Transitions::cancelAll(const DisplayObject& object) {
    // Only marks, never erases, so a completion may call this while advance is walking the list.
    for (auto& e : entries_)
        if (e->identity == &object) e->ended = true;
}

void Transitions::cancelAll() {
    for (auto& e : entries_)
        e->ended = true;
}

void Transitions::advance(double nowMs) {
    now_ = std::max(now_, nowMs);
    // Transitions made by a completion are appended and wait for the next advance; nothing leaves
    // the list before the loop ends. Each entry is held by value: a completion may grow the list.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        const std::shared_ptr<detail::TransitionEntry> e = entries_[i];
        if (e->ended) continue;
        auto object = e->object.lock();
        if (!object) {
            e->ended = true;
            continue;
        }
        if (now_ < e->start) continue;
        if (!e->started) start(*e, *object);
        const double time = e->params.time;
        // Started at 1000 with time 400, at 1100 the progress is 0.25. A time of 0 or less
        // finishes at once.
        const float progress = time > 0 ? float(std::clamp((now_ - e->start) / time, 0.0, 1.0)) : 1.0f;
        const bool done = progress >= 1.0f;
        const float eased = done ? 1.0f : e->params.easing(progress);
        for (const auto& c : e->channels) {
            if (!c.active) continue;
            // From 10 to 30 with eased 0.25 gives 15. The last step writes the target itself, so
            // neither rounding nor the easing function can leave the object short of it.
            write(*object, c.property, done ? c.to : c.from + (c.to - c.from) * eased);
        }
        if (done) {
            // Set before the completion runs, so the handle is already inactive there and a
            // transition started in it does not count this one as running.
            e->ended = true;
            if (e->params.onComplete) guard_.run([&] { e->params.onComplete(); });
        }
    }
    std::erase_if(entries_, [](const auto& e) { return e->ended; });
}

size_t Transitions::active() const {
    size_t n = 0;
    // Includes transitions still waiting for their delay.
    for (const auto& e : entries_)
        n += (!e->ended && !e->object.expired()) ? 1 : 0;
    return n;
}

} // namespace engine
