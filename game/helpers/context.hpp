// The application context: the process-wide objects of one run, made once by `main` and handed to
// every scene: the engine's runtime, the build settings, the configuration tables (`config`), the
// run's random generator, the two sounds with `playSound`, the service factories, the slots of the
// ad and analytics modules (empty until the hub's start-up fills them) and the hub `utils`. It
// lives as long as the run and must go before the runtime does.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Audio.hpp"
#include "game/helpers/adsModule.hpp"
#include "game/helpers/analyticsModule.hpp"
#include "game/helpers/buildSettings.hpp"
#include "game/helpers/gameSettings.hpp"
#include "game/helpers/globals.hpp"
#include "game/helpers/random.hpp"
#include "game/helpers/serviceFactories.hpp"

namespace engine {
class Runtime;
}

namespace game {

struct Context {
    // Reads the build settings ("settings.json" among the resources) and makes `config`, the dialog
    // layer, the navigation bar and then the hub.
    explicit Context(engine::Runtime& runtime, ServiceFactories factories = {});
    Context(engine::Runtime& runtime, BuildSettingsResult settings, ServiceFactories factories);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Loads "select" (sounds/click.mp3) and "merge" (sounds/merge.mp3); one that fails is absent.
    void loadSounds();
    // Plays the sound once when it is loaded and the saved "sound" is true at this moment.
    void playSound(const std::string& name);

    engine::Runtime& runtime;
    BuildSettings settings;
    std::string settingsProblem; // why some settings are empty; printed in debug mode only
    GameConfig config;
    Random random;
    ServiceFactories factories;
    std::map<std::string, std::shared_ptr<engine::Sound>> sounds;
    std::shared_ptr<Overlay> overlay;           // helpers/overlay, loaded with the hub
    std::shared_ptr<Navigation> navigation;     // helpers/navigation, loaded with the hub
    std::unique_ptr<AdsModule> ads;             // filled by the hub's adsInit
    std::unique_ptr<AnalyticsModule> analytics; // filled by the hub's init (never for a minor)
    Utils utils;
};

} // namespace game
