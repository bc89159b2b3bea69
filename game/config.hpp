// The engine configuration (`config` at the root): what the engine is set up with before any of
// the game runs: the content area, the scaling, the frame rate, the image variants and the app's
// metadata. Plain values, fixed for the run; the simulator takes the engine's part of it at start.
// The application identifier is a setting of the build (BuildSettings::applicationId).
#pragma once

#include <string>
#include <vector>

#include "engine/AppConfig.hpp"

namespace game {

struct EngineConfig {
    int contentWidth = 320;  // content units
    int contentHeight = 480; // content units
    engine::ScaleMode scale = engine::ScaleMode::Letterbox;
    int fps = 60;
    // Image suffixes and the content scale from which each is used.
    std::vector<engine::ImageSuffix> imageSuffix{{"@2x", 1.5}};
    std::vector<std::string> iosNotificationTypes{"badge", "sound", "alert"};
    std::string applicationName = "plinkora";
    std::string applicationVersion = "21.04.01";
    std::string buildMode = "release";

    // What the engine reads of it.
    engine::AppConfig forEngine() const;
};

// The configuration for a portrait screen of the given pixel size: the 320 x 480 area grown along
// the relatively longer axis, so that letterboxing leaves no bars.
EngineConfig engineConfig(int pixelWidth, int pixelHeight);
// The engine's part of it for that screen: what the game's entry hands to the simulator.
engine::AppConfig appConfig(int pixelWidth, int pixelHeight);

} // namespace game
