// A run on a 320 x 480 screen (one pixel per content unit) with helpers that touch it and step its
// clock, shared by the widget tests.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/Runtime.hpp"

namespace widgettest {

class WidgetRun : public ::testing::Test {
protected:
    WidgetRun() {
        engine::RuntimeConfig c;
        c.device.screenWidth = 320;
        c.device.screenHeight = 480;
        runtime = std::make_unique<engine::Runtime>(std::move(c));
    }

    engine::Group& root() { return runtime->stage().root(); }

    void touch(engine::TouchPhase phase, float x, float y, int id = 0) {
        engine::TouchEvent e;
        e.phase = phase;
        e.x = x;
        e.y = y;
        e.id = id;
        runtime->touch(e);
    }
    void down(float x, float y) { touch(engine::TouchPhase::Began, x, y); }
    void move(float x, float y) { touch(engine::TouchPhase::Moved, x, y); }
    void up(float x, float y) { touch(engine::TouchPhase::Ended, x, y); }

    // A finger dragging from y0 to y1 at x, one move per frame of `stepY` units; it lifts at once
    // (a flick) unless restMs is given.
    void drag(float x, float y0, float y1, float stepY, double restMs = 0) {
        down(x, y0);
        const float dir = y1 > y0 ? 1.0f : -1.0f;
        float y = y0;
        while ((y1 - y) * dir > 0) {
            runtime->step();
            y += dir * stepY;
            if ((y1 - y) * dir < 0) y = y1;
            move(x, y);
        }
        if (restMs > 0) runtime->runFor(restMs);
        up(x, y1);
    }

    std::unique_ptr<engine::Runtime> runtime;
};

} // namespace widgettest
