#include "game/helpers/context.hpp"

#include "engine/Runtime.hpp"
#include "game/helpers/navigation.hpp"
#include "game/helpers/overlay.hpp"

namespace game {

namespace {

BuildSettingsResult readSettings(engine::Runtime& runtime) {
    return loadBuildSettings(runtime.pathForFile("settings.json"));
}

} // namespace

Context::Context(engine::Runtime& rt, ServiceFactories serviceFactories)
    : Context(rt, readSettings(rt), std::move(serviceFactories)) {}

Context::Context(engine::Runtime& rt, BuildSettingsResult loaded, ServiceFactories serviceFactories)
    : runtime(rt), settings(std::move(loaded.settings)), settingsProblem(std::move(loaded.problem)),
      config(makeGameConfig(settings)), factories(std::move(serviceFactories)),
      // The dialog layer and the bar are loaded with the hub and fix their sizes now.
      overlay(std::make_shared<Overlay>(rt)), navigation(std::make_shared<Navigation>(rt)), utils(*this) {}

Context::~Context() = default;

void Context::loadSounds() {
    sounds["select"] = runtime.loadSound("sounds/click.mp3");
    sounds["merge"] = runtime.loadSound("sounds/merge.mp3");
}

void Context::playSound(const std::string& name) {
    auto found = sounds.find(name);
    if (found == sounds.end() || !found->second) return;
    // Read at every call, so the settings switch counts from the next sound on.
    if (utils.getValue("sound") != nlohmann::json(true)) return;
    runtime.playSound(*found->second);
}

} // namespace game
