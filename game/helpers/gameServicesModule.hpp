// What the hub needs of the platform sign-in module (helpers/gameServices): the record it
// dispatches and the interface it implements. The hub creates it when the hub itself is made,
// through the factory in ServiceFactories, and keeps it for the run; with no factory there is no
// sign-in and the device is never authenticated.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Signal.hpp"

namespace game {

struct GameServicesEvent {
    std::string name = "gameServices";
    std::optional<std::string> phase; // "init", "fetchUserProfile"; in an error record maybe absent
    bool isError = false;
    nlohmann::json data; // null when absent
};

class GameServicesModule {
public:
    virtual ~GameServicesModule() = default;
    virtual engine::Signal<const GameServicesEvent&>& eventDispatcher() = 0;
    // May dispatch its error record before it returns: listen first.
    virtual void init(const std::string& platform, const std::string& vendor) = 0;
    virtual std::optional<std::string> displayName() const = 0;
};

} // namespace game
