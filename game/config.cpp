#include "game/config.hpp"

#include "game/helpers/buildSettings.hpp"

namespace game {

EngineConfig engineConfig(int pixelWidth, int pixelHeight, const BuildSettings& settings) {
    EngineConfig config;
    const auto area = engine::ContentArea::forScreen(pixelWidth, pixelHeight);
    config.contentWidth = area.width;
    config.contentHeight = area.height;
    config.applicationId = settings.applicationId;
    return config;
}

} // namespace game
