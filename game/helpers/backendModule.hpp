// What the hub needs of the backend module (helpers/gamespark): the record it dispatches and the
// interface it implements. The hub creates it in `startBackend` through the factory in
// ServiceFactories and keeps it for the run; the module may write the hub's `data` directly (the
// script data of an authentication answer). While no factory is set nothing is sent anywhere,
// the getters give their defaults, and the start-up timer alone takes the splash to the menu.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Signal.hpp"

namespace game {

struct BackendEvent {
    std::string name = "backEnd";
    std::string type; // "init", "auth", "leaderboard", "leaderboardEntries", "message", ...
    std::optional<std::string> subType;
    std::optional<std::string> status;
    nlohmann::json data; // null when absent
    std::optional<bool> aroundMe;
};

class BackendModule {
public:
    virtual ~BackendModule() = default;

    // Where the module dispatches its "backEnd" records.
    virtual engine::Signal<const BackendEvent&>& eventDispatcher() = 0;

    virtual void init(const std::string& platform, bool isDebugMode, bool isFacebook) = 0;
    virtual void machineConnectionRequest(const std::string& displayName) = 0;
    virtual void requestAdditionalValues() = 0;
    // `value`: a number, or a record sent as a JSON object.
    virtual void postEvent(const nlohmann::json& value, const std::string& eventKey,
                           const std::string& attribute) = 0;

    virtual std::optional<std::string> gameSparkUserId() const = 0;
    virtual std::optional<std::string> displayName() const = 0;
    virtual int64_t highscore() const = 0;
    virtual int64_t scoreRank() const = 0;
    virtual std::optional<int64_t> wins() const = 0;
    virtual std::optional<double> userCurrency() const = 0;
};

} // namespace game
