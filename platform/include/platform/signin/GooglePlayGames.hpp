// Stand-in for Google Play game services on an Android phone: a start, a sign-in and a load of the
// signed-in player, each answered later by an event record that carries `name` ("init", "login",
// "load") and `isError`; the sign-in's success is the phase "logged in", and "load" lists the
// players, each with a `name`. Offline, the start still succeeds (it is the phone's own service)
// and the sign-in and the load fail with a network error. Every call and answer goes to the
// platform log. Owned by the sign-in
// module for the run.
#pragma once

#include "platform/signin/StandInClock.hpp"

namespace platform::signin {

class GooglePlayGames {
public:
    using Listener = StandInClock::Listener;

    GooglePlayGames(engine::Runtime& runtime, engine::sim::PlatformLog& log, SignInBehaviour behaviour);

    void init(Listener listener);
    void login(bool userInitiated, Listener listener);
    void loadPlayers(Listener listener);

private:
    StandInClock clock_;
};

} // namespace platform::signin
