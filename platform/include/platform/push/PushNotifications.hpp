// Stand-in for the push-notification service the hub starts at every start-up: a start with the
// service's app id, the sender number and a callback that receives each notification (its message,
// its additional data, and whether the app was active). The start is logged with the app id and
// sender number shown only by their form; `deliver` plays a notification arriving, for tests and
// scripted runs. Owned by the hub's push glue for the run.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::sim {
class PlatformLog;
}

namespace platform::push {

class PushNotifications {
public:
    using Callback = std::function<void(const nlohmann::json& message, const nlohmann::json& additionalData,
                                        bool isActive)>;

    explicit PushNotifications(engine::sim::PlatformLog& log);

    void init(const std::string& appId, const std::string& senderId, Callback callback);
    bool started() const { return started_; }
    // A notification arrives; nothing happens before the start.
    void deliver(const nlohmann::json& message, const nlohmann::json& additionalData, bool isActive);

private:
    engine::sim::PlatformLog& log_;
    Callback callback_;
    bool started_ = false;
};

} // namespace platform::push
