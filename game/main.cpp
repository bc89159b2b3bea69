// The game's entry: the desktop simulator runs the game's start-up (game/startup.hpp) for the
// device it imitates, with the services that this build carries.
#include <memory>

#include "engine/sim/Runner.hpp"
#include "game/config.hpp"
#include "game/helpers/buildSettings.hpp"
#include "game/helpers/onlineServices.hpp"
#include "game/startup.hpp"

int main(int argc, char** argv) {
    game::OnlineServices services;
    engine::sim::GameEntry entry;
    entry.name = game::EngineConfig{}.applicationName;
    entry.addFlags = [&services](engine::sim::OptionParser& parser) { services.registerFlags(parser); };
    entry.main = [&services](engine::sim::Session& session) {
        game::StartupOptions options;
        options.debug = session.options.debug;
        options.factories = services.factories(session);
        session.keep(std::make_shared<game::Main>(session.runtime, std::move(options)));
    };
    return engine::sim::run(argc, argv, entry);
}
