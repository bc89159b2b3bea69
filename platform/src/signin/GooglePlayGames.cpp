#include "platform/signin/GooglePlayGames.hpp"

namespace platform::signin {

using nlohmann::json;

GooglePlayGames::GooglePlayGames(engine::Runtime& runtime, engine::sim::PlatformLog& log,
                                 SignInBehaviour behaviour)
    : clock_("googlePlayGames", runtime, log, std::move(behaviour)) {}

void GooglePlayGames::init(Listener listener) {
    clock_.logCall("init");
    if (clock_.behaviour().outcome == SignInOutcome::FailAtInit)
        clock_.answerLater(std::move(listener), {{"name", "init"},
                                                 {"isError", true},
                                                 {"errorCode", 16},
                                                 {"errorMessage", "Google Play services are not available"}});
    else
        clock_.answerLater(std::move(listener), {{"name", "init"}, {"isError", false}});
}

void GooglePlayGames::login(bool userInitiated, Listener listener) {
    clock_.logCall("login", {{"userInitiated", userInitiated}});
    switch (clock_.behaviour().outcome) {
    case SignInOutcome::FailAtLogin:
        clock_.answerLater(
            std::move(listener),
            {{"name", "login"}, {"isError", true}, {"errorCode", 4}, {"errorMessage", "sign-in required"}});
        break;
    case SignInOutcome::Cancelled:
        clock_.answerLater(std::move(listener),
                           {{"name", "login"}, {"isError", false}, {"phase", "canceled"}});
        break;
    default:
        clock_.answerLater(std::move(listener),
                           {{"name", "login"}, {"isError", false}, {"phase", "logged in"}});
    }
}

void GooglePlayGames::loadPlayers(Listener listener) {
    clock_.logCall("players.load", {{"localPlayer", true}});
    if (clock_.behaviour().outcome == SignInOutcome::FailAtProfile) {
        clock_.answerLater(
            std::move(listener),
            {{"name", "load"}, {"isError", true}, {"errorCode", 7}, {"errorMessage", "network error"}});
        return;
    }
    json player = {{"name", clock_.behaviour().displayName}, {"id", "g-sim-player"}};
    clock_.answerLater(std::move(listener),
                       {{"name", "load"}, {"isError", false}, {"players", json::array({player})}});
}

} // namespace platform::signin
