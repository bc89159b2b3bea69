// The hub's ad rules over the real ad module and the simulated networks: the banner is asked for
// once, after the first banner load; a reward ends the interstitials of the run; an interstitial is
// shown only when one is available; the consent switches reach the networks' start settings.
#include <gtest/gtest.h>

#include "AdsFixture.hpp"
#include "GameFixture.hpp"

using adstest::GameRun;
using nlohmann::json;

namespace {

// The ads close by themselves after 1000 ms, so a test only has to run the clock on and never
// closes one by hand.
platform::ads::AdSimSettings headless() {
    auto s = adstest::quickSettings();
    s.defaults.autoCloseMs = 1000;
    return s;
}

// Made by hand and emitted on the module's dispatcher, it stands for one more banner load without
// waiting for a network.
game::AdsEvent loadedBanner(const char* provider) {
    game::AdsEvent e;
    e.provider = provider;
    e.type = "banner";
    e.phase = "loaded";
    return e;
}

} // namespace

TEST(HubAds, BannerIsAskedForOnceAfterTheFirstBannerLoad) {
    struct Case {
        const char* platform;
        const char* sdk;
        size_t bannerShows; // MoPub puts one up by itself at its start, before the hub asks
    } cases[] = {{"simulator", "appodeal", 1}, {"android", "mopub", 2}, {"ios", "ironsource", 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.platform);
        GameRun run(c.platform, "{}", headless());
        // The constructor has already sent the application start, but no time has passed, so no
        // banner can have loaded and the hub has not put one up.
        EXPECT_FALSE(run.utils().bannerShowing);
        run.runtime->runFor(2000);
        EXPECT_TRUE(run.utils().bannerShowing);
        EXPECT_EQ(run.calls(c.sdk, "show", "banner").size(), c.bannerShows);
        // Later banner loads change nothing.
        run.ads().eventDispatcher.emit(loadedBanner(c.sdk));
        run.ads().eventDispatcher.emit(loadedBanner(c.sdk));
        run.runtime->runFor(1000);
        // The log is never emptied, so the count covers the whole run: the same number as before
        // means that the two extra records led to no further show.
        EXPECT_EQ(run.calls(c.sdk, "show", "banner").size(), c.bannerShows);
    }
}

TEST(HubAds, BannerWaitsForItsLoad) {
    auto settings = headless();
    // The delay is longer than the first wait of 2000 ms and shorter than both waits together, so
    // the two halves of the test fall on either side of the load.
    settings.defaults.of(platform::ads::AdKind::Banner).loadDelayMs = 5000;
    GameRun run("simulator", "{}", settings);
    run.runtime->runFor(2000); // started, interstitial and video loaded, the banner still loading
    EXPECT_FALSE(run.utils().bannerShowing);
    EXPECT_TRUE(run.calls("appodeal", "show", "banner").empty());
    // The clock now stands at 6000 ms, which leaves room for the start-up before the 5000 ms of
    // loading.
    run.runtime->runFor(4000);
    EXPECT_TRUE(run.utils().bannerShowing);
    EXPECT_EQ(run.calls("appodeal", "show", "banner").size(), 1u);
}

TEST(HubAds, ARewardEndsTheInterstitialsOfTheRun) {
    GameRun run("simulator", "{}", headless());
    run.runtime->runFor(2000);
    // An interstitial must be ready here; otherwise its absence further down could come from an
    // empty stock and not from the reward.
    ASSERT_TRUE(run.ads().isAvailable("interstitial", std::nullopt));
    run.utils().showRewarded();
    run.runtime->runFor(5000); // watched to its end, then closed
    // One record tells of the reward, with status true, and the next of the closing, with status
    // false. The assertion also guards the indexing below.
    ASSERT_EQ(run.heard.size(), 2u);
    EXPECT_EQ(run.heard[0].type, "ads");
    EXPECT_EQ(run.heard[0].subtype, "rewarded");
    EXPECT_EQ(run.heard[0].status, true);
    EXPECT_EQ(run.heard[1].status, false);
    EXPECT_TRUE(run.utils().noInter);

    // Earlier queries stay in the log, so the count is taken now and compared after the two
    // requests.
    const auto asked = run.calls("appodeal", "isLoaded", "interstitial").size();
    // One request names a moment and its value, the other passes nothing: the reward has to block
    // both forms.
    run.utils().showInterstitial(game::InterstitialOptions{"win", 2048});
    run.utils().showInterstitial();
    run.runtime->runFor(500);
    EXPECT_EQ(run.calls("appodeal", "isLoaded", "interstitial").size(), asked); // not even asked
    EXPECT_TRUE(run.calls("appodeal", "show", "interstitial").empty());
}

TEST(HubAds, AVideoLeftEarlyOnlyClosesAndInterstitialsGoOn) {
    auto settings = headless();
    // The simulated viewer leaves before the end, so no reward record comes and the closing with
    // status false is the only one heard.
    settings.defaults.rewardedWatchedToEnd = false;
    GameRun run("simulator", "{}", settings);
    run.runtime->runFor(2000);
    run.utils().showRewarded();
    run.runtime->runFor(5000);
    ASSERT_EQ(run.heard.size(), 1u);
    EXPECT_EQ(run.heard[0].status, false);
    EXPECT_FALSE(run.utils().noInter);
    run.utils().showInterstitial(game::InterstitialOptions{"nice_try", 12});
    // No time is run between the request and this check: the hub asks and shows within the call
    // itself.
    EXPECT_EQ(run.calls("appodeal", "show", "interstitial").size(), 1u);
}

TEST(HubAds, NoInterstitialWhenNoneIsAvailableAndEachRequestAsksAgain) {
    auto settings = headless();
    // With a fill rate of 0 no interstitial request is filled, so however long the run lasts there
    // is none to show.
    settings.defaults.of(platform::ads::AdKind::Interstitial).fillRate = 0;
    for (const char* platform : {"simulator", "android"}) {
        SCOPED_TRACE(platform);
        GameRun run(platform, "{}", settings);
        run.runtime->runFor(2000);
        // The loop variable is a char pointer; comparing it with a std::string compares the text
        // and not the addresses.
        const std::string sdk = platform == std::string("android") ? "mopub" : "appodeal";
        // The two SDKs name their availability query differently, and the log keeps each SDK's own
        // name.
        const std::string query = sdk == "mopub" ? "isAvailable" : "isLoaded";
        const auto before = run.calls(sdk, query, "interstitial").size();
        run.utils().showInterstitial(game::InterstitialOptions{"nice_try", 40});
        run.utils().showInterstitial();
        // Two requests add exactly two queries, so a refusal is not remembered: the second request
        // asks the network afresh.
        EXPECT_EQ(run.calls(sdk, query, "interstitial").size(), before + 2);
        EXPECT_TRUE(run.calls(sdk, "show", "interstitial").empty());
    }
}

TEST(HubAds, ConsentSwitchesReachTheNetworksStartSettings) {
    struct Case {
        const char* platform;
        // This is the text of savedData.json. In the amazon row targetedAds false becomes
        // hasUserConsent false, gdprcoppa true sets both under-age fields, and doNotSell true sets
        // ccpaDoNotSell. With "{}" consent counts as given and the other switches as off.
        const char* saved;
        const char* sdk;
        json expected; // fields of the SDK's start call
    } cases[] = {
        {"android",
         "{}",
         "mopub",
         {{"hasUserConsent", true},
          {"ccpaDoNotSell", false},
          {"coppaUnderAge", false},
          {"gdprUnderAge", false}}},
        {"amazon",
         R"({"targetedAds": false, "gdprcoppa": true, "doNotSell": true})",
         "mopub",
         {{"hasUserConsent", false},
          {"ccpaDoNotSell", true},
          {"coppaUnderAge", true},
          {"gdprUnderAge", true}}},
        {"ios",
         R"({"doNotSell": true})",
         "ironsource",
         {{"hasUserConsent", true},
          {"ccpaDoNotSell", true},
          {"coppaUnderAge", false},
          {"showDebugLog", false}}},
        {"simulator",
         R"({"targetedAds": false, "gdprcoppa": true})",
         "appodeal",
         {{"hasUserConsent", false}, {"childDirectedTreatment", true}, {"testMode", false}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.platform);
        GameRun run(c.platform, c.saved, headless());
        // The start call is in the log as soon as the constructor returns, so no time has to be
        // run first.
        const auto starts = run.calls(c.sdk, "init");
        ASSERT_EQ(starts.size(), 1u);
        // Only the listed fields are compared; the start call may carry others, and they differ
        // from one SDK to the next.
        for (auto& [field, value] : c.expected.items())
            EXPECT_EQ(starts[0][field], value) << field;
        // A switch changed during the run reaches no network before the next start.
        run.utils().setValue("targetedAds", !c.expected["hasUserConsent"].get<bool>(), true);
        run.runtime->runFor(3000);
        // The switch was turned to the opposite of its value at the start, yet after 3000 ms there
        // is still just the one start call.
        EXPECT_EQ(run.calls(c.sdk, "init").size(), 1u);
    }
}

TEST(HubAds, IronsourceHearsTheStoreAndEveryNetworkGetsTheEmptyUserId) {
    GameRun run("ios", "{}", headless());
    const auto property = run.calls("ironsource", "setCustomProperty");
    ASSERT_EQ(property.size(), 1u);
    // device() sets no installer name for ios, and the value that arrives is the word "none", not
    // an empty string.
    EXPECT_EQ(property[0]["value"], "none");
    // at(0) throws when no start was logged, so a missing call fails the test instead of reading
    // past the end.
    EXPECT_EQ(run.calls("ironsource", "init").at(0)["userId"], "");
    // The app key is a secret: the log has only its length.
    EXPECT_EQ(run.calls("ironsource", "init").at(0)["key"], "[8 characters]");
}
