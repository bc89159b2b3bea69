// A headless engine run for the gameplay tests: a runtime whose screen gives the wanted content
// area, with touches and the clock driven by hand.
#pragma once

#include <memory>

#include "engine/Runtime.hpp"
#include "engine/ResourceDir.hpp"

namespace game::testing {

// A portrait screen whose content area is width x height (320 x 480, 360 x 480, 320 x 570 ...).
inline engine::DeviceProfile deviceFor(int contentWidth, int contentHeight) {
    engine::DeviceProfile d;
    // Twice the content size keeps the letterbox rule exact: 640 x 1140 gives 320 x 570.
    d.screenWidth = contentWidth * 2;
    d.screenHeight = contentHeight * 2;
    return d;
}

inline std::unique_ptr<engine::Runtime> makeRuntime(int contentWidth = 320, int contentHeight = 480) {
    engine::RuntimeConfig config;
    config.device = deviceFor(contentWidth, contentHeight);
    config.resourceDirectory = PLINKORA_RESOURCE_DIR;
    config.clockStartEpochSeconds = 1'700'000'000.0;
    return std::make_unique<engine::Runtime>(std::move(config));
}

inline void touch(engine::Runtime& rt, engine::TouchPhase phase, float x, float y, int id = 0) {
    engine::TouchEvent e;
    e.phase = phase;
    e.x = x;
    e.y = y;
    e.id = id;
    rt.touch(e);
}

// A press and release at one point.
inline void tap(engine::Runtime& rt, float x, float y) {
    touch(rt, engine::TouchPhase::Began, x, y);
    touch(rt, engine::TouchPhase::Ended, x, y);
}

inline void drag(engine::Runtime& rt, float x0, float y0, float x1, float y1, int steps = 4) {
    touch(rt, engine::TouchPhase::Began, x0, y0);
    for (int i = 1; i <= steps; ++i)
        touch(rt, engine::TouchPhase::Moved, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    touch(rt, engine::TouchPhase::Ended, x1, y1);
}

} // namespace game::testing
