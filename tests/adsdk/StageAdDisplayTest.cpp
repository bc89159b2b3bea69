#include <gtest/gtest.h>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "platform/ads/RuntimeAdScheduler.hpp"
#include "platform/ads/SimulatedAdNetwork.hpp"
#include "platform/ads/StageAdDisplay.hpp"

using namespace platform::ads;

namespace {

// Leaves the automatic close at its default, so the fullscreen test ends its ad by a tap.
AdSimSettings quick() {
    AdSimSettings settings;
    settings.defaults.startDelayMs = 0;
    for (auto& t : settings.defaults.types)
        t = {1.0, 100};
    settings.defaults.videoMs = 3000;
    return settings;
}

// The members are in order of need: scheduler and display use the runtime, and the network uses
// both of them.
struct StageRun {
    StageRun() {
        network.setListener([this](const SlotEvent& e) { events.push_back(e.what); });
    }
    // A full tap, pressed and released at one point. The start position equals the current one, so
    // it cannot look like a drag.
    void tap(float x, float y) {
        for (auto phase : {engine::TouchPhase::Began, engine::TouchPhase::Ended}) {
            engine::TouchEvent e;
            e.phase = phase;
            e.x = e.xStart = x;
            e.y = e.yStart = y;
            runtime.touch(e);
        }
    }
    engine::Runtime runtime;
    RuntimeAdScheduler scheduler{runtime};
    StageAdDisplay display{runtime};
    SimulatedAdNetwork network{"net", "Net", {scheduler, display, nullptr, quick()}};
    std::vector<SlotEvent::What> events;
};

} // namespace

TEST(StageAdDisplay, BannerSitsAlongTheBottomOfTheScreen) {
    StageRun run;
    int touchesBeneath = 0;
    // Large enough to lie under the taps below, so a touch that the banner does not take is
    // counted here.
    auto underneath = engine::newRect(run.runtime.stage().sceneLayer(), 160, 240, 2000, 2000);
    underneath->addTouchListener([&](const engine::TouchEvent& e) {
        // A tap delivers two phases; counting only the first makes one tap one touch.
        if (e.phase == engine::TouchPhase::Began) ++touchesBeneath;
        return true;
    });
    run.network.load("banner", AdKind::Banner);
    // Twice the fill delay, which leaves room for the runtime's frames.
    run.runtime.runFor(200);
    ASSERT_TRUE(run.network.show("banner"));
    const auto& stage = run.runtime.stage();
    // The real lower edge of the screen, which need not be the edge of the content area.
    const float bottom = stage.screenOriginY() + stage.actualContentHeight();
    const float cx = stage.contentWidth() / 2.0f;

    run.tap(cx, bottom - 10);
    EXPECT_EQ(run.events.back(), SlotEvent::What::Clicked);
    EXPECT_EQ(touchesBeneath, 0);
    run.tap(cx, bottom - StageAdDisplay::kBannerHeight - 10);         // just above it
    // The banner is only kBannerWidth wide and centred, so the strip beside it still belongs to
    // the game.
    run.tap(cx - StageAdDisplay::kBannerWidth / 2 - 10, bottom - 10); // beside it
    EXPECT_EQ(touchesBeneath, 2);

    run.network.hide("banner");
    run.tap(cx, bottom - 10);
    // The tap after hide() adds no fourth event.
    EXPECT_EQ(run.events.size(), 3u); // loaded, shown, one click
}

TEST(StageAdDisplay, FullscreenAdCoversEverythingAndTakesEveryTouch) {
    StageRun run;
    int touchesBeneath = 0;
    auto& root = run.runtime.stage().root();
    auto underneath = engine::newRect(run.runtime.stage().sceneLayer(), 160, 240, 320, 480);
    underneath->addTouchListener([&](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Began) ++touchesBeneath;
        return true;
    });
    run.network.load("inter", AdKind::Interstitial);
    run.runtime.runFor(200);
    ASSERT_TRUE(run.network.show("inter"));
    // A dialog put on the root after the ad went up still lies beneath it by the next frame.
    auto dialog = engine::newGroup(root);
    engine::newRect(*dialog, 160, 240, 200, 200);
    // One frame is needed for the ad layer to move back to the top; until then the dialog is the
    // later child of the root.
    run.runtime.step();
    EXPECT_EQ(root.children().back(), run.display.layer());

    const auto& stage = run.runtime.stage();
    const auto bounds = run.display.layer()->contentBounds();
    // The half unit of slack allows for rounding in the computed bounds.
    EXPECT_LE(bounds.xMin, stage.screenOriginX() + 0.5);
    EXPECT_GE(bounds.xMax, stage.screenOriginX() + stage.actualContentWidth() - 0.5);
    EXPECT_GE(bounds.yMax, stage.screenOriginY() + stage.actualContentHeight() - 0.5);

    // The middle of the ad takes the touch without passing it on and without closing.
    run.tap(160, 240);
    EXPECT_EQ(touchesBeneath, 0);
    EXPECT_TRUE(run.display.fullscreenShowing());
    // The close button in the top right corner.
    run.tap(stage.screenOriginX() + stage.actualContentWidth() - 26,
            std::max(stage.safeAreaTop(), stage.screenOriginY()) + 26);
    EXPECT_FALSE(run.display.fullscreenShowing());
    EXPECT_EQ(run.events.back(), SlotEvent::What::Closed);
    // The dialog still covers this point but has no touch listener, so the tap goes through to the
    // rect.
    run.tap(160, 240);
    EXPECT_EQ(touchesBeneath, 1);
}

TEST(StageAdDisplay, RewardedVideoRunsOnTheEngineClock) {
    StageRun run;
    run.network.load("video", AdKind::Rewarded);
    run.runtime.runFor(200);
    ASSERT_TRUE(run.network.show("video"));
    // Stops 100 ms before the end of the 3000 ms video, and the next step goes 100 ms past it,
    // because frames do not land on an exact millisecond.
    run.runtime.runFor(2900);
    EXPECT_EQ(run.events.back(), SlotEvent::What::Shown);
    run.runtime.runFor(200);
    EXPECT_EQ(run.events.back(), SlotEvent::What::Rewarded);
    EXPECT_TRUE(run.display.fullscreenShowing()); // in a window the player closes it
}

TEST(StageAdDisplay, TheBackKeyGoesToAFullscreenAdAndClosesItAsItsCloseButtonWould) {
    StageRun run;
    std::vector<std::string> appKeys;
    auto appListener = run.runtime.addKeyListener([&](const engine::KeyEvent& e) {
        appKeys.push_back(e.keyName + (e.phase == engine::KeyPhase::Down ? " down" : " up"));
        return false;
    });
    auto press = [&](const std::string& name) {
        const bool down = run.runtime.key({name, engine::KeyPhase::Down});
        const bool up = run.runtime.key({name, engine::KeyPhase::Up});
        return down && up;
    };

    run.network.load("inter", AdKind::Interstitial);
    run.network.load("video", AdKind::Rewarded);
    run.runtime.runFor(200);
    ASSERT_TRUE(run.network.show("inter"));
    EXPECT_TRUE(press("space")); // every key is the ad's while it is up
    EXPECT_TRUE(run.display.fullscreenShowing());
    EXPECT_TRUE(press("back"));
    EXPECT_FALSE(run.display.fullscreenShowing());
    EXPECT_EQ(run.events.back(), SlotEvent::What::Closed);
    EXPECT_FALSE(run.runtime.suspended());
    EXPECT_TRUE(appKeys.empty());

    // A video whose close button is not up yet takes the key and plays on.
    ASSERT_TRUE(run.network.show("video"));
    run.runtime.runFor(1000);
    EXPECT_TRUE(press("back"));
    EXPECT_TRUE(run.display.fullscreenShowing());
    run.runtime.runFor(2500);
    EXPECT_EQ(run.events.back(), SlotEvent::What::Rewarded);
    EXPECT_TRUE(press("back"));
    EXPECT_FALSE(run.display.fullscreenShowing());
    EXPECT_EQ(run.events.back(), SlotEvent::What::Closed);
    EXPECT_TRUE(appKeys.empty());

    // With no ad up the keys are the app's again.
    EXPECT_FALSE(press("back"));
    EXPECT_EQ(appKeys, (std::vector<std::string>{"back down", "back up"}));
}
