// Stand-in for the install-attribution service: a start with a listener, the service's API key
// (absent where the build has none: the simulator) and the player's consent. It logs the start,
// showing the key only by its length; without a key it does not start. A started service reports
// the app's opening to its server with the start; offline that report waits, and is logged as
// "connect" when the network is back. It sends the app nothing back. Owned by the hub's attribution glue for
// the run.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/SentWhenOnline.hpp"

namespace engine::sim {
class PlatformLog;
}

namespace platform::attribution {

class Attribution {
public:
    using Listener = std::function<void(const nlohmann::json& event)>;

    // Without `network` the service is always reachable.
    explicit Attribution(engine::sim::PlatformLog& log, const engine::NetworkReachability* network = nullptr);

    void init(Listener listener, const std::optional<std::string>& apiKey, bool userConsent);
    bool started() const { return started_; }
    bool connected() const { return opening_.sent(); } // the opening has reached the service

private:
    engine::sim::PlatformLog& log_;
    Listener listener_;
    bool started_ = false;
    SentWhenOnline opening_;
};

} // namespace platform::attribution
