// A hand-stepped run of the game's pages: the hub started with fake services, the navigation bar
// given the tile sheet as the menu would, a few texts loaded, and helpers to open a page, touch
// the screen and find what a page drew.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../hub/HubFixture.hpp"
#include "engine/BorrowedRenderBackend.hpp"
#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "engine/Sprite.hpp"
#include "engine/Text.hpp"
#include "engine/sim/SdlDisplay.hpp"
#include "game/helpers/context.hpp"
#include "game/helpers/navigation.hpp"
#include "game/helpers/overlay.hpp"
#include "game/images/SheetRegistry.hpp"
#include "game/startup.hpp"
#include "game/subPage.hpp"
#include "engine/ResourceDir.hpp"

namespace pagestest {

// A CSV header row, then one row per key. Only "settings" has a French text; the other rows leave
// that cell empty. The quotes around " Wins: " keep its outer spaces inside the cell.
inline const char* kTexts = "key,en,fr\n"
                            "settings,Settings,Réglages\n"
                            "privacy,Privacy,\n"
                            "leaderboard,Classic leaders,\n"
                            "timedLeaderboard,Timed leaders,\n"
                            "profile,Profile,\n"
                            "levels,Levels,\n"
                            "info,Info,\n"
                            "nointernetText2,No connection,\n"
                            "sound_head,Sound,\n"
                            "sound,Play sounds,\n"
                            "game_privacy_button,Game privacy,\n"
                            "game_privacy,How the game uses data,\n"
                            "score2,Score: ,\n"
                            "wins,\" Wins: \",\n"
                            "displayName,Name,\n"
                            "topScore,Best,\n"
                            "rank,Rank,\n"
                            "wins2,Wins,\n"
                            "gamePack,Icon pack,\n";

// "amazon" is the same Android device as "android" with another store. Any name not tested for,
// such as "simulator", sets the screen size alone and keeps the profile's defaults for the rest.
inline engine::DeviceProfile device(const std::string& platform, int width = 320, int height = 480) {
    engine::DeviceProfile p;
    p.screenWidth = width;
    p.screenHeight = height;
    if (platform == "android" || platform == "amazon") {
        p.platformName = "android";
        p.environment = "device";
        p.targetAppStore = platform == "amazon" ? "amazon" : "google";
        p.androidApiLevel = 30;
    } else if (platform == "ios") {
        p.platformName = "ios";
        p.environment = "device";
        p.targetAppStore = "apple";
    }
    return p;
}

// runtime and ctx stay null until start or startDrawn has run, so a test calls one of them before
// any helper that opens, touches or finds something.
class PagesRun : public ::testing::Test {
protected:
    // Starts a run on the device; a renderer that draws for real may be given.
    void start(const engine::DeviceProfile& profile = device("simulator"),
               std::unique_ptr<engine::RenderBackend> renderer = nullptr) {
        engine::RuntimeConfig config;
        config.device = profile;
        // Without a given renderer the picture backend is used, made as large in pixels as the
        // profile's screen so that the two agree.
        config.renderer = renderer ? std::move(renderer)
                                   : std::make_unique<hubtest::PictureBackend>(
                                         engine::PixelSize{profile.screenWidth, profile.screenHeight});
        config.resourceDirectory = PLINKORA_RESOURCE_DIR;
        config.documentsDirectory = documents.path();
        config.clockStartEpochSeconds = hubtest::kClockStart;
        // The config is moved away here, so it has to be complete by now. The context below holds
        // on to this runtime and is therefore made after it.
        runtime = std::make_unique<engine::Runtime>(std::move(config));
        runtime->stage().setBackgroundColor(engine::kWhite); // as the game's entry sets it
        ctx = std::make_unique<game::Context>(*runtime, fakes.factories());
        game::registerScenes(*ctx);
        ctx->utils.init({}, game::UtilsInitOptions{});
        // The flag is read once, here. A test that wants the shipped file sets it before calling
        // start.
        if (!shippedTexts) ctx->utils.textStore().loadCsvText(kTexts);
        const auto* info = game::images::loadSheetInfo("images/tileSheet");
        ctx->utils.navInit(engine::ImageSheet::create("images/tileSheet.png", info->getSheet()), *info);
    }

    // Starts a run on the device drawn for real by SDL's software renderer, offscreen, at the
    // device's screen size.
    void startDrawn(const engine::DeviceProfile& profile) {
        engine::sim::DisplayConfig config;
        config.headless = true;
        config.width = profile.screenWidth;
        config.height = profile.screenHeight;
        std::string error;
        // The display is opened before the runtime, which draws on its backend without owning it.
        display = engine::sim::SdlDisplay::open(config, error);
        // A failed assertion leaves only this function, with no runtime started. The caller wraps
        // the call in ASSERT_NO_FATAL_FAILURE to stop there too.
        ASSERT_TRUE(display) << error;
        start(profile, std::make_unique<engine::BorrowedRenderBackend>(display->backend()));
    }

    game::Utils& utils() { return ctx->utils; }

    void open(const std::string& pageType) {
        // The change of scene is only asked for here; the run is then stepped on so that the
        // caller finds the page in place.
        utils().changeScene("subPage", nlohmann::json{{"pageType", pageType}});
        runtime->runFor(400);
    }
    // Null when the scene is not a SubPage. modules() dereferences the result unchecked, so it
    // needs a page opened first.
    game::SubPage* page() { return dynamic_cast<game::SubPage*>(runtime->scenes().getScene("subPage")); }
    game::PageModules& modules() { return page()->modules(); }

    // x and y are in the same coordinates as contentBounds, which is why a centre can be passed
    // straight in.
    void touch(engine::TouchPhase phase, float x, float y) {
        engine::TouchEvent e;
        e.phase = phase;
        e.x = x;
        e.y = y;
        runtime->touch(e);
    }
    void down(float x, float y) { touch(engine::TouchPhase::Began, x, y); }
    void up(float x, float y) { touch(engine::TouchPhase::Ended, x, y); }
    void tap(float x, float y) {
        down(x, y);
        // One step between press and release gives the press a frame of its own. Nothing is
        // stepped after the release, so the caller runs on to see what follows from it.
        runtime->step();
        up(x, y);
    }
    static engine::Vec2 centre(const engine::DisplayObject& o) {
        // Bounds from x 10 to 50 and y 20 to 40 give (30, 30).
        const engine::Bounds b = o.contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    void tap(const engine::DisplayObject& o) {
        // Taken once before the press, so the release lands on the same point even if the object
        // moves in the step between.
        const auto c = centre(o);
        tap(c.x, c.y);
    }

    // The centre of the bar button with the tag.
    engine::Vec2 barButton(const std::string& tag) {
        const auto& bar = ctx->navigation->bar();
        // Looks at the bar's direct children and takes the first match. The is_object test comes
        // first because value() throws on JSON that is not an object.
        for (const auto& b : bar->children())
            if (b->userData().is_object() && b->userData().value("tag", "") == tag) return centre(*b);
        // Marks the test as failed without ending it; the caller goes on with a default point.
        ADD_FAILURE() << "no bar button " << tag;
        return {};
    }

    // Every text drawn under the group, in drawing order.
    static std::vector<std::string> texts(const engine::Group& g) {
        std::vector<std::string> out;
        // Depth first: a text A, a group holding B and C, then a text D come out as A, B, C, D.
        // Visibility is not checked, so hidden texts are listed too.
        for (const auto& c : g.children()) {
            if (auto* t = dynamic_cast<const engine::Text*>(c.get())) out.push_back(t->text());
            if (c->isGroup())
                for (auto& s : texts(static_cast<const engine::Group&>(*c)))
                    out.push_back(s);
        }
        return out;
    }
    // Every sprite under the group.
    static std::vector<std::shared_ptr<engine::Sprite>> sprites(const engine::Group& g) {
        // Shared pointers keep the sprites valid for the test even after the page drops them.
        std::vector<std::shared_ptr<engine::Sprite>> out;
        for (const auto& c : g.children()) {
            if (auto s = std::dynamic_pointer_cast<engine::Sprite>(c)) out.push_back(s);
            if (c->isGroup())
                for (auto& s : sprites(static_cast<const engine::Group&>(*c)))
                    out.push_back(s);
        }
        return out;
    }
    static int frame(const std::string& module, const std::string& name) {
        // An unknown name gives -1 instead of throwing.
        return game::images::loadSheetInfo(module)->getFrameIndex(name).value_or(-1);
    }

    bool shippedTexts = false; // keep the game's own translation file in place of the few texts above
    // Members are destroyed in reverse order: the context goes first, then the runtime it refers
    // to, then the display, the fakes and this directory. Keep the order when adding one.
    hubtest::TempDir documents;
    hubtest::Fakes fakes;
    std::unique_ptr<engine::sim::SdlDisplay> display; // with startDrawn; outlives the runtime drawing on it
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<game::Context> ctx;
};

} // namespace pagestest
