/*
 * Draws the splash after its transition has finished: two sprites cut from one sheet, then a
 * version line and a running spinner. Positions and sprite sizes derive from the stage's content
 * size, and a missing sheet or frame leaves out just its sprite.
 */
#include "game/splash.hpp"

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "engine/Spinner.hpp"
#include "game/helpers/context.hpp"
#include "game/images/SheetRegistry.hpp"

namespace game {

void Splash::show(engine::ScenePhase phase, const nlohmann::json&) {
    // A scene is shown in two phases; drawing in both would put a second copy of each object into
    // the view.
    if (phase != engine::ScenePhase::Did) return;
    auto& runtime = ctx_.runtime;
    const float W = float(runtime.stage().contentWidth());
    const float H = float(runtime.stage().contentHeight());
    engine::Group& view = this->view();

    if (const auto* info = images::loadSheetInfo("images/tileSheet")) {
        auto sheet = engine::ImageSheet::create("images/tileSheet.png", info->getSheet());
        if (auto badge = info->getFrameIndex("gameSpark")) {
            const auto rect = sheet->frame(*badge);
            // Width and height share one factor, so the badge keeps its proportions at half the
            // content width: with W = 320 and a 200 x 100 frame it is 0.8, giving 160 x 80.
            const float factor = (W / 2) / float(rect.width);
            auto sprite = engine::newSprite(view, sheet, *badge, W / 2, float(rect.height) * factor);
            sprite->setPosition(W / 2, H / 2);
        }
        if (auto logo = info->getFrameIndex("velmoraLogo512")) {
            auto sprite = engine::newSprite(view, sheet, *logo);
            sprite->setPosition(W / 2, H / 4);
            // With W = 320 this is 160 / 128 = 1.25, applied equally to both axes.
            const float scale = W * 0.5f / 128;
            sprite->setScale(scale, scale);
        }
    }

    engine::TextOptions version;
    version.text = "version: " + ctx_.utils.getVersion();
    version.fontSize = 15;
    auto text = engine::newText(view, version);
    text->setFillColor(engine::kBlack);
    text->setAnchorX(0);
    text->setPosition(10, H - 20);

    engine::SpinnerOptions spin;
    spin.x = W / 2;
    spin.y = 5 * H / 6;
    spin.width = 50;
    spin.height = 50;
    // Its turning is one of the scene's timers, so it stops when the menu replaces the splash.
    spinner_ = engine::newSpinner(view, timers(), spin);
    spinner_->start();
}

} // namespace game
