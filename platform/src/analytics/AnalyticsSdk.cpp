/*
 * Records analytics calls in the platform log instead of sending them. Each event goes through
 * add, which marks it as dropped before initialization or as queued while offline. The queue is
 * just a counter, which the network listener writes out and clears when the network returns.
 */
#include "platform/analytics/AnalyticsSdk.hpp"

#include "engine/sim/PlatformLog.hpp"

namespace platform::analytics {

using nlohmann::json;

namespace {

constexpr std::string_view kSource = "analytics";

// The log shows that a secret was given, never the secret.
std::string lengthOnly(const std::string& secret) {
    return "<" + std::to_string(secret.size()) + " characters>";
}

} // namespace

std::string_view severityName(Severity severity) {
    switch (severity) {
    case Severity::Debug:
        return "Debug";
    case Severity::Info:
        return "Info";
    case Severity::Warning:
        return "Warning";
    case Severity::Error:
        return "Error";
    case Severity::Critical:
        return "Critical";
    }
    // Reached when the value matches no enumerator, for example after a cast from an integer.
    return "Error";
}

AnalyticsSdk::AnalyticsSdk(engine::sim::PlatformLog& log, std::string appVersion,
                           const engine::NetworkReachability* network)
    : log_(log), appVersion_(std::move(appVersion)), network_(network) {
    if (network_)
        networkBack_ = network_->addListener([this](std::optional<bool>) {
            // The listener's argument is ignored and the state asked afresh, so a change to
            // offline sends nothing.
            if (network_->reachable()) sendQueued();
        });
}

void AnalyticsSdk::configureAutoDetectAppVersion(bool enabled) {
    detectVersion_ = enabled;
    log_.write(kSource, "configureAutoDetectAppVersion", {{"enabled", enabled}});
}

void AnalyticsSdk::initialize(const std::string& gameKey, const std::string& gameSecret) {
    const bool accepted = !gameKey.empty() && !gameSecret.empty();
    json details = {
        {"gameKey", lengthOnly(gameKey)}, {"gameSecret", lengthOnly(gameSecret)}, {"started", accepted}};
    // The version is read into the entry here, so configureAutoDetectAppVersion has to be called
    // before initialize to affect it.
    if (detectVersion_) details["appVersion"] = appVersion_;
    log_.write(kSource, "initialize", details);
    // Once accepted, it stays so: a later call with an empty key logs started as false but does
    // not stop events.
    initialized_ = initialized_ || accepted;
}

void AnalyticsSdk::add(const char* call, json details) {
    // Tested before the network, so an event that is both early and offline is dropped and never
    // counted as queued.
    if (!initialized_) {
        details["dropped"] = "not initialized";
    } else if (!engine::reachable(network_)) {
        details["queued"] = "offline";
        ++queued_;
    }
    log_.write(kSource, call, details);
}

void AnalyticsSdk::sendQueued() {
    // Three events queued offline give one entry with events 3; a further call finds zero and
    // writes nothing.
    if (queued_ == 0) return;
    log_.write(kSource, "sendQueued", {{"events", queued_}});
    queued_ = 0;
}

void AnalyticsSdk::addDesignEvent(const std::string& eventId) {
    add("addDesignEvent", {{"eventId", eventId}});
}

void AnalyticsSdk::addErrorEvent(Severity severity, const std::string& message) {
    add("addErrorEvent", {{"severity", severityName(severity)}, {"message", message}});
}

} // namespace platform::analytics
