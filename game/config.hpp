// The engine configuration (`config` at the root): what the engine is set up with before any of
// the game runs: the content area, the scaling, the frame rate, the image variants and the app's
// metadata. Plain values, fixed for the run.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/ContentArea.hpp"

namespace game {

struct BuildSettings;

struct EngineConfig {
    int contentWidth = 320;  // content units
    int contentHeight = 480; // content units
    std::string scale = "letterbox";
    int fps = 60;
    // Image suffixes and the content scale from which each is used.
    std::vector<std::pair<std::string, double>> imageSuffix{{"@2x", 1.5}};
    std::vector<std::string> iosNotificationTypes{"badge", "sound", "alert"};
    std::string applicationName = "plinkora";
    std::string applicationVersion = "21.04.01";
    std::string buildMode = "release";
    std::string applicationId; // a setting of the build
};

// The configuration for a portrait screen of the given pixel size: the 320 x 480 area grown along
// the relatively longer axis.
EngineConfig engineConfig(int pixelWidth, int pixelHeight, const BuildSettings& settings);

} // namespace game
