#include "platform/attribution/Attribution.hpp"

#include "engine/sim/PlatformLog.hpp"

namespace platform::attribution {

Attribution::Attribution(engine::sim::PlatformLog& log, const engine::NetworkReachability* network)
    : log_(log), network_(network) {
    if (network_)
        networkBack_ = network_->addListener([this](std::optional<bool>) {
            if (!started_ || connected_ || !network_->reachable()) return;
            connected_ = true;
            log_.write("attribution", "connect");
        });
}

void Attribution::init(Listener listener, const std::optional<std::string>& apiKey, bool userConsent) {
    listener_ = std::move(listener);
    started_ = apiKey && !apiKey->empty();
    nlohmann::json details = {{"userConsent", userConsent}, {"started", started_}};
    details["apiKey"] =
        apiKey ? nlohmann::json("<" + std::to_string(apiKey->size()) + " characters>") : nullptr;
    // Online the opening goes with the start; offline it waits, and the log says when it leaves.
    connected_ = started_ && (!network_ || network_->reachable());
    if (started_ && !connected_) details["waitingForNetwork"] = true;
    log_.write("attribution", "init", details);
}

} // namespace platform::attribution
