// The three adapters the configuration selects (MoPub, ironSource, Appodeal), over their SDK
// stand-ins: the records each report sequence gives, and what reaches each SDK.
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "AdsFixture.hpp"
#include "game/helpers/adsProviders/appodeal.hpp"
#include "game/helpers/adsProviders/ironsource.hpp"
#include "game/helpers/adsProviders/mopub.hpp"

using adstest::AdapterRun;
using adstest::phase;
using adstest::Sequence;
using nlohmann::json;
using Records = std::vector<std::string>;

// Reports are handed straight to adListener and the clock is left standing, so the simulated SDK's
// own delayed start and load reports cannot mix with the sequence under test. The swallowed close
// shows that the adapter keeps state: a reward makes it skip one following close, and the close
// after that is relayed again, even for another ad type.
TEST(MopubAdapter, ReportSequencesBecomeRecords) {
    const Sequence cases[] = {
        {"a second start report is ignored", {phase("init", ""), phase("init", "")}, {"mopub||init"}},
        {"a reward of any type is a rewarded video's",
         {phase("reward", "interstitial")},
         {"mopub|rewardedVideo|reward"}},
        {"reward, close, close: the first close is swallowed",
         {phase("reward", "rewardedVideo"), phase("closed", "rewardedVideo"),
          phase("closed", "interstitial")},
         {"mopub|rewardedVideo|reward", "mopub|interstitial|closed"}},
        {"loads and closes are relayed",
         {phase("loaded", "banner"), phase("closed", "interstitial")},
         {"mopub|banner|loaded", "mopub|interstitial|closed"}},
        {"a segment carries its answer",
         {{{"phase", "segmentReceived"}, {"type", "banner"}, {"response", "whales"}}},
         {"mopub|banner|segmentReceived|response=\"whales\""}},
        {"other phases reach nobody",
         {phase("displayed", "banner"), phase("failed", "interstitial"), json::object()},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh run and adapter per case, because a remembered start or a pending close would
        // otherwise leak into the next sequence.
        AdapterRun run;
        auto adapter = run.make<game::MopubAdapter>("mopub");
        // Must come before the reports: the options carry the dispatcher through which the records
        // leave.
        adapter->init(run.options());
        for (auto& r : c.reports)
            adapter->adListener(r);
        EXPECT_EQ(run.records(), c.records);
    }
}

TEST(MopubAdapter, FirstStartLoadsAndAsksForTheBannerOnce) {
    AdapterRun run;
    auto adapter = run.make<game::MopubAdapter>("mopub");
    adapter->init(run.options());
    run.clock.advance(300); // the SDK's own start report
    // A repeated start report. The exact lists below would show doubled loads or a second banner
    // request if it were acted on.
    adapter->adListener(phase("init", ""));
    EXPECT_EQ(run.callField("mopub", "load", "adType"), (Records{"interstitial", "rewardedVideo"}));
    EXPECT_EQ(run.callField("mopub", "show", "adType"), Records{"banner"});
    // The simulated loads take 100, so this is enough for the three ads to report themselves
    // loaded.
    run.clock.advance(200);
    // The banner that went up at the start, the hub's later request finds it up.
    EXPECT_EQ(run.display.banners().count("MoPub"), 1u);
    EXPECT_TRUE(adapter->isReady);
    EXPECT_TRUE(adapter->isAvailable("interstitial"));
    EXPECT_EQ(run.records(), (Records{"mopub||init", "mopub|interstitial|loaded",
                                      "mopub|rewardedVideo|loaded", "mopub|banner|loaded"}));
}

TEST(MopubAdapter, PrivacyInputsReachTheStartSettings) {
    struct Case {
        bool consent, minor, doNotSell;
        const char* platform;
    } cases[] = {
        {true, false, false, "android"}, {false, true, true, "amazon"}, {false, false, true, "android"}};
    for (auto c : cases) {
        AdapterRun run;
        auto adapter = run.make<game::MopubAdapter>("mopub");
        auto o = run.options();
        o.consent = c.consent;
        o.childDirectedTreatment = c.minor;
        o.doNotSell = c.doNotSell;
        o.platform = c.platform;
        adapter->init(o);
        const auto& s = run.networks.mopub().startSettings();
        // The settings are optional and exist once the SDK has been started. Stopping here keeps
        // the checks below from reading an empty value.
        ASSERT_TRUE(s);
        EXPECT_EQ(s->hasUserConsent, c.consent);
        EXPECT_EQ(s->ccpaDoNotSell, c.doNotSell);
        // One input, childDirectedTreatment, feeds both under-age flags.
        EXPECT_EQ(s->coppaUnderAge, c.minor);
        EXPECT_EQ(s->gdprUnderAge, c.minor);
        EXPECT_EQ(s->userId, "user-7");
        EXPECT_FALSE(s->showValidateIntegrationUI);
        EXPECT_TRUE(s->showDebugLog);
        // The ad units are looked up by platform, so the amazon case must arrive with different
        // units from the android ones.
        const auto units = AdapterRun::mopubSettings().units.at(c.platform);
        EXPECT_EQ(s->interUnit, units.interUnit);
        EXPECT_EQ(s->bannerUnit, units.bannerUnit);
    }
}

TEST(MopubAdapter, TapjoyAndPangleAreRegisteredBeforeTheStart) {
    AdapterRun run;
    auto adapter = run.make<game::MopubAdapter>("mopub");
    adapter->init(run.options());
    const auto& mediated = run.networks.mopub().mediatedNetworks();
    // An assertion rather than an expectation, since the entries are indexed below.
    ASSERT_EQ(mediated.size(), 2u);
    EXPECT_EQ(mediated[0].name, "tapjoy");
    EXPECT_EQ(mediated[0].key, std::string(60, 'T'));
    EXPECT_EQ(mediated[0].placements, (Records{"defaultInterstitial", "defaultReward"}));
    EXPECT_EQ(mediated[1].name, "pangle");
    EXPECT_EQ(mediated[1].key, "1234567");
    EXPECT_EQ(mediated[1].placements, Records{"plinkora_android"});
    // The clock has not moved, so the log holds just the calls made during init, in the order they
    // were made. Comparing the whole list also rules out a load before the start report.
    std::vector<std::string> order;
    for (auto& e : run.log.entries())
        order.push_back(e["call"]);
    EXPECT_EQ(order, (Records{"registerNetwork", "registerNetwork", "init"}));
}

TEST(MopubAdapter, MopubSettingsFileFillsWhatItHas) {
    const std::string path = ::testing::TempDir() + "mopub-settings.json";
    struct Case {
        // The second text lacks the banner unit and the Pangle id. Such a file, like one that
        // cannot be parsed, is reported through the returned text and not by an exception.
        const char* text;
        bool complete;
    } cases[] = {
        {R"({"units": {"android": {"interUnit": "i", "bannerUnit": "b"}}, "tapjoySdkKey": "t", "pangleAppId": "p"})",
         true},
        {R"({"units": {"android": {"interUnit": "i"}}, "tapjoySdkKey": "t"})", false},
        {"not json", false},
    };
    for (auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is loaded. Opening it again truncates the previous case's text.
        std::ofstream(path) << c.text;
        // New settings for each text, so values from the complete file cannot hide what a later
        // one lacks.
        game::MopubAdapterSettings s;
        const std::string problem = game::loadMopubAdapterSettings(path, s);
        EXPECT_EQ(problem.empty(), c.complete) << c.text;
        // Searched with its quotes, because a bare t would turn up in ordinary words of the
        // message.
        EXPECT_EQ(problem.find("\"t\""), std::string::npos); // never a value
    }
    game::MopubAdapterSettings s;
    EXPECT_FALSE(game::loadMopubAdapterSettings("/no/such/mopub.json", s).empty());
}

// This adapter derives its start record from the first load: one loaded report gives two records,
// init and then loaded, and the second load gives one. The reward case contains no load and
// therefore no init record. An empty type stays an empty field in the record, unlike an absent
// one, which would be written as a dash.
TEST(IronsourceAdapter, ReportSequencesBecomeRecords) {
    const Sequence cases[] = {
        {"the first load stands for the start",
         {phase("loaded", "interstitial"), phase("loaded", "banner")},
         {"ironsource||init", "ironsource|interstitial|loaded", "ironsource|banner|loaded"}},
        {"its own start report is not acted on", {phase("init", "")}, {}},
        {"reward, close, close",
         {phase("reward", "offerWall"), phase("closed", "rewardedVideo"), phase("closed", "rewardedVideo")},
         {"ironsource|rewardedVideo|reward", "ironsource|rewardedVideo|closed"}},
        {"a segment",
         {{{"phase", "segmentReceived"}, {"type", ""}, {"response", {{"segment", "a"}}}}},
         {"ironsource||segmentReceived|response={\"segment\":\"a\"}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdapterRun run;
        auto adapter = run.make<game::IronsourceAdapter>("ironsource");
        adapter->init(run.options());
        for (auto& r : c.reports)
            adapter->adListener(r);
        EXPECT_EQ(run.records(), c.records);
    }
}

TEST(IronsourceAdapter, VendorIsSetBeforeTheStartAndNothingIsLoadedByTheAdapter) {
    AdapterRun run;
    auto adapter = run.make<game::IronsourceAdapter>("ironsource");
    auto o = run.options();
    o.platform = "ios";
    o.vendor = "none";
    o.childDirectedTreatment = true;
    adapter->init(o);
    auto& sdk = run.networks.ironSource();
    // The vendor travels as a start property, apart from the start settings, and the value "none"
    // is passed on as it is.
    EXPECT_EQ(sdk.startProperties().at("vendor"), "none");
    ASSERT_TRUE(sdk.startSettings());
    EXPECT_EQ(sdk.startSettings()->key, "app-id");
    EXPECT_TRUE(sdk.startSettings()->coppaUnderAge);
    EXPECT_TRUE(sdk.startSettings()->gdprUnderAge);
    // With the same debug option left off, the MoPub adapter still turns its SDK's log on; this
    // one does not.
    EXPECT_FALSE(sdk.startSettings()->showDebugLog);
    run.clock.advance(1000); // the SDK loads by itself; its first load is the start
    // Just the first record is compared, since the loads that follow it are the SDK's own doing.
    EXPECT_EQ(run.records().front(), "ironsource||init");
    EXPECT_TRUE(adapter->isReady);
    EXPECT_TRUE(adapter->isAvailable("interstitial"));
    // Shows are handed over, loaded or not.
    EXPECT_TRUE(adapter->show("offerWall", std::nullopt));
}

// Start reports are not filtered here, and a reward does not swallow the close after it. The
// reward itself comes from the end of playback, provided the report's data has the name "reward",
// and its record has no provider, which shows as the leading dash.
TEST(AppodealAdapter, ReportSequencesBecomeRecords) {
    // The doubled braces around name make data an object; with single braces the JSON library
    // would build an array of two strings.
    const json ended = {
        {"phase", "playbackEnded"}, {"type", "rewardedVideo"}, {"data", {{"name", "reward"}}}};
    const Sequence cases[] = {
        {"every start report is relayed",
         {phase("init", ""), phase("init", "")},
         {"appodeal||init", "appodeal||init"}},
        {"reward then close of the video",
         {ended, phase("closed", "rewardedVideo")},
         {"-|rewardedVideo|reward", "appodeal|rewardedVideo|closed"}},
        {"a video end without its reward data",
         {phase("playbackEnded", "rewardedVideo"),
          {{"phase", "playbackEnded"}, {"type", "rewardedVideo"}, {"data", {{"name", "other"}}}}},
         {}},
        {"loads and closes",
         {phase("loaded", "banner"), phase("closed", "interstitial")},
         {"appodeal|banner|loaded", "appodeal|interstitial|closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdapterRun run;
        auto adapter = run.make<game::AppodealAdapter>("appodeal");
        adapter->init(run.options());
        for (auto& r : c.reports)
            adapter->adListener(r);
        EXPECT_EQ(run.records(), c.records);
    }
}

TEST(AppodealAdapter, ShowsOnlyOnceStartedAndWhatCanBeShown) {
    AdapterRun run;
    auto adapter = run.make<game::AppodealAdapter>("appodeal");
    adapter->init(run.options());
    // Before its start nothing is shown, and the SDK is not asked to.
    EXPECT_FALSE(adapter->show("interstitial", std::nullopt));
    EXPECT_TRUE(run.calls("appodeal", "show").empty());
    // Starting takes 300 and caching 100, so 400 is the first moment at which both are done.
    run.clock.advance(400); // started, every type cached
    ASSERT_TRUE(adapter->isReady);
    // A type this adapter does not offer is refused without a question to the SDK, as the empty
    // call lists confirm.
    EXPECT_FALSE(adapter->isAvailable("offerWall"));
    EXPECT_TRUE(run.calls("appodeal", "isLoaded").empty() && run.calls("appodeal", "canShow").empty());
    EXPECT_TRUE(adapter->isAvailable("rewardedVideo"));
    // Checked before the later availability questions, which could add to this list. The type
    // rewardedVideo is asked about under the placement name "rewarded".
    EXPECT_EQ(run.callField("appodeal", "canShow", "placement"), Records{"rewarded"});

    EXPECT_TRUE(adapter->show("rewardedVideo", std::nullopt));
    EXPECT_TRUE(adapter->show("banner", json{{"y", "bottom"}}));
    const auto shows = run.calls("appodeal", "show");
    // Two calls, although show was called three times: the attempt before the start did not reach
    // the SDK.
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0]["placement"], "rewarded");
    EXPECT_EQ(shows[1]["yAlign"], "bottom");
    // A full-screen ad is up: the interstitial cannot be shown over it but is still loaded.
    EXPECT_TRUE(adapter->isAvailable("interstitial"));
    // The video lasts 3000 and closes by itself 1000 later, so its close falls within this
    // advance.
    run.clock.advance(5000);
    const auto records = run.records();
    // Looks for the close anywhere in the list, because start and load records are in it too.
    EXPECT_NE(std::find(records.begin(), records.end(), "appodeal|rewardedVideo|closed"), records.end());
    EXPECT_FALSE(adapter->show("offerWall", std::nullopt));
}

TEST(AppodealAdapter, StartSettingsAndItsFixedLine) {
    for (bool debug : {false, true}) {
        AdapterRun run;
        auto adapter = run.make<game::AppodealAdapter>("appodeal");
        // In place before init, so that output printed during the start is caught. As the last of
        // the three objects made it is destroyed first, giving standard output back while the run
        // still exists.
        adstest::ConsoleCapture console;
        auto o = run.options({}, debug);
        o.consent = false;
        o.childDirectedTreatment = true;
        adapter->init(o);
        // Lets the start and load reports arrive; without them there would be nothing to print in
        // the debug round.
        run.clock.advance(400);
        const auto& s = run.networks.appodeal().startSettings();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->appKey, "app-id");
        EXPECT_TRUE(s->disableWriteExternalPermissionCheck);
        EXPECT_EQ(s->testMode, debug);
        EXPECT_FALSE(s->hasUserConsent);
        EXPECT_TRUE(s->childDirectedTreatment);
        EXPECT_EQ(s->disableNetworks, (Records{"mintegral", "my_target"}));
        const auto lines = console.lines();
        ASSERT_FALSE(lines.empty());
        // Expected with debug on and off alike, and ahead of any report.
        EXPECT_EQ(lines[0], "****____:apo OK");
        // Its reports are printed only with the entry's debug set, under its label.
        EXPECT_EQ(console.text().find("+++++appodeal\t{") != std::string::npos, debug);
    }
}

TEST(ConfiguredAdapters, HidingAnInterstitialDoesNothing) {
    AdapterRun run;
    auto mopub = run.make<game::MopubAdapter>("mopub");
    auto iron = run.make<game::IronsourceAdapter>("ironsource");
    auto appodeal = run.make<game::AppodealAdapter>("appodeal");
    mopub->init(run.options());
    iron->init(run.options());
    appodeal->init(run.options());
    // Taken after the three starts, which write log entries of their own. The clock stands still
    // from here on, so a change in the count comes from the hide calls.
    const auto before = run.log.entries().size();
    for (game::AdProvider* a :
         {static_cast<game::AdProvider*>(mopub.get()), static_cast<game::AdProvider*>(iron.get()),
          static_cast<game::AdProvider*>(appodeal.get())})
        a->hide("interstitial");
    EXPECT_EQ(run.log.entries().size(), before);
    mopub->hide("banner");
    iron->hide("banner");
    appodeal->hide("banner");
    // Hiding the banners adds one entry per adapter, which shows that an SDK call would have been
    // counted in the interstitial check above.
    EXPECT_EQ(run.log.entries().size(), before + 3);
}
