/*
 * Runs the secondary pages and the level number scene on top of page modules that outlive both. A
 * page is built while its scene is about to appear: the modules are emptied, then the page type
 * decides which of them is filled and with what data. The bar listener is attached once the
 * transition is over and removed when leaving begins. What the player picks travels through shared
 * state: profile choices wait in the profile module until "home", and a chosen level goes through
 * a temporary value. PageOpener reaches the same pages from the command line by watching frames
 * until the menu has settled.
 */
#include "game/subPage.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "engine/sim/Options.hpp"
#include "game/helpers/context.hpp"
#include "game/helpers/navigation.hpp"
#include "game/helpers/overlay.hpp"
#include "game/images/SheetRegistry.hpp"

namespace game {

namespace {

constexpr const char* kTileSheetImage = "images/tileSheet.png";
constexpr const char* kAvatarsImage = "images/avatars.png";

// Null without sheet information, since the frames to cut are described there.
std::shared_ptr<const engine::ImageSheet> sheetFor(const char* image, const images::SheetInfo* info) {
    return info ? engine::ImageSheet::create(image, info->getSheet()) : nullptr;
}

// Reads a count or id from a record of unknown quality. A missing field, a non-number or a
// non-finite value gives the fallback; fractions round down, so 2.7 becomes 2.
int64_t wholeNumberOr(const nlohmann::json* record, const char* field, int64_t fallback) {
    if (!record || !record->is_object()) return fallback;
    auto it = record->find(field);
    if (it == record->end() || !it->is_number()) return fallback;
    const double d = it->get<double>();
    return std::isfinite(d) ? int64_t(std::floor(d)) : fallback;
}

// The page's list of what the backend delivered for a leaderboard, or an empty one.
nlohmann::json storedLeaderboard(const HubData& data, const std::string& code) {
    // Each level is checked before it is entered, as backend data may have another shape. The list
    // is returned by value, so the caller's changes do not reach the stored one.
    const nlohmann::json* boards = data.find("leaderboard");
    if (!boards || !boards->is_object()) return nlohmann::json::array();
    auto list = boards->find(code);
    if (list == boards->end() || !list->is_array()) return nlohmann::json::array();
    return *list;
}

// Gives "" when the touched object is gone or carries no text tag; no button has that tag, so the
// bar listeners then do nothing.
std::string tagOf(const engine::TouchEvent& event) {
    auto target = event.target.lock();
    if (!target || !target->userData().is_object()) return "";
    const auto& tag = target->userData()["tag"];
    return tag.is_string() ? tag.get<std::string>() : "";
}

} // namespace

PageModules::PageModules(Context& context) : settings(context), profile(context), levels(context.runtime) {}

SubPage::SubPage(Context& context, PageModules& modules) : ctx_(context), modules_(modules) {}

// Covers a scene destroyed while it is still listening: the callback captures this object.
SubPage::~SubPage() {
    navListener_.disconnect();
}

void SubPage::create(const nlohmann::json&) {
    const auto* tileInfo = images::loadSheetInfo("images/tileSheet");
    const auto* avatarInfo = images::loadSheetInfo("images/avatars");
    tileSheet_ = sheetFor(kTileSheetImage, tileInfo);
    avatarSheet_ = sheetFor(kAvatarsImage, avatarInfo);

    auto& stage = ctx_.runtime.stage();
    const float W = float(stage.contentWidth());
    const float navY = float(ctx_.utils.navYPosition());

    // The height follows from the width at 250 : 85. With W = 320 the banner is 256 wide and 87.04
    // high.
    const float bannerWidth = 0.8f * W, bannerHeight = bannerWidth * 85 / 250;
    if (tileInfo)
        if (auto frame = tileInfo->getFrameIndex("banner")) {
            banner_ = engine::newSprite(view(), tileSheet_, *frame, bannerWidth, bannerHeight);
            banner_->setPosition(W / 2, navY + 70);
        }

    engine::TextOptions t;
    t.text = ctx_.utils.returnLocalString("levels");
    t.bold = true;
    // 23 at an actual content width of 320, growing in step with it: 46 at 640.
    t.fontSize = 23 * stage.actualContentWidth() / 320;
    title_ = engine::newText(view(), t);
    title_->setFillColor(engine::kWhite);
    // A quarter of the banner's height above its centre, which puts the text in the middle of the
    // upper half.
    title_->setPosition(W / 2, navY + 70 - bannerHeight / 4);

    modules_.levels.init([this](const engine::TouchEvent& e) { levelListener(e); }, navY);
}

std::vector<std::string> SubPage::barButtons(const nlohmann::json& params) {
    // The key is tested first because reading a missing key from a const JSON object is undefined.
    // The navigation is given this same function, so the bar and the page agree on the buttons.
    if (params.is_object() && params.contains("pageType") && params["pageType"] == "levels")
        return {"home", "left", "right"};
    return {"home"};
}

// Shared by the settings, privacy and leaderboard pages. A leaderboard takes its pictures from the
// avatar sheet and names its own renderer; the others use the tile sheet and leave the renderer at
// its default. The builder is initialised with the options before it is asked to draw.
void SubPage::showList(const PageConfig& table, const std::string& titleKey, bool leaderboard) {
    auto& utils = ctx_.utils;
    title_->setText(utils.returnLocalString(titleKey));
    ListPageOptions options;
    options.config = table;
    if (leaderboard) {
        options.renderer = "oneTwo";
        options.tileSheet = avatarSheet_;
        options.tileSheetInfo = images::loadSheetInfo("images/avatars");
    } else {
        options.tileSheet = tileSheet_;
        options.tileSheetInfo = images::loadSheetInfo("images/tileSheet");
    }
    modules_.settings.init([this](const SettingsEvent& e) { setListerner(e); }, std::move(options));
    modules_.settings.showSettings(float(utils.navYPosition() + 80), &view());
}

void SubPage::show(engine::ScenePhase phase, const nlohmann::json& params) {
    auto& utils = ctx_.utils;
    // The bar is connected only after the transition, so a touch made while the page slides in
    // cannot leave it. The offline notice also waits until the page has arrived.
    if (phase == engine::ScenePhase::Did) {
        navListener_ = utils.navSetListerner([this](const engine::TouchEvent& e) { navListerner(e); });
        if (!utils.networkConnection() && ctx_.overlay) {
            OverlayRequest request;
            request.header = utils.returnLocalString("info");
            request.bodyTxt = utils.returnLocalString("nointernetText2");
            request.dmissTxt = "ok";
            request.size = 0.5;
            ctx_.overlay->ShowOverlay("generic", nullptr, request);
        }
        return;
    }

    // Parameters without a page type give "", which ends in the last branch below.
    pageType_ = params.is_object() ? params.value("pageType", "") : "";
    utils.navShowButtons(barButtons(params));
    const float top = float(utils.navYPosition() + 80);
    // The modules are shared between pages and keep their contents, so all three are emptied
    // whichever page comes next; otherwise the previous page could remain under the new one.
    modules_.settings.clear();
    modules_.levels.clear();
    modules_.profile.clear();

    auto& config = ctx_.config;
    if (pageType_ == "settings") {
        showList(config.settings, "settings", false);
    } else if (pageType_ == "privacy") {
        showList(config.privacy, "privacy", false);
    } else if (pageType_ == "leaderboard" || pageType_ == "timedLeaderboard") {
        // A reference, so the rows assigned below go into the configuration itself and replace
        // those of the previous opening. A list that arrives while the page is open appears at the
        // next opening.
        PageConfig& table = pageType_ == "leaderboard" ? config.leaderboard : config.timedLeaderboard;
        // A name in the table's options wins; the two built-in names apply only when none is set.
        const std::string code =
            table.options.leaderboardName.value_or(pageType_ == "leaderboard" ? "top_score" : "match_game");
        table.data = storedLeaderboard(utils.data, code);
        showList(table, pageType_, true);
    } else if (pageType_ == "info") {
        title_->setText(utils.returnLocalString("profile"));
        const nlohmann::json* profile = utils.userProfile();
        ProfilePageOptions options;
        options.tileSheet = avatarSheet_;
        options.tileSheetInfo = images::loadSheetInfo("images/avatars");
        // Avatar and pack both fall back to 1, also when there is no profile at all.
        options.avatarId = wholeNumberOr(profile, "avatarNum", 1);
        options.gamePackId = wholeNumberOr(profile, "gamePackId", 1);
        options.avatarList = utils.backEndGetAvatarList();
        options.gamePackList = utils.backEndGetGamePackList();
        modules_.profile.init([this](const ProfileEvent& e) { setListerner(e); }, std::move(options));
        modules_.profile.show(top, view());
    } else if (pageType_ == "levels") {
        title_->setText(utils.returnLocalString("levels"));
        modules_.levels.createLevelBubbles(view(), 1, 3);
    } else {
        // A page type no screen asks for: an empty page that still leads home.
        title_->setText("");
    }
    shown_ = true;
}

void SubPage::hide(engine::ScenePhase phase) {
    if (phase != engine::ScenePhase::Will) return;
    // Cleared as soon as leaving begins, so that a second touch during the transition is ignored.
    shown_ = false;
    ctx_.utils.navDeleteListerner(navListener_);
}

void SubPage::setListerner(const SettingsEvent& event) {
    if (event.type == "switchChange") {
        // A switch record without a value is saved as off.
        ctx_.utils.setValue(event.data.id, nlohmann::json(event.data.value.value_or(false)), true);
    } else if (event.type == "buttonTouched") {
        // Only the privacy page's own addresses are ever opened.
        const auto rows = ctx_.config.privacy.rows();
        // Rows without an address never match. A row with an empty one would match an empty id,
        // hence the extra test before opening.
        const bool known = std::any_of(rows.begin(), rows.end(),
                                       [&](const PageRow& r) { return r.url && *r.url == event.data.id; });
        if (known && !event.data.id.empty()) ctx_.runtime.openURL(event.data.id);
    }
}

// Nothing to do per change: the profile module keeps the current choices, and navListerner reads
// them when "home" is touched.
void SubPage::setListerner(const ProfileEvent&) {}

void SubPage::navListerner(const engine::TouchEvent& event) {
    if (event.phase != engine::TouchPhase::Began || !shown_) return;
    const std::string tag = tagOf(event);
    auto& utils = ctx_.utils;
    // The choices go into the profile before it is posted, and both happen before the scene
    // changes. Without a usable profile record they are dropped.
    if (tag == "home") {
        auto& profilePage = modules_.profile;
        // Only a record can take the choices; an outside backend may have sent anything there.
        nlohmann::json* profile = utils.userProfile();
        if (profilePage.changeMade && profile && profile->is_object()) {
            (*profile)["avatarNum"] = profilePage.currentAvatar;
            (*profile)["gamePackId"] = profilePage.currentGamePack;
            utils.backEndUpdateProfile();
        }
        // The flag lives in the shared module; left set, it would make the next "home", from any
        // page, post the profile again.
        profilePage.changeMade = false;
        utils.changeScene("menu");
        utils.logEvent("scene", nlohmann::json{{"name", "menu"}});
    } else if (tag == "left") {
        modules_.levels.previousLevels();
    } else if (tag == "right") {
        modules_.levels.nextLevels();
    }
}

void SubPage::levelListener(const engine::TouchEvent& event) {
    if (event.phase != engine::TouchPhase::Ended) return;
    auto target = event.target.lock();
    if (!target || !target->userData().is_object()) return;
    // Stored before the scene change because Numbers::show reads it while that scene is about to
    // appear.
    ctx_.utils.setTempValue("level", target->userData()["tag"]);
    ctx_.utils.changeScene("numbers");
}

// --- the stand-in for the scene a level leads to ---

Numbers::Numbers(Context& context) : ctx_(context) {}

Numbers::~Numbers() {
    navListener_.disconnect();
}

// Builds the number without text; show fills it in, so one scene object can present a different
// level each time.
void Numbers::create(const nlohmann::json&) {
    auto& stage = ctx_.runtime.stage();
    const float W = float(stage.contentWidth()), H = float(stage.contentHeight());
    auto bubble = engine::newCircle(view(), W / 2, H / 2, 80);
    bubble->setFillColor(Levels::kPageColor);
    engine::TextOptions t;
    t.bold = true;
    t.fontSize = 64;
    number_ = engine::newText(view(), t);
    number_->setPosition(W / 2, H / 2);
    number_->setFillColor(engine::kWhite);
}

void Numbers::show(engine::ScenePhase phase, const nlohmann::json&) {
    auto& utils = ctx_.utils;
    if (phase == engine::ScenePhase::Will) {
        utils.navShowButtons(barButtons());
        const auto level = utils.getTempValue("level");
        // dump writes an integer as plain digits, 12 as "12". A missing or non-integer value
        // leaves the bubble blank.
        number_->setText(level && level->is_number_integer() ? level->dump() : "");
        shown_ = true;
        return;
    }
    // Reached in the second phase only. The way back names the page type, since "subPage" without
    // one would be an empty page.
    navListener_ = utils.navSetListerner([this](const engine::TouchEvent& e) {
        if (e.phase != engine::TouchPhase::Began || !shown_ || tagOf(e) != "home") return;
        ctx_.utils.changeScene("subPage", nlohmann::json{{"pageType", "levels"}});
    });
}

void Numbers::hide(engine::ScenePhase phase) {
    if (phase != engine::ScenePhase::Will) return;
    shown_ = false;
    ctx_.utils.navDeleteListerner(navListener_);
}

void registerSubPage(Context& context) {
    // The factory's copy of this pointer keeps the modules alive as long as it stays registered,
    // so a SubPage can hold a plain reference and a rebuilt one finds the same modules.
    auto modules = std::make_shared<PageModules>(context);
    auto& scenes = context.runtime.scenes();
    scenes.registerScene("subPage",
                         [&context, modules] { return std::make_unique<SubPage>(context, *modules); });
    scenes.registerScene("numbers", [&context] { return std::make_unique<Numbers>(context); });
    context.navigation->setSceneButtons("subPage", &SubPage::barButtons);
    context.navigation->setSceneButtons("numbers",
                                        [](const nlohmann::json&) { return Numbers::barButtons(); });
}

void PageOpener::addFlag(engine::sim::OptionParser& parser) {
    engine::sim::FlagSpec flag;
    flag.name = "--page";
    flag.valueName = "NAME";
    flag.help = "once the menu shows, open a page: settings, privacy, leaderboard, timedLeaderboard, "
                "info, levels, or grid (the record grid of the classic leaderboard)";
    // A returned text is the error for the parser, and nullopt means accepted. An unknown name
    // leaves page_ untouched. The handler captures this object, which must stay in place until
    // parsing is over.
    flag.handler = [this](const std::string& value) -> std::optional<std::string> {
        // Keep this in step with the help text above and with the branches in SubPage::show;
        // "grid" alone is handled in onFrame.
        static const char* known[] = {"settings", "privacy", "leaderboard", "timedLeaderboard",
                                      "info",     "levels",  "grid"};
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return value == k; }))
            return "unknown page \"" + value + "\"";
        page_ = value;
        return std::nullopt;
    };
    parser.addFlag(std::move(flag));
}

void PageOpener::start(Context& context) {
    if (!page_) return;
    // The callback holds the context by reference, so the context must outlive this connection.
    frame_ = context.runtime.addFrameListener(
        [this, &context](const engine::FrameEvent& f) { onFrame(context, f.timeMs); });
}

void PageOpener::onFrame(Context& context, double nowMs) {
    auto& scenes = context.runtime.scenes();
    // Changing scenes has to wait for the menu to be current and its own transition to be
    // finished.
    if (scenes.getSceneName() != "menu" || scenes.isTransitioning()) return;
    // Set once, on the first frame that finds the menu settled; the wait is measured from there.
    if (!menuSince_) menuSince_ = nowMs;
    auto& utils = context.utils;
    // The leaderboard pages and the grid show the lists stored when they open: give them a moment.
    const bool showsLeaderboard = *page_ == "grid" || *page_ == "leaderboard" || *page_ == "timedLeaderboard";
    // The wait ends as soon as the lists are stored, or after 2000 ms: with the menu settled at
    // 5000, the first frame at 7000 or later goes ahead without them.
    if (showsLeaderboard && !utils.data.contains("leaderboard") && nowMs - *menuSince_ < kGridWaitMs) return;
    // Disconnected before anything opens, otherwise a following frame could open the page again.
    frame_.reset();
    if (*page_ != "grid") {
        utils.changeScene("subPage", nlohmann::json{{"pageType", *page_}});
        return;
    }
    // An empty array if nothing has arrived, so the grid is still requested, just without rows.
    const nlohmann::json list = storedLeaderboard(utils.data, "top_score");
    // Kept as a member so that it outlives this call.
    leaders_ = std::make_unique<Leaders>(context.runtime);
    GridOptions o;
    o.showTitle = true;
    o.titleName = utils.returnLocalString("leaderboard");
    o.showColumnHeader = true;
    o.columnDisplayName = {utils.returnLocalString("rank"), utils.returnLocalString("displayName"),
                           utils.returnLocalString("score")};
    // Names, widths and data fields pair up by position, and the widths add up to 1: the first
    // column shows "rank" in a fifth of the width.
    o.columnWidthPercent = {0.2f, 0.5f, 0.3f};
    o.rowDataRoot = "data";
    o.columnDataName = {"rank", "userName", "score"};
    grid_ = leaders_->DisplayGrid(list, o);
}

} // namespace game
