// The push registration module (helpers/notification): registers the device for remote
// notifications through the engine's notification service, keeps the device's push token, and
// relays every notification event of the engine to one listener as a "notify" record. No screen or
// module of the game loads it; whoever makes it owns it, and with it the notification service and
// its subscription, for the run.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Signal.hpp"
#include "platform/push/NotificationService.hpp"

namespace game {

struct NotifyEvent {
    std::string name = "notify";
    std::string type;    // the engine event's type: "remoteRegistration", "remote", ...
    nlohmann::json data; // the engine's event, whole; null in the record `init` sends off iOS
};

class Notification {
public:
    using Listener = std::function<void(const NotifyEvent&)>;
    using ServiceLoader = std::function<std::unique_ptr<platform::push::NotificationService>()>;

    // `platformName` is the engine's ("ios", "android", ...); the service is loaded by `init`.
    Notification(std::string platformName, ServiceLoader loadService);
    ~Notification();

    // Off iOS the listener hears a "remoteRegistration" record before this returns. `opts` is not read.
    void init(Listener listerner, const nlohmann::json& opts = nullptr);
    // Relays an event without touching the token.
    void networkListener(const nlohmann::json& event);
    void notificationListener(const nlohmann::json& event);

    std::optional<std::string> deviceToken;
    engine::Signal<const NotifyEvent&> eventDispatcher;

private:
    static std::string typeOf(const nlohmann::json& event);

    std::string platformName_;
    ServiceLoader loadService_;
    std::unique_ptr<platform::push::NotificationService> service_;
    engine::ScopedConnection listener_, serviceListener_;
};

} // namespace game
