#include "platform/signin/GameCenter.hpp"

namespace platform::signin {

using nlohmann::json;

GameCenter::GameCenter(engine::Runtime& runtime, engine::sim::PlatformLog& log, SignInBehaviour behaviour)
    : clock_("gameCenter", runtime, log, std::move(behaviour)) {}

void GameCenter::init(Listener listener) {
    clock_.logCall("init");
    const auto outcome = clock_.behaviour().outcome;
    // Game Center reports no errors of its own: a player who is not signed in is asked to, and a
    // player who never signs in simply never arrives. Offline it cannot reach its server: the
    // player stays unauthenticated and no sign-in sheet can be offered.
    const bool signedIn = !clock_.offline() && outcome != SignInOutcome::FailAtInit &&
                          outcome != SignInOutcome::FailAtLogin && outcome != SignInOutcome::Cancelled;
    if (!signedIn && !clock_.offline()) clock_.answerLater(listener, {{"type", "showSignIn"}});
    clock_.answerLater(std::move(listener), {{"type", "init"}, {"data", signedIn}});
}

void GameCenter::request(const std::string& name, Listener listener) {
    clock_.logCall("request", {{"name", name}});
    if (name != "loadLocalPlayer") return;
    const auto outcome = clock_.behaviour().outcome;
    if (outcome == SignInOutcome::FailAtInit || outcome == SignInOutcome::FailAtLogin ||
        outcome == SignInOutcome::Cancelled)
        return; // no signed-in player to give
    // An unauthenticated player, or one whose details cannot be fetched, comes without them.
    if (outcome == SignInOutcome::FailAtProfile || clock_.offline()) {
        clock_.answerLater(std::move(listener), {{"type", "loadLocalPlayer"}});
        return;
    }
    clock_.answerLater(std::move(listener),
                       {{"type", "loadLocalPlayer"},
                        {"data", {{"alias", clock_.behaviour().displayName}, {"playerID", "G:sim-player"}}}});
}

} // namespace platform::signin
