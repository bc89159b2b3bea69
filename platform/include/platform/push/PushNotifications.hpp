// Stand-in for the push-notification service the hub starts at every start-up: a start with the
// service's app id, the sender number and a callback that receives each notification (its message,
// its additional data, and whether the app was active). The start is logged with the app id and
// sender number shown only by their form. The start registers the device with the service, which
// needs the network: offline the registration waits, and is logged as "registered" when the
// network is back. `deliver` plays a
// notification arriving, for tests and scripted runs. Owned by the hub's push glue for the run.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/SentWhenOnline.hpp"

namespace engine::sim {
class PlatformLog;
}

namespace platform::push {

class PushNotifications {
public:
    using Callback = std::function<void(const nlohmann::json& message, const nlohmann::json& additionalData,
                                        bool isActive)>;

    // Without `network` the service is always reachable.
    explicit PushNotifications(engine::sim::PlatformLog& log,
                               const engine::NetworkReachability* network = nullptr);

    void init(const std::string& appId, const std::string& senderId, Callback callback);
    bool started() const { return started_; }
    bool registered() const { return registration_.sent(); }
    // A notification arrives; nothing happens before the start.
    void deliver(const nlohmann::json& message, const nlohmann::json& additionalData, bool isActive);

private:
    engine::sim::PlatformLog& log_;
    Callback callback_;
    bool started_ = false;
    SentWhenOnline registration_;
};

} // namespace platform::push
