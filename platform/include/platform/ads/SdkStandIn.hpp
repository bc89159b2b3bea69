// The common part of every ad SDK stand-in: its simulated network, the listener the app gave it,
// and the platform-log lines of its calls and reports. Each SDK's facade derives from it and
// speaks its own SDK's vocabulary on top. Owned by AdNetworks for the run.
#pragma once

#include <functional>
#include <optional>
#include <span>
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

    // One ad type by the name an SDK gives it, and the kind of ad it is.
    struct AdTypeName {
        const char* name;
        AdKind kind;
    };
    // What an SDK calls each network event in its records.
    struct SlotPhases {
        const char* loaded;
        const char* failed;
        const char* displayed;
        const char* clicked;
        const char* rewarded;
        const char* closed;
    };

    virtual ~SdkStandIn() = default;
    SimulatedAdNetwork& network() { return network_; }
    const SimulatedAdNetwork& network() const { return network_; }

    // App keys, unit ids and SDK keys are secrets of the deployment: logs show only their length.
    static std::string redacted(const std::string& secret);

protected:
    SdkStandIn(std::string key, std::string displayName, const AdNetworkHost& host);
    // An SDK whose reports are records {"name" recordName, "phase", "type"} and whose ad types are
    // adTypes (a table that lives for the run).
    SdkStandIn(std::string key, std::string displayName, const AdNetworkHost& host, std::string recordName,
               std::span<const AdTypeName> adTypes);

    // The kind of an ad type by the SDK's own name for it; none for a name it does not know.
    std::optional<AdKind> kindOf(const std::string& adType) const;
    std::span<const AdTypeName> adTypes() const { return adTypes_; }
    nlohmann::json slotRecord(const char* phase, const std::string& type) const;
    // The error record of a show that had nothing to show, reported after the call.
    void reportShowFailedLater(const std::string& adType);
    // Logs a question about an ad type (call with the type and the answer) and answers whether the
    // type is one the SDK knows and is loaded.
    bool answerLoaded(std::string_view call, const std::string& adType) const;
    // Reports the record of a network event under the SDK's name for it (a failed load an error).
    void reportSlot(const SlotEvent& e, const SlotPhases& phases);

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
    std::string recordName_;
    std::span<const AdTypeName> adTypes_;
};

} // namespace platform::ads
