// Transitions: to(object, params) animates some of an object's x, y, xScale, yScale, alpha and
// rotation from their values when it starts (after its delay) to the targets, over a time, with an
// easing, then calls onComplete. A transition holds its object weakly and ends silently once the
// object is gone. cancel() stops it without onComplete; so does a later transition of the same
// object on the same property when it starts (it takes that property over; a transition left with no
// property ends silently). A transition without a delay starts when it is made. Transitions is
// owned by the Runtime; handles may outlive it harmlessly.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Easing.hpp"

namespace engine {

class DisplayObject;
class ErrorGuard;

struct TransitionParams {
    std::optional<float> x, y, xScale, yScale, alpha, rotation;
    double time = 500; // ms
    double delay = 0;  // ms
    Easing easing = easing::linear;
    std::function<void()> onComplete;
};

namespace detail {
struct TransitionEntry;
}

class TransitionHandle {
public:
    TransitionHandle() = default;
    explicit TransitionHandle(std::weak_ptr<detail::TransitionEntry> e) : entry_(std::move(e)) {}
    void cancel();
    bool active() const;

private:
    std::weak_ptr<detail::TransitionEntry> entry_;
};

class Transitions {
public:
    explicit Transitions(ErrorGuard& guard);
    ~Transitions();
    Transitions(const Transitions&) = delete;
    Transitions& operator=(const Transitions&) = delete;

    TransitionHandle to(const std::shared_ptr<DisplayObject>& object, TransitionParams params);
    // Cancels every transition of the object.
    void cancelAll(const DisplayObject& object);
    void cancelAll();
    // Moves every transition to nowMs; completions run in the order the transitions were made.
    void advance(double nowMs);
    double now() const { return now_; }
    size_t active() const;

private:
    void start(detail::TransitionEntry& entry, const DisplayObject& object);
    ErrorGuard& guard_;
    double now_ = 0;
    std::vector<std::shared_ptr<detail::TransitionEntry>> entries_;
};

} // namespace engine
