/*
 * Default configuration for a simulated screen, where only the content area depends on pixel size.
 */
#include "engine/AppConfig.hpp"

namespace engine {

AppConfig AppConfig::simulatorDefaults(int pixelWidth, int pixelHeight) {
    AppConfig config;
    config.content = ContentArea::grow(config.content, pixelWidth, pixelHeight);
    return config;
}

} // namespace engine
