// Stand-in for the install-attribution service: a start with a listener, the service's API key
// (absent where the build has none: the simulator) and the player's consent. It logs the start,
// showing the key only by its length; without a key it does not start. It sends the app nothing
// back. Owned by the hub's attribution glue for the run.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::sim {
class PlatformLog;
}

namespace platform::attribution {

class Attribution {
public:
    using Listener = std::function<void(const nlohmann::json& event)>;

    explicit Attribution(engine::sim::PlatformLog& log);

    void init(Listener listener, const std::optional<std::string>& apiKey, bool userConsent);
    bool started() const { return started_; }

private:
    engine::sim::PlatformLog& log_;
    Listener listener_;
    bool started_ = false;
};

} // namespace platform::attribution
