// The common part of every ad SDK stand-in: its simulated network, the listener the app gave it,
// and the platform-log lines of its calls and reports. Each SDK's facade derives from it and
// speaks its own SDK's vocabulary on top. Owned by AdNetworks for the run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads/SimulatedAdNetwork.hpp"

namespace platform::ads {

class SdkStandIn {
public:
    // Reports of the SDKs that hand them over as records.
    using Listener = std::function<void(const nlohmann::json& event)>;

    // SDKs that keep their own ads loaded try again this long after a load brought nothing.
    static constexpr double kRetryMs = 15000;

    virtual ~SdkStandIn() = default;
    SimulatedAdNetwork& network() { return network_; }
    const SimulatedAdNetwork& network() const { return network_; }

    // App keys, unit ids and SDK keys are secrets of the deployment: logs show only their length.
    static std::string redacted(const std::string& secret);

protected:
    SdkStandIn(std::string key, std::string displayName, const AdNetworkHost& host);

    // A call the app made, with what it passed.
    void logCall(std::string_view call, const nlohmann::json& args = nlohmann::json::object()) const {
        network_.log(call, args);
    }
    // A report to the app's listener, logged first.
    void report(const nlohmann::json& event);
    // A report that follows a call: it comes later, never inside the call.
    void reportLater(nlohmann::json event);
    // Runs fn now when the network has started, else as soon as it has (in the order asked).
    void whenStarted(std::function<void()> fn);
    void runStartedQueue();

    SimulatedAdNetwork network_;
    Listener listener_;

private:
    std::vector<std::function<void()>> startQueue_;
};

} // namespace platform::ads
