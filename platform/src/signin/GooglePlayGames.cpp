/*
 * Simulates the sign-in of Google Play Games. Each call is logged, picks one answer from the
 * configured outcome and, except in init, from the network state, and leaves it to the clock to
 * hand to the listener later. Nothing is remembered between calls: login does not depend on how
 * init ended, nor loadPlayers on login.
 */
#include "platform/signin/GooglePlayGames.hpp"

namespace platform::signin {

using nlohmann::json;

GooglePlayGames::GooglePlayGames(engine::Runtime& runtime, engine::sim::PlatformLog& log,
                                 SignInBehaviour behaviour)
    : clock_("googlePlayGames", runtime, log, std::move(behaviour)) {}

void GooglePlayGames::init(Listener listener) {
    clock_.logCall("init");
    // The network is not looked at here, so init can succeed offline while login and loadPlayers
    // then answer with the network error.
    if (clock_.behaviour().outcome == SignInOutcome::FailAtInit)
        clock_.answerLater(std::move(listener), {{"name", "init"},
                                                 {"isError", true},
                                                 {"errorCode", 16},
                                                 {"errorMessage", "Google Play services are not available"}});
    else
        clock_.answerLater(std::move(listener), {{"name", "init"}, {"isError", false}});
}

namespace {

// What the services answer when they cannot reach Google's servers (their status NETWORK_ERROR).
json networkError(const char* name) {
    return {{"name", name}, {"isError", true}, {"errorCode", 7}, {"errorMessage", "network error"}};
}

} // namespace

void GooglePlayGames::login(bool userInitiated, Listener listener) {
    clock_.logCall("login", {{"userInitiated", userInitiated}});
    // Tested before the outcome, so offline even a configured cancel is answered with error 7.
    if (clock_.offline()) {
        clock_.answerLater(std::move(listener), networkError("login"));
        return;
    }
    switch (clock_.behaviour().outcome) {
    case SignInOutcome::FailAtLogin:
        clock_.answerLater(
            std::move(listener),
            {{"name", "login"}, {"isError", true}, {"errorCode", 4}, {"errorMessage", "sign-in required"}});
        break;
    // A cancel is not an error: isError is false, and a listener has to read phase to tell it from
    // a login.
    case SignInOutcome::Cancelled:
        clock_.answerLater(std::move(listener),
                           {{"name", "login"}, {"isError", false}, {"phase", "canceled"}});
        break;
    // FailAtInit and FailAtProfile land here too, as they concern other steps: login itself
    // succeeds.
    default:
        clock_.answerLater(std::move(listener),
                           {{"name", "login"}, {"isError", false}, {"phase", "logged in"}});
    }
}

void GooglePlayGames::loadPlayers(Listener listener) {
    clock_.logCall("players.load", {{"localPlayer", true}});
    // A failed profile and a missing network give the same answer, which the listener cannot tell
    // apart.
    if (clock_.offline() || clock_.behaviour().outcome == SignInOutcome::FailAtProfile) {
        clock_.answerLater(std::move(listener), networkError("load"));
        return;
    }
    json player = {{"name", clock_.behaviour().displayName}, {"id", "g-sim-player"}};
    clock_.answerLater(std::move(listener),
                       {{"name", "load"}, {"isError", false}, {"players", json::array({player})}});
}

} // namespace platform::signin
