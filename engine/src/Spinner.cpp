/*
 * Builds a ring of dots and turns it step by step while a repeating timer runs. newSpinner places
 * the circles once and inserts the group into its parent; the ring stands still until start is
 * called. Each tick only rotates the group, so the dots keep their places within it.
 */
#include "engine/Spinner.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Display.hpp"

namespace engine {

Spinner::Spinner(std::weak_ptr<DisplayContext> context, TimerSource timers, const SpinnerOptions& options)
    : Group(std::move(context)), timers_(std::move(timers)), options_(options) {
    setPosition(options.x, options.y);
}

void Spinner::start() {
    if (timer_.active()) return;
    // One step is the gap between two neighbouring dots: 12 dots turn 30 degrees at a time.
    const float stepDegrees = 360.0f / float(std::max(1, options_.dots));
    timer_ = timers_.performWithDelay(
        options_.stepMs, [this, stepDegrees] { setRotation(std::fmod(rotation() + stepDegrees, 360.0f)); },
        0);
}

void Spinner::stop() {
    timer_.cancel();
}

std::shared_ptr<Spinner> newSpinner(Group& parent, const TimerSource& timers, const SpinnerOptions& options) {
    auto s = std::make_shared<Spinner>(parent.context(), timers, options);
    const int n = std::max(1, options.dots);
    const float side = std::min(options.width, options.height);
    const float dot = side * 0.09f;
    // For a side of 100, dot is 9 and the centres sit 41 out, 9 short of the edge at 50.
    const float ring = side / 2 - dot;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n - std::numbers::pi / 2;
        auto c = newCircle(*s, float(ring * std::cos(a)), float(ring * std::sin(a)), dot);
        // With 4 dots the first gets 0.3625 of the colour's alpha and the last gets all of it.
        Color color = options.color;
        // The dot that leads is the darkest; the tail fades out behind it.
        color.a *= 0.15f + 0.85f * float(i + 1) / float(n);
        c->setFillColor(color);
    }
    parent.insert(s);
    return s;
}

} // namespace engine
