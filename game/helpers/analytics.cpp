/*
 * Turns game events and errors into calls on the analytics SDK. Starting is a one-way gate: until
 * init has accepted the platform, the keys and the SDK, both reporting methods return without
 * touching the SDK, which may be null. Event parameters are flattened into the id by value alone,
 * so their order carries the meaning.
 */
#include "game/helpers/analytics.hpp"

#include <cmath>

namespace game {

namespace {

// A parameter's value as it appears in an id: a text as it is, a number in its decimal form.
// Null has no value and adds nothing.
std::optional<std::string> valueText(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_float()) {
        // Whole floats lose their fraction: 12.0 becomes "12", while 2.5 falls through to the JSON
        // dump. The bound of 9e15 lies below 2^53, so the cast to int64_t is exact and cannot
        // overflow.
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return std::to_string(int64_t(d));
    }
    // The replace handler keeps invalid UTF-8 inside a nested value from throwing.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

Analytics::Analytics(std::unique_ptr<platform::analytics::AnalyticsSdk> sdk) : sdk_(std::move(sdk)) {}

void Analytics::init(const AnalyticsInitOptions& given) {
    // Kept even when the module stays unstarted.
    options = given;
    if (given.platform == "simulator" || !given.analyticsIds || !sdk_) return;
    analyticsStarted = true;
    sdk_->configureAutoDetectAppVersion(true);
    sdk_->initialize(given.analyticsIds->gameKey, given.analyticsIds->gameSecret);
}

std::string Analytics::designEventId(const std::string& eventName,
                                     const std::optional<nlohmann::json>& params) {
    std::string id = eventName;
    if (!params || !params->is_object()) return id;
    // A JSON object iterates by sorted key, not by insertion: for "end" with score 12.0 and level
    // 3 the id is "end:3:12". A null is skipped without a placeholder, so later values move up one
    // position.
    for (const auto& value : *params)
        if (auto text = valueText(value)) id += ":" + *text;
    return id;
}

void Analytics::publishEvent(const std::string& eventName, const std::optional<nlohmann::json>& params) {
    if (!analyticsStarted) return;
    sdk_->addDesignEvent(designEventId(eventName, params));
}

void Analytics::logError(const std::string& error, const std::string& message) {
    if (!analyticsStarted) return;
    sdk_->addErrorEvent(platform::analytics::Severity::Error, error + " Message:" + message);
}

} // namespace game
