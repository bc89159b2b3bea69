// Stand-in for the analytics service's SDK: it can detect the app's version by itself, starts with
// a game key and a game secret, and sends design events (an event id) and error events (a severity
// and a message). It writes each call to the platform log; the key and the secret appear there only
// as their lengths. Reports made before the start are dropped, as the real SDK drops them. While
// the device is offline the SDK keeps the events it is given and sends them together once the
// network is back. Owned by the analytics module for the run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/NetworkReachability.hpp"

namespace engine::sim {
class PlatformLog;
}

namespace platform::analytics {

enum class Severity { Debug, Info, Warning, Error, Critical };

std::string_view severityName(Severity severity);

class AnalyticsSdk {
public:
    // `appVersion` is what the SDK finds when it detects the version by itself; without `network`
    // the service is always reachable.
    AnalyticsSdk(engine::sim::PlatformLog& log, std::string appVersion,
                 const engine::NetworkReachability* network = nullptr);

    void configureAutoDetectAppVersion(bool enabled);
    void initialize(const std::string& gameKey, const std::string& gameSecret);
    void addDesignEvent(const std::string& eventId);
    void addErrorEvent(Severity severity, const std::string& message);

    bool initialized() const { return initialized_; }
    std::size_t queued() const { return queued_; } // events kept until the network is back

private:
    // Logs the call; an event of a started SDK waits while the device is offline.
    void add(const char* call, nlohmann::json details);
    void sendQueued();

    engine::sim::PlatformLog& log_;
    std::string appVersion_;
    const engine::NetworkReachability* network_;
    engine::ScopedConnection networkBack_;
    bool detectVersion_ = false;
    bool initialized_ = false;
    std::size_t queued_ = 0;
};

} // namespace platform::analytics
