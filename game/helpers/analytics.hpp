// The analytics module (helpers/analytics): names the game's design events and error reports and
// sends them through the analytics SDK, once `init` has started it. The hub makes it at start-up
// (never for an under-age player), keeps it in the context's `analytics` slot and is its only
// caller; it lives for the run.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/helpers/analyticsModule.hpp"
#include "platform/analytics/AnalyticsSdk.hpp"

namespace game {

class Analytics : public AnalyticsModule {
public:
    explicit Analytics(std::unique_ptr<platform::analytics::AnalyticsSdk> sdk);

    // Not in the simulator and not without keys (iOS): there the module stays unstarted.
    void init(const AnalyticsInitOptions& options) override;
    // One design event: the name, then ":" and each parameter's value.
    void publishEvent(const std::string& eventName, const std::optional<nlohmann::json>& params) override;
    // One error event of severity "Error": "<error> Message:<message>".
    void logError(const std::string& error, const std::string& message) override;

    bool analyticsStarted = false;
    std::optional<AnalyticsInitOptions> options;

    // The design-event id of an event and its parameters.
    static std::string designEventId(const std::string& eventName,
                                     const std::optional<nlohmann::json>& params);

private:
    std::unique_ptr<platform::analytics::AnalyticsSdk> sdk_;
};

} // namespace game
