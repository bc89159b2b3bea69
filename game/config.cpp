/*
 * Turns a screen's pixel size into engine settings: EngineConfig's default area is grown to the
 * screen's shape, and forEngine then copies the fields the engine takes, leaving the notification
 * types, application name and build mode behind.
 */
#include "game/config.hpp"

namespace game {

EngineConfig engineConfig(int pixelWidth, int pixelHeight) {
    EngineConfig config;
    const auto area =
        engine::ContentArea::grow({config.contentWidth, config.contentHeight}, pixelWidth, pixelHeight);
    config.contentWidth = area.width;
    config.contentHeight = area.height;
    return config;
}

engine::AppConfig appConfig(int pixelWidth, int pixelHeight) {
    return engineConfig(pixelWidth, pixelHeight).forEngine();
}

engine::AppConfig EngineConfig::forEngine() const {
    engine::AppConfig app;
    app.content = {contentWidth, contentHeight};
    app.scale = scale;
    app.fps = fps;
    app.imageSuffixes = imageSuffix;
    app.appVersion = applicationVersion;
    return app;
}

} // namespace game
