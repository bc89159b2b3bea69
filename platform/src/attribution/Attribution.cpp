#include "platform/attribution/Attribution.hpp"

#include "engine/sim/PlatformLog.hpp"

namespace platform::attribution {

Attribution::Attribution(engine::sim::PlatformLog& log) : log_(log) {}

void Attribution::init(Listener listener, const std::optional<std::string>& apiKey, bool userConsent) {
    listener_ = std::move(listener);
    started_ = apiKey && !apiKey->empty();
    nlohmann::json details = {{"userConsent", userConsent}, {"started", started_}};
    details["apiKey"] =
        apiKey ? nlohmann::json("<" + std::to_string(apiKey->size()) + " characters>") : nullptr;
    log_.write("attribution", "init", details);
}

} // namespace platform::attribution
