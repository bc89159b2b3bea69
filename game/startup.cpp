/*
 * Wires the game together in the `Main` constructor, where each step builds on the one before: the
 * listeners and scene factories all reach the one context it makes, and the splash opens last.
 * From then on control arrives through the system and error listeners, which pass the work on to
 * the context's `utils`.
 */
#include "game/startup.hpp"

#include "engine/Runtime.hpp"
#include "game/game.hpp"
#include "game/helpers/context.hpp"
#include "game/menu.hpp"
#include "game/splash.hpp"
#include "game/subPage.hpp"

namespace game {

void registerScenes(Context& context) {
    auto& scenes = context.runtime.scenes();
    scenes.registerScene("splash", [&context] { return std::make_unique<Splash>(context); });
    registerMenuScene(context);
    StoreReviewFactory storeReview;
    // Wrapped only when one is set; otherwise the game scene receives an empty factory, which a
    // lambda around an empty one would hide.
    if (context.factories.storeReview)
        storeReview = [&context] { return context.factories.storeReview(context); };
    registerGameScene(context, std::move(storeReview));
    registerSubPage(context);
}

Main::Main(engine::Runtime& runtime, StartupOptions options) : runtime_(runtime), debug_(options.debug) {
    prepareDisplay();
    runtime_.stage().setBackgroundColor(engine::kWhite);
    context_ = std::make_unique<Context>(runtime_, std::move(options.factories));
    context_->loadSounds();
    // Connected after the context exists, since both handlers dereference `context_`.
    systemListener_ = runtime_.addSystemListener([this](const engine::SystemEvent& e) { systemEvents(e); });
    errorListener_ = runtime_.addUnhandledErrorListener(
        [this](const engine::ErrorEvent& e) { return unhandledErrorListener(e); });
    registerScenes(*context_);
    // The sheets the splash, the menu, the pages and the game draw (the game in the pack it starts
    // with), decoded while the splash shows, so no scene's first frame waits for one.
    runtime_.stage().prefetchImages({"images/tileSheet.png", "images/avatars.png", "images/gameTile1.png"},
                                    true);
    engine::SceneOptions first;
    first.effect = engine::SceneEffect::None;
    first.time = 400;
    // Needs the scenes registered above, as "splash" is looked up by name.
    runtime_.gotoScene("splash", std::move(first));
}

// Defined here, where `Context` is a complete type, as the `unique_ptr` needs to delete it.
// Members go in reverse order, so both listeners end before the context they use.
Main::~Main() = default;

void Main::prepareDisplay() {
    runtime_.system().setStatusBarHidden(true);
    const auto api = runtime_.device().androidApiLevel;
    // Level 18 gives "lowProfile"; 19 and up, or no level at all, gives "immersiveSticky".
    runtime_.system().setSystemUiVisibility(api && *api < 19 ? "lowProfile" : "immersiveSticky");
}

void Main::systemEvents(const engine::SystemEvent& event) {
    // Runs before the switch so that a start passes on current arguments; an event without any
    // keeps the earlier ones.
    if (runtime_.launchArgs()) launchArgs_ = runtime_.launchArgs();
    switch (event.type) {
    case engine::SystemEventType::ApplicationStart: {
        UtilsInitOptions options;
        options.debug = debug_;
        options.notification = true;
        options.launchArgs = launchArgs_;
        context_->utils.init([this](const UtilEvent& e) { utilListener(e); }, options);
        break;
    }
    case engine::SystemEventType::ApplicationResume:
        prepareDisplay();
        break;
    default:
        break;
    }
}

void Main::utilListener(const UtilEvent&) {}

bool Main::unhandledErrorListener(const engine::ErrorEvent& event) {
    context_->utils.logError("unhandledError", event.message);
    return true;
}

} // namespace game
