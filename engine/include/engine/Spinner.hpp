// The activity spinner widget: a ring of anti-aliased dots of fading opacity that turns in steps
// while started. A group (50 x 50 content units by default) made by newSpinner; its turning is a
// repeating timer that the spinner owns, so it ends with the spinner, and that it starts from the
// source it was given (a scene's timers end it when the scene hides).
#pragma once

#include <memory>

#include "engine/Group.hpp"
#include "engine/Timer.hpp"

namespace engine {

struct SpinnerOptions {
    float x = 0, y = 0; // centre
    float width = 50, height = 50;
    Color color = Color{0.25f, 0.25f, 0.25f, 1};
    int dots = 12;
    double stepMs = 1000.0 / 12; // one dot further per step: a turn a second
};

class Spinner : public Group {
public:
    Spinner(std::weak_ptr<DisplayContext> context, TimerSource timers, const SpinnerOptions& options);
    void start();
    void stop();
    bool isSpinning() const { return timer_.active(); }

private:
    TimerSource timers_;
    SpinnerOptions options_;
    Timer timer_;
};

std::shared_ptr<Spinner> newSpinner(Group& parent, const TimerSource& timers,
                                    const SpinnerOptions& options = {});

} // namespace engine
