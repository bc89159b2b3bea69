/*
 * Simulates remote push for the game: a registration request is answered after a delay by an event
 * with a token made from the device id, and that event, like any other, passes through deliver,
 * which logs it, updates the stored token and then calls the listeners.
 */
#include "platform/push/NotificationService.hpp"

#include "engine/Digest.hpp"
#include "engine/Runtime.hpp"
#include "engine/sim/PlatformLog.hpp"

namespace platform::push {

namespace {

constexpr std::string_view kSource = "notifications";

} // namespace

NotificationService::NotificationService(engine::Runtime& runtime, engine::sim::PlatformLog& log)
    : runtime_(runtime), log_(log), deviceToken_(engine::sha256Hex("push:" + runtime.device().deviceId)) {
    // On ios token_ is left unset here and first filled by a remoteRegistration event.
    if (runtime.device().platformName != "ios") token_ = deviceToken_;
}

void NotificationService::registerForPushNotifications(const nlohmann::json& options) {
    log_.write(kSource, "registerForPushNotifications", {{"options", options}});
    registration_ = runtime_.performWithDelay(kRegistrationMs, [this] {
        deliver({{"type", "remoteRegistration"}, {"token", deviceToken_}});
    });
}

engine::Connection NotificationService::addListener(Listener listener) {
    return listeners_.connect(std::move(listener));
}

void NotificationService::deliver(const nlohmann::json& event) {
    log_.write(kSource, "event", event);
    // The token is stored before the listeners run, so one that reads it sees the new value.
    if (event.is_object() && event.value("type", "") == "remoteRegistration") {
        auto token = event.find("token");
        if (token != event.end() && token->is_string()) token_ = token->get<std::string>();
    }
    listeners_.emit(event);
}

} // namespace platform::push
