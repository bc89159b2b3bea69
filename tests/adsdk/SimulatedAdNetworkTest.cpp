/*
 * Exercises the simulated network that works in named slots, beneath any SDK's own vocabulary. The
 * Net fixture joins one network to a hand-stepped clock, a headless display and a reachability
 * switch, and records each SlotEvent with its time. A test loads a slot, advances the clock to the
 * fill, shows the slot, and then lets the clock or a tap on the display end the ad. Many checks
 * stop one millisecond before a deadline and then step onto it, which pins down the exact delay.
 */
#include <gtest/gtest.h>

#include "platform/ads/SimulatedAdNetwork.hpp"

using namespace platform::ads;
using What = SlotEvent::What;

namespace {

// Tests build it in place and do not copy or move it, because the listener holds this.
struct Net {
    // "Test" is the name under which the display files this network's banners. The log is left out
    // with nullptr.
    explicit Net(AdSimSettings settings)
        : network("test", "Test", {clock, display, nullptr, std::move(settings), &reach}) {
        network.setListener([this](const SlotEvent& e) { events.push_back({clock.nowMs(), e}); });
    }
    // Drops the times and other details, for tests where only the order of events counts.
    std::vector<What> whats() const {
        std::vector<What> out;
        for (auto& [t, e] : events)
            out.push_back(e.what);
        return out;
    }
    // Declared before the network, along with the clock and the display, so that all three exist
    // when it is built and outlive it.
    engine::NetworkReachability reach{true};
    ManualAdScheduler clock;
    HeadlessAdDisplay display;
    SimulatedAdNetwork network;
    std::vector<std::pair<double, SlotEvent>> events;
};

// One fill rate for every kind of ad: 1.0 always fills, 0.0 never does. Each load takes 100 ms
// either way.
AdSimSettings settings(double fill = 1.0) {
    AdSimSettings s;
    s.defaults.startDelayMs = 250;
    for (auto& t : s.defaults.types)
        t = {fill, 100};
    s.defaults.videoMs = 3000;
    s.defaults.autoCloseMs = 1000;
    return s;
}

} // namespace

// A second start while the first is under way adds nothing, not even its own callback.
TEST(SimulatedAdNetwork, StartsAfterItsDelayAndOnlyOnce) {
    Net n(settings());
    int started = 0;
    n.network.start([&] { ++started; });
    n.network.start([&] { ++started; });
    n.clock.advance(249);
    EXPECT_FALSE(n.network.started());
    n.clock.advance(1);
    EXPECT_TRUE(n.network.started());
    // Gives a second start, had one been scheduled, time to raise the count.
    n.clock.advance(1000);
    EXPECT_EQ(started, 1);
}

// The network is never started here: at this level a load runs without it, so only the 100 ms of
// the fill count.
TEST(SimulatedAdNetwork, FillRateDecidesEachLoad) {
    struct Case {
        double fill;
        What expected;
    } cases[] = {{1.0, What::Loaded}, {0.0, What::LoadFailed}};
    for (auto c : cases) {
        Net n(settings(c.fill));
        n.network.load("inter", AdKind::Interstitial);
        n.clock.advance(99);
        EXPECT_TRUE(n.events.empty());
        EXPECT_TRUE(n.network.isLoading("inter"));
        n.clock.advance(1);
        ASSERT_EQ(n.events.size(), 1u);
        EXPECT_EQ(n.events[0].second.what, c.expected);
        // A failed load leaves the slot empty.
        EXPECT_EQ(n.network.isLoaded("inter"), c.expected == What::Loaded);
    }
}

// Reachability is looked at both when a load begins and when it ends, and "offline" at either
// moment makes it fail. An unknown state does not count as offline.
TEST(SimulatedAdNetwork, NoLoadFillsWhileTheDeviceIsOffline) {
    // When the network goes relative to the load: before it, during it, not at all, or back before it.
    struct Case {
        const char* when;
        std::optional<bool> atLoad, duringLoad;
        What expected;
    } cases[] = {{"offline throughout", false, false, What::LoadFailed},
                 {"lost while loading", true, false, What::LoadFailed},
                 {"back while loading", false, true, What::LoadFailed},
                 {"cannot tell", std::nullopt, std::nullopt, What::Loaded},
                 {"online", true, true, What::Loaded}};
    for (const auto& c : cases) {
        Net n(settings(1.0));
        n.reach.set(c.atLoad);
        n.network.load("inter", AdKind::Interstitial);
        // Halfway through the 100 ms, so the change falls between the two looks.
        n.clock.advance(50);
        n.reach.set(c.duringLoad);
        n.clock.advance(50);
        ASSERT_EQ(n.events.size(), 1u) << c.when;
        EXPECT_EQ(n.events[0].second.what, c.expected) << c.when;
        // Once the network is there, the next load fills as usual.
        n.reach.set(true);
        // Works after a failure because the slot is free again. In the two cases that had already
        // loaded, the call is ignored and the slot just stays full.
        n.network.load("inter", AdKind::Interstitial);
        n.clock.advance(100);
        EXPECT_TRUE(n.network.isLoaded("inter")) << c.when;
    }
}

TEST(SimulatedAdNetwork, PartialFillsRepeatForTheSameSeedAndDifferForAnother) {
    auto fills = [](uint64_t seed) {
        // A rate of one half makes every load depend on the random sequence, which starts from the
        // seed.
        auto s = settings(0.5);
        s.defaults.seed = seed;
        Net n(s);
        std::string pattern;
        for (int i = 0; i < 40; ++i) {
            n.network.load("slot", AdKind::Interstitial);
            n.clock.advance(100);
            const bool loaded = n.network.isLoaded("slot");
            pattern += loaded ? '1' : '0';
            // A full slot ignores further loads, so a filled one has to be shown to empty it, and
            // hidden to free the display for the next round.
            if (loaded) n.network.show("slot"), n.network.hide("slot");
        }
        return pattern;
    };
    const std::string a = fills(7);
    EXPECT_EQ(a, fills(7));
    EXPECT_NE(a, fills(8));
    // Both outcomes must occur, otherwise a rate of 0.5 would be acting like 0 or 1. The seeds are
    // fixed, so the result is the same on each run.
    EXPECT_NE(a.find('1'), std::string::npos);
    EXPECT_NE(a.find('0'), std::string::npos);
}

// The second call meets a load in progress and the third a loaded ad; neither brings an event of
// its own.
TEST(SimulatedAdNetwork, LoadOfAFullSlotIsIgnored) {
    Net n(settings());
    n.network.load("inter", AdKind::Interstitial);
    n.network.load("inter", AdKind::Interstitial);
    n.clock.advance(100);
    n.network.load("inter", AdKind::Interstitial);
    n.clock.advance(1000);
    EXPECT_EQ(n.whats(), std::vector<What>{What::Loaded});
}

TEST(SimulatedAdNetwork, InterstitialEmptiesItsSlotAndClosesByItself) {
    Net n(settings());
    EXPECT_FALSE(n.network.show("inter")); // nothing loaded
    n.network.load("inter", AdKind::Interstitial);
    n.clock.advance(100);
    ASSERT_TRUE(n.network.show("inter"));
    // The slot empties as the ad goes up, not when it closes, so a new load could begin meanwhile.
    EXPECT_FALSE(n.network.isLoaded("inter"));
    ASSERT_TRUE(n.display.fullscreen());
    // An interstitial can be closed from the start, unlike a rewarded video.
    EXPECT_TRUE(n.display.fullscreen()->closable);
    n.clock.advance(999);
    EXPECT_TRUE(n.display.fullscreenShowing());
    n.clock.advance(1);
    EXPECT_FALSE(n.display.fullscreenShowing());
    EXPECT_EQ(n.whats(), (std::vector<What>{What::Loaded, What::Shown, What::Closed}));
    // Closing an interstitial counts as completed, though no reward goes with it.
    EXPECT_TRUE(n.events.back().second.completed);
}

TEST(SimulatedAdNetwork, RewardedVideoCountsDownThenRewardsThenCloses) {
    Net n(settings());
    n.network.load("video", AdKind::Rewarded);
    n.clock.advance(100);
    ASSERT_TRUE(n.network.show("video"));
    ASSERT_TRUE(n.display.fullscreen());
    // 3000 ms of video shown as whole seconds.
    EXPECT_EQ(n.display.fullscreen()->countdownSeconds, 3);
    EXPECT_FALSE(n.display.fullscreen()->closable);
    n.clock.advance(1000);
    EXPECT_EQ(n.display.fullscreen()->countdownSeconds, 2);
    // Reaches the end of the video: the countdown is at 0, the ad becomes closable and the reward
    // is given while it is still up.
    n.clock.advance(2000);
    EXPECT_EQ(n.display.fullscreen()->countdownSeconds, 0);
    EXPECT_TRUE(n.display.fullscreen()->closable);
    EXPECT_EQ(n.whats(), (std::vector<What>{What::Loaded, What::Shown, What::Rewarded}));
    // 100 ms for the load plus 3000 ms for the video.
    EXPECT_DOUBLE_EQ(n.events.back().first, 3100);
    n.clock.advance(1000); // the close after the end
    EXPECT_EQ(n.whats(), (std::vector<What>{What::Loaded, What::Shown, What::Rewarded, What::Closed}));
    EXPECT_TRUE(n.events.back().second.completed);
}

TEST(SimulatedAdNetwork, VideoLeftHalfWayClosesWithoutReward) {
    auto s = settings();
    s.defaults.rewardedWatchedToEnd = false;
    Net n(s);
    n.network.load("video", AdKind::Rewarded);
    n.clock.advance(100);
    n.network.show("video");
    // Half of the 3000 ms video, the point at which this simulated player leaves.
    n.clock.advance(1500);
    EXPECT_EQ(n.whats(), (std::vector<What>{What::Loaded, What::Shown, What::Closed}));
    EXPECT_FALSE(n.events.back().second.completed);
    EXPECT_FALSE(n.display.fullscreenShowing());
}

TEST(SimulatedAdNetwork, PlayerButtonsCloseOrSkip) {
    auto s = settings();
    // Zero turns the automatic close off rather than making it immediate.
    s.defaults.autoCloseMs = 0; // as in a window: only the player closes it
    Net n(s);
    n.network.load("inter", AdKind::Interstitial);
    n.network.load("video", AdKind::Rewarded);
    // Two slots load side by side, so both are ready after one delay.
    n.clock.advance(100);
    n.network.show("inter");
    n.clock.advance(60000);
    EXPECT_TRUE(n.display.fullscreenShowing());
    n.display.tapClose();
    EXPECT_FALSE(n.display.fullscreenShowing());

    n.network.show("video");
    n.display.tapClose(); // no close button before the end
    EXPECT_TRUE(n.display.fullscreenShowing());
    // Skipping works during the countdown and closes the ad as not completed.
    n.display.tapSkip();
    EXPECT_FALSE(n.display.fullscreenShowing());
    n.clock.advance(10000); // the skipped video's end and close no longer happen
    EXPECT_EQ(n.whats(), (std::vector<What>{What::Loaded, What::Loaded, What::Shown, What::Closed,
                                            What::Shown, What::Closed}));
    EXPECT_FALSE(n.events.back().second.completed);
}

TEST(SimulatedAdNetwork, OneFullscreenAdAtATimeAcrossNetworks) {
    Net n(settings());
    // Shares the clock and display of n, so the display is where the two networks meet. Being
    // declared later, it is also destroyed before them.
    SimulatedAdNetwork other("other", "Other", {n.clock, n.display, nullptr, settings()});
    n.network.load("inter", AdKind::Interstitial);
    other.load("inter", AdKind::Interstitial);
    n.clock.advance(100);
    EXPECT_TRUE(n.network.show("inter"));
    // A refused show leaves the slot as it was, so the ad is not used up.
    EXPECT_FALSE(other.show("inter"));
    EXPECT_TRUE(other.isLoaded("inter")); // still there for later
}

TEST(SimulatedAdNetwork, BannerStaysLoadedAndGoesUpAndDown) {
    Net n(settings());
    n.network.load("banner", AdKind::Banner);
    n.clock.advance(100);
    ASSERT_TRUE(n.network.show("banner", BannerPosition::Top));
    // Banners are filed under the network's name, "Test", not under the slot's name.
    ASSERT_EQ(n.display.banners().count("Test"), 1u);
    EXPECT_EQ(n.display.banners().at("Test").position, BannerPosition::Top);
    // Unlike a fullscreen ad, a banner does not use up its slot when shown.
    EXPECT_TRUE(n.network.isLoaded("banner"));
    n.display.tapBanner("Test");
    n.network.hide("banner");
    EXPECT_TRUE(n.display.banners().empty());
    n.clock.advance(60000); // banners never close by themselves
    // Hiding a banner sends no Closed event, so the click remains the last one.
    EXPECT_EQ(n.whats(), (std::vector<What>{What::Loaded, What::Shown, What::Clicked}));
}

// The clock and display outlive the network on purpose: work it had scheduled is still in the
// clock when it is gone.
TEST(SimulatedAdNetwork, CallsDueAfterTheNetworkIsGoneDoNothing) {
    ManualAdScheduler clock;
    HeadlessAdDisplay display;
    int events = 0;
    {
        SimulatedAdNetwork network("gone", "Gone", {clock, display, nullptr, settings()});
        network.setListener([&](const SlotEvent&) { ++events; });
        network.load("inter", AdKind::Interstitial);
        network.start([&] { ++events; });
        network.load("other", AdKind::Interstitial);
        // At 100 ms both loads are done. The start, due at 250, and the close of the shown ad, due
        // at 1100, are still to come when the scope ends.
        clock.advance(100);
        network.show("inter");
    }
    EXPECT_FALSE(display.fullscreenShowing()); // the gone network took its ad down
    // Read after the destruction, so an event sent during the teardown would not upset the
    // comparison.
    const int before = events;
    clock.advance(10000);
    EXPECT_EQ(events, before);
}
