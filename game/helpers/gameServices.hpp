// The sign-in module (helpers/gameServices): signs the player in to the sign-in service of the
// platform and store that installed the game (Google Play game services on a Google Play install,
// Game Center on iOS, Login with Amazon on an Amazon-store install) to learn the display name the
// hub authenticates the device under, and reports each outcome as a "gameServices" record. The hub
// makes it when the hub itself is made and starts it once, outside the desktop simulator; it lives
// for the run, and so do the one service it starts and that service's pending answers.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/helpers/gameServicesModule.hpp"
#include "platform/signin/GameCenter.hpp"
#include "platform/signin/GooglePlayGames.hpp"
#include "platform/signin/LoginWithAmazon.hpp"

namespace game {

class GameServices : public GameServicesModule {
public:
    GameServices(engine::Runtime& runtime, engine::sim::PlatformLog& log,
                 platform::signin::SignInBehaviour behaviour);
    ~GameServices() override;

    engine::Signal<const GameServicesEvent&>& eventDispatcher() override { return dispatcher_; }
    // Starts the service the platform and store call for; anywhere else the error record comes
    // before this returns.
    void init(const std::string& platform, const std::string& vendor) override;
    std::optional<std::string> displayName() const override { return displayName_; }

    void googlePlayServicesListerner(const nlohmann::json& event);
    void gameCenterListerner(const nlohmann::json& event);
    void amazonLoginListerner(const nlohmann::json& event);

    const std::string& email() const { return email_; }
    bool playLogin() const { return playLogin_; }

private:
    void dispatch(std::optional<std::string> phase, bool isError, nlohmann::json data = nullptr);

    engine::Runtime& runtime_;
    engine::sim::PlatformLog& log_;
    platform::signin::SignInBehaviour behaviour_;
    engine::Signal<const GameServicesEvent&> dispatcher_;
    std::string displayName_;
    std::string email_;
    bool playLogin_ = false;
    std::unique_ptr<platform::signin::GooglePlayGames> googlePlay_;
    std::unique_ptr<platform::signin::GameCenter> gameCenter_;
    std::unique_ptr<platform::signin::LoginWithAmazon> amazon_;
};

} // namespace game
