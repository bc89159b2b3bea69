// The game's entry: the desktop simulator runs the game's start-up (game/startup.hpp) for the
// device it imitates, with the services that this build carries.
#include <memory>

#include "engine/sim/Runner.hpp"
#include "game/config.hpp"
#include "game/helpers/adsSimulator.hpp"
#include "game/helpers/onlineServices.hpp"
#include "game/startup.hpp"
#include "game/subPage.hpp"
#include "platform/storeReview/StoreReview.hpp"

// Fills in a simulator entry with the game's name, configuration, flags and start-up, then hands
// control to the runner. The services, ads and page opener are created first because both
// callbacks use them: one registers their flags, the other builds the game from them. They are
// locals captured by reference, which holds because the runner is called before this function
// returns.
int main(int argc, char** argv) {
    game::OnlineServices services;
    game::SimulatedAds ads;
    engine::sim::GameEntry entry;
    entry.name = game::EngineConfig{}.applicationName;
    entry.config = game::appConfig;
    auto pages = std::make_shared<game::PageOpener>();
    entry.addFlags = [&services, &ads, &pages](engine::sim::OptionParser& parser) {
        services.registerFlags(parser);
        ads.registerFlags(parser);
        pages->addFlag(parser);
    };
    entry.main = [&services, &ads, &pages](engine::sim::Session& session) {
        game::StartupOptions options;
        options.debug = session.options.debug;
        // This assigns the whole set of factories, so the ads and store review entries must be set
        // after it.
        options.factories = services.factories(session);
        options.factories.ads = ads.factory(session);
        options.factories.storeReview = [&session](game::Context&) {
            return std::make_unique<platform::storeReview::SimulatedStoreReview>(
                session.runtime, &session.platformLog, !session.options.headless);
        };
        auto game = std::make_shared<game::Main>(session.runtime, std::move(options));
        // The page opener works on the game's context, so the game has to exist first.
        pages->start(game->context());
        session.keep(game);
        session.keep(std::move(pages)); // kept last, so it ends first
    };
    return engine::sim::run(argc, argv, entry);
}
