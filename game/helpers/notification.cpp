/*
 * Turns each event from the notification service into a NotifyEvent and emits it through
 * eventDispatcher, where the listener given to init hears it. init connects that listener before
 * it touches the service, so the record emitted during setup is heard too. A remoteRegistration
 * event updates deviceToken before it is relayed.
 */
#include "game/helpers/notification.hpp"

namespace game {

Notification::Notification(std::string platformName, ServiceLoader loadService)
    : platformName_(std::move(platformName)), loadService_(std::move(loadService)) {}

Notification::~Notification() = default;

// An event that is not an object, or whose type is missing or not a string, gives an empty type
// and is still relayed.
std::string Notification::typeOf(const nlohmann::json& event) {
    if (!event.is_object()) return {};
    auto type = event.find("type");
    return type != event.end() && type->is_string() ? type->get<std::string>() : std::string();
}

void Notification::init(Listener listerner, const nlohmann::json&) {
    if (loadService_) service_ = loadService_();
    if (listerner) listener_ = eventDispatcher.connect(std::move(listerner));
    if (!service_) return;
    serviceListener_ = service_->addListener([this](const nlohmann::json& e) { notificationListener(e); });
    if (platformName_ == "ios") {
        service_->registerForPushNotifications({{"useFCM", true}});
    } else {
        deviceToken = service_->getDeviceToken();
        eventDispatcher.emit(NotifyEvent{"notify", "remoteRegistration", nullptr});
    }
}

void Notification::networkListener(const nlohmann::json& event) {
    eventDispatcher.emit(NotifyEvent{"notify", typeOf(event), event});
}

void Notification::notificationListener(const nlohmann::json& event) {
    if (typeOf(event) == "remoteRegistration") {
        // A registration without a string token clears the one kept before.
        auto token = event.find("token");
        deviceToken = token != event.end() && token->is_string() ? std::optional(token->get<std::string>())
                                                                 : std::nullopt;
    }
    eventDispatcher.emit(NotifyEvent{"notify", typeOf(event), event});
}

} // namespace game
