#include "platform/attribution/Attribution.hpp"

#include "engine/sim/PlatformLog.hpp"

namespace platform::attribution {

Attribution::Attribution(engine::sim::PlatformLog& log, const engine::NetworkReachability* network)
    : log_(log), opening_(network, [this] { log_.write("attribution", "connect"); }) {}

void Attribution::init(Listener listener, const std::optional<std::string>& apiKey, bool userConsent) {
    listener_ = std::move(listener);
    started_ = apiKey && !apiKey->empty();
    nlohmann::json details = {{"userConsent", userConsent}, {"started", started_}};
    details["apiKey"] =
        apiKey ? nlohmann::json("<" + std::to_string(apiKey->size()) + " characters>") : nullptr;
    // Online the opening goes with the start; offline it waits, and the log says when it leaves.
    if (started_ && !opening_.start()) details["waitingForNetwork"] = true;
    log_.write("attribution", "init", details);
}

} // namespace platform::attribution
