/*
 * Builds and runs the scene the game is played in: the board's background, the info boxes, the row
 * of tile faces, the navigation buttons and the end dialogs. The rules stay in loop_, which holds
 * a reference to the scene and can report through its number setters and end screens, while the
 * scene passes touches, frames and timer ticks to the loop. create() lays everything out once,
 * show() chooses the mode and attaches the listeners, and hide() takes them off again. Both modes
 * share the same labels, so each showing sets them afresh.
 */
#include "game/game.hpp"

#include <cmath>
#include <cstdio>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "game/helpers/context.hpp"
#include "game/helpers/counts.hpp"
#include "game/helpers/navigation.hpp"
#include "game/helpers/overlay.hpp"
#include "game/images/SheetRegistry.hpp"
#include "platform/storeReview/StoreReview.hpp"

namespace game {

namespace {

constexpr const char* kDefaultPack = "images/gameTile1";
constexpr double kDialogActionDelayMs = 500;
constexpr double kGameTimerMs = 1000;

std::string numberText(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15) return std::to_string(int64_t(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::shared_ptr<engine::Text> newLabel(engine::Group& parent, const std::string& text, float size,
                                       bool bold) {
    engine::TextOptions o;
    o.text = text;
    o.fontSize = size;
    o.bold = bold;
    auto t = engine::newText(parent, o);
    t->setFillColor(engine::kBlack);
    return t;
}

} // namespace

// For W 320, H 568 and navY 60 the side is min(328, 288) = 288 and the centre (160, 284). Tiles
// are 64 wide and 70.4 apart, so the first column's centre is 160 - 140.8 + 35.2 = 54.4 and the
// fourth's 265.6, even about the centre. The info row lands at 284 - 144 - 20 = 120 and the
// progression row at 284 + 144 + 33 = 461. The tile size comes from the fixed 256, not from the
// side.
GameLayout GameLayout::compute(int W, int H, int navY) {
    GameLayout l;
    l.side = std::min(float(H - navY - 180), 0.9f * float(W));
    l.centreX = float(W) / 2;
    l.centreY = float(navY) + 80 + l.side / 2;
    const int cells = std::max(Board::levelWidth, Board::levelHeight);
    l.tileSize = 256.0f / float(cells);
    l.tileSpacing = 1.1f * l.tileSize;
    l.tileOffsetX = l.centreX - l.tileSpacing * cells / 2 + l.tileSpacing / 2;
    l.tileOffsetY = l.centreY - l.tileSpacing * cells / 2 + l.tileSpacing / 2;
    const float halfSide = std::floor(l.side / 2);
    l.infoY = l.centreY - halfSide - 20;
    l.progressionY = l.centreY + halfSide + 33;
    return l;
}

// The default pack is loaded first so that there is a current one to keep when the profile names
// none.
GameScene::GameScene(Context& context, StoreReviewFactory storeReview)
    : ctx_(context), storeReviewFactory_(std::move(storeReview)), loop_(context, *this) {
    gameTileSheetInfo_ = images::loadSheetInfo(kDefaultPack);
    gameTileSheet_ = engine::ImageSheet::create("images/gameTile1.png", gameTileSheetInfo_->getSheet());
    tileSheetInfo_ = images::loadSheetInfo("images/tileSheet");
    tileSheet_ = engine::ImageSheet::create("images/tileSheet.png", tileSheetInfo_->getSheet());
}

GameScene::~GameScene() = default;

std::string GameScene::L(const std::string& key) const {
    return ctx_.utils.returnLocalString(key);
}

// A name the pack does not have falls back to frame 1, so the caller still gets a frame number to
// draw.
int GameScene::frameOf(const std::string& name) const {
    return gameTileSheetInfo_->getFrameIndex(name).value_or(1);
}

// Gives the sheet name without its extension, or an empty string when the profile is missing, the
// id is not a number or no such pack loads. Fractions are cut: 3.7 gives "images/gameTile3", while
// 0.5 is refused.
std::string profileGamePack(Context& context) {
    const nlohmann::json* profile = context.utils.userProfile();
    if (!profile || !profile->is_object()) return {};
    auto it = profile->find("gamePackId");
    if (it == profile->end() || !it->is_number()) return {};
    const double id = it->get<double>();
    // Written as a negated test so that NaN is refused as well.
    if (!(id >= 1)) return {};
    std::string name = "images/gameTile" + numberText(std::floor(id));
    if (!images::loadSheetInfo(name)) return {};
    return name;
}

void GameScene::loadGamePack() {
    // An id that names no pack keeps the current one.
    const std::string name = profileGamePack(ctx_);
    if (name.empty()) return;
    const images::SheetInfo* info = images::loadSheetInfo(name);
    // The same pointer means the pack is already in use, and the image is not created a second
    // time.
    if (info == gameTileSheetInfo_) return;
    // Info and sheet change together: frame numbers are looked up in the one and drawn from the
    // other.
    gameTileSheetInfo_ = info;
    gameTileSheet_ = engine::ImageSheet::create(name + ".png", info->getSheet());
}

// The pack and the layout come before the sprites that use them, and startGame() comes last, when
// the labels it may write to exist.
void GameScene::create(const nlohmann::json& /*params*/) {
    engine::Group& v = view();
    const int W = ctx_.runtime.stage().contentWidth(), H = ctx_.runtime.stage().contentHeight();
    tileGroup_ = engine::newGroup(v);
    uiGroup_ = engine::newGroup(v);
    loadGamePack();
    layout_ = GameLayout::compute(W, H, ctx_.utils.navYPosition());
    const GameLayout& l = layout_;

    tileArea_ =
        engine::newSprite(*tileGroup_, gameTileSheet_, frameOf("background_tile_area"), l.side, l.side);
    tileArea_->setPosition(l.centreX, l.centreY);
    transparentTile_ = engine::newRect(*uiGroup_, l.centreX, l.centreY, l.side, l.side);
    transparentTile_->setFillColor(engine::Color{0.5f, 0.5f, 0.5f, 1});
    transparentTile_->setAlpha(0.2f);

    for (int row = 1; row <= Board::levelHeight; ++row)
        for (int col = 1; col <= Board::levelWidth; ++col) {
            auto cell =
                engine::newSprite(*tileGroup_, gameTileSheet_, frameOf("tile_0"), l.tileSize, l.tileSize);
            // Column and row count from 1 as on the Board, so the offset is the centre of the top
            // left cell. emptyCells_ is filled row by row: cell (2, 3) is at index 6.
            cell->setPosition(l.tileOffsetX + (col - 1) * l.tileSpacing,
                              l.tileOffsetY + (row - 1) * l.tileSpacing);
            emptyCells_.push_back(cell);
        }

    loadTileProgression(l.centreY, l.side);
    buildInfoBoxes();
    loop_.startGame();
}

// Needs layout_ and uiGroup_ from create(). Three boxes 90 wide stand 95 apart, leaving gaps of 5:
// on a 320 wide stage their centres are 65, 160 and 255.
void GameScene::buildInfoBoxes() {
    const int W = ctx_.runtime.stage().contentWidth();
    const float y = layout_.infoY;
    const float boxW = 90, boxH = 30;
    auto box = [&](float cx) {
        auto r = engine::newRect(*uiGroup_, cx, y, boxW, boxH);
        r->setFillColor(kMenuColor);
        return r;
    };
    auto caption = [&](const std::shared_ptr<engine::Rect>& area, const std::string& text) {
        auto t = newLabel(*uiGroup_, text, 16, false);
        // Anchored at its lower left corner, so the caption stands on the box's top edge whatever
        // its text height.
        t->setAnchor(0, 1);
        t->setPosition(area->x() - boxW / 2, y - boxH / 2);
        return t;
    };
    auto leftNumber = [&](const std::shared_ptr<engine::Rect>& area, const std::string& text) {
        auto t = newLabel(*uiGroup_, text, 20, true);
        t->setAnchor(0, 0.5f);
        t->setPosition(area->x() - boxW / 2 + 10, y);
        return t;
    };

    scoreArea_ = box(float(W) / 2 - 95);
    highscoreArea_ = box(float(W) / 2);
    starArea_ = box(float(W) / 2 + 95);

    scoreLabel_ = caption(scoreArea_, L("score"));
    highscoreLabel_ = caption(highscoreArea_, L("best"));
    // This caption and the star sprite below share the third box; show() makes one of them visible
    // and hides the other.
    starLabel_ = caption(starArea_, L("time"));
    scoreNumberLabel_ = leftNumber(scoreArea_, "0");
    highscoreNumberLabel_ = leftNumber(highscoreArea_, numberText(double(ctx_.utils.getHighScore())));

    engine::TextOptions o;
    o.text = numberText(ctx_.utils.getUserCurrency());
    o.fontSize = 20;
    o.bold = true;
    // The fixed width with right alignment lets a longer number grow to the left, towards the
    // star, instead of past the box's right edge.
    o.width = boxW - 15;
    o.align = engine::TextAlign::Right;
    starNumberLabel_ = engine::newText(*uiGroup_, o);
    starNumberLabel_->setFillColor(engine::kBlack);
    starNumberLabel_->setPosition(starArea_->x(), y);

    star_ =
        engine::newSprite(*uiGroup_, tileSheet_, tileSheetInfo_->getFrameIndex("star").value_or(1), 32, 32);
    star_->setPosition(starArea_->x() - boxW / 2 + 16, y - boxH / 2);
    star_->setScale(1.15f, 1.15f);
}

// Rebuilds the row of faces from the current pack. Without a board centre, an existing row keeps
// its height and boardSide is not used; otherwise the height is worked out from the arguments,
// with layout_ filling in a missing one.
void GameScene::loadTileProgression(std::optional<float> boardCentreY, std::optional<float> boardSide) {
    std::optional<float> keptY;
    if (iconPackGroup_) {
        // The height is read from the old row's first face, so this has to happen before the group
        // is removed.
        if (!boardCentreY && iconPackGroup_->numChildren() > 0) keptY = iconPackGroup_->child(0)->y();
        iconPackGroup_->removeSelf();
    }
    iconPackGroup_ = engine::newGroup(view());
    const int W = ctx_.runtime.stage().contentWidth();
    float y = keptY.value_or(0);
    if (!keptY) {
        const float cy = boardCentreY.value_or(layout_.centreY);
        const float side = boardSide.value_or(layout_.side);
        y = cy + std::floor(side / 2) + 33;
    }
    // W / 4 is a whole-number division: widths 320 to 323 all give 80 / 132, about 0.61.
    const float scale = float(W / 4) / 132.0f;
    // Faces 1 to 10 are the tiles 2 to 1024, and the eleventh stands for the larger ones. Placing
    // them at twelfths of the width leaves the same margin on both sides: on a 320 wide stage they
    // run from about 26.7 to 293.3.
    for (int i = 1; i <= 11; ++i) {
        const std::string name = i <= 10 ? "tile_" + std::to_string(1 << i) : "tile_other";
        auto face = engine::newSprite(*iconPackGroup_, gameTileSheet_, frameOf(name));
        face->setScale(scale, scale);
        face->setPosition(float(i) * float(W) / 12, y);
    }
}

// The setters do nothing until the labels have been built, so the loop may call them at any point
// in the scene's life.
void GameScene::setScoreNumber(int64_t v) {
    if (scoreNumberLabel_) scoreNumberLabel_->setText(std::to_string(v));
}
void GameScene::setHighscoreNumber(int64_t v) {
    if (highscoreNumberLabel_) highscoreNumberLabel_->setText(std::to_string(v));
}
void GameScene::setStarNumber(double v) {
    if (starNumberLabel_) starNumberLabel_->setText(numberText(v));
}

// The Will phase sets up buttons, mode and labels; the other phase asks about a review, starts the
// game and attaches the input. Each mode writes everything the other one changes, so a scene shown
// again in the other mode keeps nothing of the last.
void GameScene::show(engine::ScenePhase phase, const nlohmann::json& params) {
    Utils& utils = ctx_.utils;
    if (phase == engine::ScenePhase::Will) {
        utils.navShowButtons(barButtons());
        navConnection_ = utils.navSetListerner([this](const engine::TouchEvent& e) { navListerner(e); });
        // Cleared first, so a showing without a gameType string is an ordinary game even if the
        // last one was timed.
        gameType_.clear();
        if (params.is_object() && params.contains("gameType") && params["gameType"].is_string())
            gameType_ = params["gameType"].get<std::string>();
        if (gameType_ == "matchGame") {
            star_->setVisible(false);
            starLabel_->setVisible(true);
            // In the timed mode the middle box counts the moves left and the right one the
            // seconds, though their setters are named for the high score and the star.
            setHighscoreNumber(loop_.numberOfPlays);
            highscoreLabel_->setText(L("movesleft"));
            loop_.gameSeconds = GameLoop::timedSeconds;
            setStarNumber(GameLoop::timedSeconds);
            loop_.gameMatchGame = true;
            // The handle is kept so that hide() can stop the ticks; otherwise they would go on
            // reaching the loop behind another scene.
            gameTimer_ = ctx_.runtime.performWithDelay(
                kGameTimerMs, [this] { loop_.onGameTimerElapsed(); }, 0);
        } else {
            star_->setVisible(true);
            starLabel_->setVisible(false);
            setHighscoreNumber(utils.getHighScore());
            highscoreLabel_->setText(L("best"));
            setStarNumber(utils.getUserCurrency());
            loop_.gameMatchGame = false;
        }
        return;
    }

    // One draw precedes the review test at each showing; the test does not use it and the prompt
    // service paces itself.
    ctx_.random.range(1, 10);
    const nlohmann::json* profile = utils.userProfile();
    if (profile && profile->is_object() && utils.networkConnection()) {
        int64_t played = 0;
        // A missing or unusable count is taken as 0, which fails the test below; three games
        // played is the least that passes.
        if (auto it = profile->find("gamesPlayed"); it != profile->end())
            played = wholeCount(*it).value_or(0);
        const bool store =
            utils.platform == "ios" || (utils.platform == "android" && utils.vendor == "comandroidvending");
        if (played > 2 && store && storeReviewFactory_) {
            // Stored before init(), so a "ready" sent from inside init() already finds the service
            // in place.
            storeReview_ = storeReviewFactory_();
            if (storeReview_) {
                auto* service = storeReview_.get();
                service->init([this, service](const platform::storeReview::ReviewEvent& e) {
                    // The comparison drops a "ready" from a service that a later showing has
                    // replaced.
                    if (e.status == "ready" && storeReview_.get() == service) service->show();
                });
            }
        }
    }
    ctx_.runtime.scenes().removeHidden();
    loop_.startGame();
    // Attached after startGame(), so the first touch or frame meets a game that is already set up.
    touchListener_ =
        ctx_.runtime.addTouchListener([this](const engine::TouchEvent& e) { return loop_.gameTouch(e); });
    frameListener_ =
        ctx_.runtime.addFrameListener([this](const engine::FrameEvent& e) { loop_.gameTick(e); });
}

// Undoes what show() attached, already in the Will phase, so that no input or tick reaches the
// loop while the scene is leaving.
void GameScene::hide(engine::ScenePhase phase) {
    if (phase != engine::ScenePhase::Will) return;
    ctx_.utils.navDeleteListerner(navConnection_);
    gameTimer_.cancel();
    // An end dialog's action still waiting would start a game in a hidden scene.
    actionTimers_.clear();
    touchListener_.reset();
    frameListener_.reset();
}

void GameScene::navListerner(const engine::TouchEvent& event) {
    // Acts on the start of a touch alone, so one tap does not run a button's action again when it
    // moves or ends.
    if (event.phase != engine::TouchPhase::Began) return;
    // The event holds its target weakly; a button that is already gone, or one without a tag, is
    // ignored.
    auto target = event.target.lock();
    if (!target || !target->userData().is_object() || !target->userData().contains("tag")) return;
    const std::string tag = target->userData()["tag"].get<std::string>();
    Utils& utils = ctx_.utils;
    if (tag == "home") {
        utils.changeScene("menu");
        utils.showInterstitial();
        utils.logEvent("scene", nlohmann::json{{"name", "menu"}});
    } else if (tag == "reset") {
        loop_.startGame();
        utils.showInterstitial();
        utils.logEvent("game", nlohmann::json{{"phase", "reset"}});
    } else if (tag == "help") {
        OverlayRequest r;
        r.header = L("help_header");
        r.bodyTxt = L("help");
        r.dmissTxt = "ok";
        r.size = 0.5;
        ctx_.overlay->ShowOverlay("generic", nullptr, r);
        utils.logEvent("scene", nlohmann::json{{"name", "help"}});
    }
}

// The three end screens differ only in the text key and the moment id. The score in the text is
// fixed now, whereas the dismiss action reads currentScore when it runs, and does so before
// startGame() begins the next game.
void GameScene::showEndDialog(const std::string& bodyKey, const std::string& momentId) {
    OverlayRequest r;
    r.header = "game over";
    r.bodyTxt = ctx_.utils.returnLocalString(bodyKey, std::nullopt, nlohmann::json(loop_.currentScore));
    r.dmissTxt = L("tryAgain");
    r.dmissAction = [this, momentId] {
        ctx_.utils.showInterstitial(InterstitialOptions{momentId, loop_.currentScore});
        loop_.startGame();
    };
    r.size = 0.3;
    ctx_.overlay->ShowOverlay("generic", nullptr, r,
                              [this](const OverlayEvent& e) { onOverlayButtonTouched(e); });
}

void GameScene::showWinScreen() {
    showEndDialog("wonScore", "win");
}
void GameScene::showLoseScreen() {
    showEndDialog("yourScore", "nice_try");
}
void GameScene::showEndMatchScreen() {
    showEndDialog("yourScore2", "nice_try");
}

// Runs the pressed button's action after half a second, if it has one. Keeping the timer in
// actionTimers_ is what lets hide() drop an action that is still waiting.
void GameScene::onOverlayButtonTouched(const OverlayEvent& event) {
    if (!event.data.action) return;
    // Timers that have finished are cleared out first, so the list does not grow with each game
    // played.
    std::erase_if(actionTimers_, [](const engine::Timer& t) { return !t.active(); });
    actionTimers_.push_back(ctx_.runtime.performWithDelay(kDialogActionDelayMs, event.data.action));
}

// Both the scene factory and the scenes it makes refer to context, so it must outlive them. The
// factory holds its own copy of storeReview and passes a copy to each scene.
void registerGameScene(Context& context, StoreReviewFactory storeReview) {
    context.runtime.scenes().registerScene(
        "game", [&context, storeReview] { return std::make_unique<GameScene>(context, storeReview); });
    // barButtons() is called without a scene object, so the buttons can be asked for before a game
    // scene has been made.
    context.navigation->setSceneButtons("game",
                                        [](const nlohmann::json&) { return GameScene::barButtons(); });
}

} // namespace game
