/*
 * Runs one sign-in service as a chain of asynchronous answers. The platform and store choose the
 * service, and its listener reads each answer, requests the next step and ends by storing the
 * display name before the "fetchUserProfile" record goes out. A listener of that record can
 * therefore read the name at once. Failures go out through the same signal as error records,
 * carrying what the service reported where there is something to pass on.
 */
#include "game/helpers/gameServices.hpp"

#include <iostream>

namespace game {

using nlohmann::json;

namespace {

// Yields nothing for a non-object, a missing key or a non-string value. An empty result equals no
// text, so the listeners can compare it directly and a malformed answer matches no step.
std::optional<std::string> textField(const json& event, const char* key) {
    if (!event.is_object()) return std::nullopt;
    auto it = event.find(key);
    if (it == event.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Only an explicit false counts: a missing or odd error flag is an error.
bool succeeded(const json& event) {
    if (!event.is_object()) return false;
    auto it = event.find("isError");
    return it != event.end() && it->is_boolean() && !it->get<bool>();
}

} // namespace

GameServices::GameServices(engine::Runtime& runtime, engine::sim::PlatformLog& log,
                           platform::signin::SignInBehaviour behaviour)
    : runtime_(runtime), log_(log), behaviour_(std::move(behaviour)) {}

GameServices::~GameServices() = default;

void GameServices::dispatch(std::optional<std::string> phase, bool isError, json data) {
    // The record is a temporary that lives only for the emit, so a listener that needs it later
    // must copy it.
    dispatcher_.emit(GameServicesEvent{"gameServices", std::move(phase), isError, std::move(data)});
}

void GameServices::init(const std::string& platform, const std::string& vendor) {
    // Binds a listener method to this object. The callbacks hold a bare this pointer, so the
    // object must stay at its address while a service can still answer.
    auto listener = [this](auto member) { return [this, member](const json& e) { (this->*member)(e); }; };
    if (platform == "android" && vendor == "comandroidvending") {
        // The pointer is stored before init is called, because the listener uses it to request the
        // next step and may run as soon as init does.
        googlePlay_ = std::make_unique<platform::signin::GooglePlayGames>(runtime_, log_, behaviour_);
        googlePlay_->init(listener(&GameServices::googlePlayServicesListerner));
    } else if (platform == "ios") {
        gameCenter_ = std::make_unique<platform::signin::GameCenter>(runtime_, log_, behaviour_);
        gameCenter_->init(listener(&GameServices::gameCenterListerner));
    } else if (platform == "amazon" && vendor == "comamazonvenezia") {
        amazon_ = std::make_unique<platform::signin::LoginWithAmazon>(runtime_, log_, behaviour_);
        amazon_->init(listener(&GameServices::amazonLoginListerner));
    } else {
        // Covers an unknown platform as well as a known one with another store, such as "android"
        // with the Amazon vendor. No service is made.
        dispatch(std::nullopt, true);
    }
}

void GameServices::googlePlayServicesListerner(const json& event) {
    // Written in every mode: the one trace of the sign-in on a player's device.
    std::cout << "***____\t" << event.dump(2, ' ', false, json::error_handler_t::replace) << std::endl;
    if (!succeeded(event)) {
        dispatch(std::nullopt, true, event);
        return;
    }
    // Login and player answers return to this same method, which tells the steps apart by the name
    // field.
    auto self = [this](const json& e) { googlePlayServicesListerner(e); };
    const auto name = textField(event, "name");
    if (name == "init") {
        // The flag is set only by a completed login, so an init answer that arrives before then
        // requests login again.
        if (playLogin_) return; // a further start after a completed sign-in
        googlePlay_->login(true, self);
        dispatch("init", false);
    } else if (name == "login" && textField(event, "phase") == "logged in") {
        // Being logged in gives no display name yet; that comes with the "load" answer.
        playLogin_ = true;
        googlePlay_->loadPlayers(self);
    } else if (name == "load") {
        const auto players = event.find("players");
        std::optional<std::string> player;
        // Only the first player is read. The emptiness test must precede front(), which is
        // undefined on an empty array.
        if (players != event.end() && players->is_array() && !players->empty())
            player = textField(players->front(), "name");
        // No player is no name: report it, so the device is still authenticated under a made-up one.
        if (!player) {
            dispatch(std::nullopt, true, event);
            return;
        }
        displayName_ = *player;
        dispatch("fetchUserProfile", false);
    }
}

void GameServices::gameCenterListerner(const json& event) {
    const auto type = textField(event, "type");
    if (type == "init") {
        // The local player's answer comes back here with type "loadLocalPlayer".
        gameCenter_->request("loadLocalPlayer", [this](const json& e) { gameCenterListerner(e); });
    } else if (type == "loadLocalPlayer") {
        // The alias is nested under "data". The object and key checks come first because indexing
        // a const JSON value with a missing key is undefined.
        const auto alias =
            event.is_object() && event.contains("data") ? textField(event["data"], "alias") : std::nullopt;
        if (!alias) {
            dispatch(std::nullopt, true, event);
            return;
        }
        displayName_ = *alias;
        dispatch("fetchUserProfile", false);
    }
}

void GameServices::amazonLoginListerner(const json& event) {
    const auto phase = textField(event, "phase");
    if (!succeeded(event)) {
        // Only the service's message is passed on, or null when it gave none, together with the
        // phase that failed.
        json message = nullptr;
        if (event.is_object() && event.contains("errorMessage")) message = event["errorMessage"];
        dispatch(phase, true, message);
        return;
    }
    // Three answers in a row: init leads to login, login to the profile request, and the profile
    // to the stored name.
    if (phase == "init") {
        amazon_->login();
    } else if (phase == "login") {
        amazon_->fetchUserProfile();
    } else if (phase == "fetchUserProfile") {
        const auto userName = textField(event, "userName");
        if (!userName) {
            dispatch(phase, true, event);
            return;
        }
        displayName_ = *userName;
        // The e-mail address is optional: without one it becomes empty and sign-in still succeeds.
        email_ = textField(event, "email").value_or("");
        dispatch("fetchUserProfile", false);
    }
}

} // namespace game
