// Stand-in for Game Center, the engine's game-network service "gamecenter" on iOS: a start answered
// by an event of type "init" (`data` true when the player is signed in to Game Center), and the
// request "loadLocalPlayer" answered by an event of that type whose `data` holds the player's
// `alias` and `playerID`. A player who has to sign in first sees "showSignIn". Offline the player
// is not signed in and "loadLocalPlayer" comes without data. Every call and answer
// goes to the platform log. Owned by the sign-in module for the run.
#pragma once

#include <string>

#include "platform/signin/StandInClock.hpp"

namespace platform::signin {

class GameCenter {
public:
    using Listener = StandInClock::Listener;

    GameCenter(engine::Runtime& runtime, engine::sim::PlatformLog& log, SignInBehaviour behaviour);

    void init(Listener listener);
    // Only "loadLocalPlayer" is known; any other request is logged and never answered.
    void request(const std::string& name, Listener listener);

private:
    StandInClock clock_;
};

} // namespace platform::signin
