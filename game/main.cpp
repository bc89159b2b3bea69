// The game's entry: the desktop simulator runs the game's start-up (game/startup.hpp) for the
// device it imitates, with the services that this build carries.
#include <memory>

#include "engine/sim/Runner.hpp"
#include "game/config.hpp"
#include "game/helpers/buildSettings.hpp"
#include "game/helpers/onlineServices.hpp"
#include "game/startup.hpp"
#include "game/subPage.hpp"

int main(int argc, char** argv) {
    game::OnlineServices services;
    engine::sim::GameEntry entry;
    entry.name = game::EngineConfig{}.applicationName;
    auto pages = std::make_shared<game::PageOpener>();
    entry.addFlags = [&services, &pages](engine::sim::OptionParser& parser) {
        services.registerFlags(parser);
        pages->addFlag(parser);
    };
    entry.main = [&services, &pages](engine::sim::Session& session) {
        game::StartupOptions options;
        options.debug = session.options.debug;
        options.factories = services.factories(session);
        auto game = std::make_shared<game::Main>(session.runtime, std::move(options));
        pages->start(game->context());
        session.keep(game);
        session.keep(std::move(pages)); // kept last, so it ends first
    };
    return engine::sim::run(argc, argv, entry);
}
