// What the hub needs of the analytics module (helpers/analytics): its start record and the
// interface it implements. The hub creates it in its start-up (never for an under-age player)
// through the factory in ServiceFactories and keeps it in the context's `analytics` slot for the
// run; while the slot is empty every report goes nowhere.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/helpers/gameSettings.hpp"

namespace game {

struct AnalyticsInitOptions {
    std::string platform;
    bool debugMode = false;
    std::optional<AnalyticsKeys> analyticsIds; // absent on "ios"
};

class AnalyticsModule {
public:
    virtual ~AnalyticsModule() = default;
    virtual void init(const AnalyticsInitOptions& options) = 0;
    // `params`: a map from parameter name to a text or a number, or absent.
    virtual void publishEvent(const std::string& eventName, const std::optional<nlohmann::json>& params) = 0;
    virtual void logError(const std::string& error, const std::string& message) = 0;
};

} // namespace game
