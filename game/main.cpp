// The game's entry: the desktop simulator runs the game's start-up (game/startup.hpp) for the
// device it imitates, with the services that this build carries.
#include <memory>

#include "engine/sim/Runner.hpp"
#include "game/config.hpp"
#include "game/helpers/buildSettings.hpp"
#include "game/startup.hpp"

int main(int argc, char** argv) {
    engine::sim::GameEntry entry;
    entry.name = game::EngineConfig{}.applicationName;
    entry.main = [](engine::sim::Session& session) {
        game::StartupOptions options;
        options.debug = session.options.debug;
        session.keep(std::make_shared<game::Main>(session.runtime, std::move(options)));
    };
    return engine::sim::run(argc, argv, entry);
}
