// Stand-in for the engine's notification service: it registers the device for remote
// notifications, gives the device's push token on request, and hands every notification event
// (a record with a `type`, and for "remoteRegistration" a `token`) to its listeners. On iOS the
// token is known only once a registration has completed, which it reports later with a
// "remoteRegistration" event; elsewhere the token is there from the start. The token is made from
// the device id, so one device keeps one token. Calls and events go to the platform log. Owned by
// whoever loads it (the push registration module) for the run.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Signal.hpp"
#include "engine/Timer.hpp"

namespace engine {
class Runtime;
namespace sim {
class PlatformLog;
}
} // namespace engine

namespace platform::push {

class NotificationService {
public:
    using Listener = std::function<void(const nlohmann::json& event)>;
    static constexpr double kRegistrationMs = 300; // from the request to the "remoteRegistration" event

    NotificationService(engine::Runtime& runtime, engine::sim::PlatformLog& log);

    void registerForPushNotifications(const nlohmann::json& options);
    std::optional<std::string> getDeviceToken() const { return token_; }
    engine::Connection addListener(Listener listener);
    // A notification event of the engine reaches the listeners ("remote", "local", ...); a
    // "remoteRegistration" event also replaces the token.
    void deliver(const nlohmann::json& event);

private:
    engine::Runtime& runtime_;
    engine::sim::PlatformLog& log_;
    std::string deviceToken_; // what a registration yields
    std::optional<std::string> token_;
    engine::Signal<const nlohmann::json&> listeners_;
    engine::Timer registration_;
};

} // namespace platform::push
