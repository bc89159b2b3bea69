/*
 * Builds the main menu from frames of the tile sheet and turns presses into scene changes or
 * overlays. Presses on the menu's own controls and on the navigation bar's buttons both run
 * through onPress, which tracks the touch, and then act, which picks the action by id. create
 * makes the controls, show connects the bar's listener and hide disconnects it. pressed_
 * remembers, for each touch id, the sprite on which that touch began.
 */
#include "game/menu.hpp"

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "engine/Stage.hpp"
#include "game/game.hpp"
#include "game/helpers/context.hpp"
#include "game/helpers/navigation.hpp"
#include "game/helpers/overlay.hpp"
#include "game/images/SheetRegistry.hpp"

namespace game {

namespace {
constexpr float kPressedScale = 0.9f;
}

Menu::Menu(Context& context) : ctx_(context) {
    // The name has to be one the registry knows: it returns null for others, and the next line
    // dereferences the result. The descriptor lives for the run, so the pointer can be kept.
    sheetInfo_ = images::loadSheetInfo("images/tileSheet");
    sheet_ = engine::ImageSheet::create("images/tileSheet.png", sheetInfo_->getSheet());
}

Menu::~Menu() = default;

void Menu::create(const nlohmann::json& /*params*/) {
    ctx_.utils.navInit(sheet_, *sheetInfo_);
    const float W = float(ctx_.runtime.stage().contentWidth());
    const float H = float(ctx_.runtime.stage().contentHeight());
    // Rows are placed by fractions of the content height: at 320 x 480 the two button rows lie at
    // y 192 and 256, with x 140 for the button and 235 for its cup.
    addControl("matchGame", "button", 150, 60, W / 2 - 20, 6 * H / 15, "1player");
    addControl("timedLeaderboard", "cup", 40, 40, W / 2 + 75, 6 * H / 15, nullptr);
    addControl("original", "button", 150, 60, W / 2 - 20, 8 * H / 15, "original");
    addControl("leaderboard", "cup", 40, 40, W / 2 + 75, 8 * H / 15, nullptr);
    // The logo gets no touch listener; it is in controls_ only so that control() can find it.
    auto logo = engine::newSprite(view(), sheet_, sheetInfo_->getFrameIndex("logo").value_or(1));
    logo->setPosition(W / 2, H / 4);
    controls_["logo"] = logo;
    addControl("info", "info", 50, 50, W / 3, H / 2 + 125, nullptr);
    addControl("setting", "setting", 50, 50, 2 * W / 3, H / 2 + 125, nullptr);
}

void Menu::addControl(const std::string& id, const char* frame, float w, float h, float x, float y,
                      const char* labelKey) {
    // A frame name the sheet lacks falls back to frame 1, so a misspelt name shows the wrong
    // picture rather than failing.
    auto sprite = engine::newSprite(view(), sheet_, sheetInfo_->getFrameIndex(frame).value_or(1), w, h);
    sprite->setPosition(x, y);
    sprite->userData()["id"] = id;
    // The id is captured by copy, since the reference parameter may not outlive this call. It must
    // match a branch in act, or a press does nothing.
    sprite->addTouchListener([this, id](const engine::TouchEvent& e) { return onPress(e, id); });
    controls_[id] = sprite;
    if (labelKey) {
        // The label has no listener, so a press on it is a press on its button.
        engine::TextOptions o;
        o.text = ctx_.utils.returnLocalString(labelKey);
        o.bold = true;
        o.fontSize = 20;
        o.x = x;
        o.y = y - 5;
        engine::newText(view(), o)->setFillColor(engine::kWhite);
    }
}

std::shared_ptr<engine::Sprite> Menu::control(const std::string& id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

bool Menu::onPress(const engine::TouchEvent& event, const std::string& id) {
    auto target = event.target.lock();
    if (!target) return true;
    if (event.phase == engine::TouchPhase::Began) {
        ctx_.runtime.setFocus(target, event.id);
        target->setScale(kPressedScale, kPressedScale);
        pressed_[event.id] = target;
    } else if (event.phase == engine::TouchPhase::Ended || event.phase == engine::TouchPhase::Cancelled) {
        // A release counts only for the sprite on which the same touch began. An end without a
        // recorded start, or one on another sprite, changes nothing.
        auto it = pressed_.find(event.id);
        if (it == pressed_.end() || it->second.lock() != target) return true;
        pressed_.erase(it);
        ctx_.runtime.setFocus(nullptr, event.id);
        target->setScale(1, 1);
        // A cancelled touch gives up focus and restores the scale like a finished one, but
        // triggers no action.
        if (event.phase == engine::TouchPhase::Ended) act(id);
    }
    return true;
}

void Menu::act(const std::string& id) {
    Utils& utils = ctx_.utils;
    auto log = [&](const char* name) { utils.logEvent("scene", nlohmann::json{{"name", name}}); };
    // Only the presence of the key is tested, not its content. The timed game and both leaderboard
    // pages depend on it; the original game starts without it.
    const bool hasLeaderboards = utils.data.contains("leaderboard");
    if (id == "original") {
        utils.changeScene("game", nlohmann::json{{"gameType", "original"}});
        log("original");
    } else if (id == "matchGame") {
        // Returning here skips both the scene change and the log, so a refused press is not
        // recorded as a visit.
        if (!hasLeaderboards) return noConnection("nointernetText2");
        utils.changeScene("game", nlohmann::json{{"gameType", "matchGame"}});
        log("matchGame");
    } else if (id == "leaderboard" || id == "timedLeaderboard") {
        if (!hasLeaderboards) return noConnection("nointernetText");
        utils.changeScene("subPage", nlohmann::json{{"pageType", id}});
        log(id.c_str());
    } else if (id == "setting") {
        utils.changeScene("subPage", nlohmann::json{{"pageType", "settings"}});
        log("setting");
    } else if (id == "info") {
        utils.changeScene("subPage", nlohmann::json{{"pageType", "info"}});
        // The logged name differs from the id and the page type here, so a search of the events
        // for "info" does not find this page.
        log("profile");
    } else if (id == "privacy") {
        // create makes no control with this id, nor with "help"; a bar button tagged with either
        // reaches its branch through the listener set in show.
        utils.changeScene("subPage", nlohmann::json{{"pageType", "privacy"}});
        log("privacy");
    } else if (id == "help") {
        showHelp();
        log("help");
    }
}

void Menu::noConnection(const std::string& bodyKey) {
    OverlayRequest r;
    r.header = ctx_.utils.returnLocalString("info");
    r.bodyTxt = ctx_.utils.returnLocalString(bodyKey);
    // Passed as it stands, while the header and body are looked up by key first.
    r.dmissTxt = "ok";
    r.size = 0.4;
    ctx_.overlay->ShowOverlay("generic", nullptr, r);
}

void Menu::showHelp() {
    OverlayRequest r;
    r.header = ctx_.utils.returnLocalString("help_header");
    r.bodyTxt = ctx_.utils.returnLocalString("help");
    r.dmissTxt = "ok";
    r.size = 0.5;
    ctx_.overlay->ShowOverlay("generic", nullptr, r);
}

void Menu::show(engine::ScenePhase phase, const nlohmann::json& /*params*/) {
    // show runs for more than one phase; acting only on Will keeps the listener from being
    // connected again in a later one.
    if (phase != engine::ScenePhase::Will) return;
    // A pack other than the one start-up decoded is decoded while the player looks at the menu.
    if (const std::string pack = profileGamePack(ctx_); !pack.empty())
        ctx_.runtime.stage().prefetchImages({pack + ".png"}, true);
    ctx_.utils.navShowButtons(barButtons());
    // The connection is kept because hide needs it to remove this listener.
    navConnection_ = ctx_.utils.navSetListerner([this](const engine::TouchEvent& e) {
        auto target = e.target.lock();
        // Bar buttons carry their id under "tag", where the menu's own sprites use "id". Targets
        // without one are ignored; a tag must be a string, since get throws on another type.
        if (!target || !target->userData().is_object() || !target->userData().contains("tag")) return;
        onPress(e, target->userData()["tag"].get<std::string>());
    });
}

void Menu::hide(engine::ScenePhase phase) {
    if (phase == engine::ScenePhase::Will) ctx_.utils.navDeleteListerner(navConnection_);
}

void registerMenuScene(Context& context) {
    // Both registrations outlive this call and the factory holds the context by reference, so the
    // context must live as long as scenes can be made.
    context.runtime.scenes().registerScene("menu", [&context] { return std::make_unique<Menu>(context); });
    // Uses the same barButtons() as show, so the two sets of buttons agree.
    context.navigation->setSceneButtons("menu", [](const nlohmann::json&) { return Menu::barButtons(); });
}

} // namespace game
