#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

SdkStandIn::SdkStandIn(std::string key, std::string displayName, const AdNetworkHost& host)
    : network_(std::move(key), std::move(displayName), host) {}

std::string SdkStandIn::redacted(const std::string& secret) {
    if (secret.empty()) return "";
    return "[" + std::to_string(secret.size()) + " characters]";
}

void SdkStandIn::report(const nlohmann::json& event) {
    network_.log("report", event);
    if (listener_) listener_(event);
}

void SdkStandIn::reportLater(nlohmann::json event) {
    network_.after(0, [this, event = std::move(event)] { report(event); });
}

void SdkStandIn::whenStarted(std::function<void()> fn) {
    if (network_.started())
        fn();
    else
        startQueue_.push_back(std::move(fn));
}

void SdkStandIn::runStartedQueue() {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& fn : queue)
        fn();
}

} // namespace platform::ads
