// The app's engine configuration: what the engine is set up with before any of the game runs: the
// content area and its scaling, the frame rate, the image variants and the app's version. The game
// hands it to the simulator at start; the Runtime keeps its own copy, fixed for the run.
#pragma once

#include <string>
#include <vector>

#include "engine/ContentArea.hpp"

namespace engine {

// Images with this suffix before the extension ("tiles@2x.png") are used from this content scale
// (pixels per content unit) upwards.
struct ImageSuffix {
    std::string suffix;
    double minScale = 1;
};

struct AppConfig {
    ContentSize content; // content units
    ScaleMode scale = ScaleMode::Letterbox;
    int fps = 60; // frames per second
    std::vector<ImageSuffix> imageSuffixes{{"@2x", 1.5}};
    std::string appVersion; // the app's version text, as the platform reports it

    double frameMs() const { return 1000.0 / double(fps > 0 ? fps : 1); }

    // What the simulator runs with when the game gives no configuration: the defaults above with
    // the content area grown to the screen's shape.
    static AppConfig simulatorDefaults(int pixelWidth, int pixelHeight);
};

} // namespace engine
