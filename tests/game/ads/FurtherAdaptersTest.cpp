// The nine adapters no platform's configuration selects, over their SDK stand-ins: the records of
// each report sequence, readiness, the loads they ask for, and their special rules.
#include <gtest/gtest.h>

#include "AdsFixture.hpp"
#include "game/helpers/adsProviders/admob.hpp"
#include "game/helpers/adsProviders/appLovin.hpp"
#include "game/helpers/adsProviders/appNext.hpp"
#include "game/helpers/adsProviders/fbAudience.hpp"
#include "game/helpers/adsProviders/kiip.hpp"
#include "game/helpers/adsProviders/pollfish.hpp"
#include "game/helpers/adsProviders/startApp.hpp"
#include "game/helpers/adsProviders/supersonic.hpp"
#include "game/helpers/adsProviders/vungle.hpp"

using adstest::AdapterRun;
using adstest::phase;
using adstest::Sequence;
using nlohmann::json;
using Records = std::vector<std::string>;

namespace {

// Runs each sequence through a fresh adapter of the module.
template <typename Adapter>
void checkSequences(const char* key, const std::vector<Sequence>& cases,
                    std::map<std::string, std::string> keys = {}) {
    // A new run and adapter for each case, so that neither the records nor a mark left in the
    // adapter, such as a reward waiting for its close, reaches the next sequence.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(key) + ": " + c.name);
        AdapterRun run;
        auto adapter = run.make<Adapter>(key);
        adapter->init(run.options(keys));
        for (auto& r : c.reports)
            adapter->adListener(r);
        // The whole list is compared in order, so one record too many fails as well as one
        // missing. An empty expected list means that the sequence must send nothing.
        EXPECT_EQ(run.records(), c.records);
    }
}

} // namespace

// A record reads provider, type and phase between bars, with a dash for a field that is absent:
// the empty report gives admob|-|-. Only the rewarded video's reward drops its type; an
// interstitial's reward keeps it, as admob|interstitial|reward shows.
TEST(AdmobAdapter, ReportSequencesBecomeRecords) {
    checkSequences<game::AdmobAdapter>(
        "admob",
        {
            {"start", {phase("init")}, {"admob||init"}},
            {"a video's reward has no type", {phase("reward", "rewardedVideo")}, {"admob|-|reward"}},
            {"a banner load is relayed", {phase("loaded", "banner")}, {"admob|banner|loaded"}},
            {"every other report goes on as it came",
             {phase("reward", "interstitial"), phase("failed", "banner"), phase("displayed"), json::object()},
             {"admob|interstitial|reward", "admob|banner|failed", "admob|-|displayed", "admob|-|-"}},
        });
}

// Follows the adapter along the simulated clock: start report at 300 ms, loads done 100 ms later,
// the shown interstitial closed after another 1000 ms. The load requests are counted at each
// stage, because asking for availability must not add one.
TEST(AdmobAdapter, LoadsAtStartAndAfterACloseOnly) {
    AdapterRun run;
    auto adapter = run.make<game::AdmobAdapter>("admob");
    auto o = run.options(
        {{"interstitial", "ca-inter"}, {"banner", "ca-banner"}, {"rewardedVideo", "ca-video"}}, true);
    // Consent is refused before init, as the adapter takes its options there. The check on the
    // interstitial's load settings below shows that the refusal travels with the load and not just
    // with the start.
    o.consent = false;
    adapter->init(o);
    ASSERT_TRUE(run.networks.admob().startSettings());
    EXPECT_TRUE(run.networks.admob().startSettings()->testMode);
    // The start report arrives at 300 ms and sets off the two loads. They are requested now but
    // not finished, which is why another 100 ms pass before anything can be shown.
    run.clock.advance(300);
    EXPECT_TRUE(adapter->isReady);
    EXPECT_EQ(run.callField("admob", "load", "adType"), (Records{"interstitial", "banner"}));
    EXPECT_EQ(run.networks.admob().loadSettings().at("banner").adUnitId, "ca-banner");
    EXPECT_FALSE(run.networks.admob().loadSettings().at("interstitial").hasUserConsent);
    run.clock.advance(100);
    // Nothing loads the first rewarded video; asking does not either.
    EXPECT_FALSE(adapter->isAvailable("rewardedVideo"));
    EXPECT_EQ(run.calls("admob", "load").size(), 2u);
    ASSERT_TRUE(adapter->isAvailable("interstitial"));
    EXPECT_TRUE(adapter->show("interstitial", std::nullopt));
    // The interstitial closes by itself within this second, and its close asks for the third load.
    // That load has not reported yet when the records are read, so they end with the close.
    run.clock.advance(1000);
    EXPECT_EQ(run.callField("admob", "load", "adType"), (Records{"interstitial", "banner", "interstitial"}));
    EXPECT_EQ(run.records(), (Records{"admob||init", "admob|interstitial|loaded", "admob|banner|loaded",
                                      "admob|interstitial|displayed", "admob|interstitial|closed"}));
    // The caller's position is respected here: top stays top. The AppLovin adapter, given the same
    // option, puts its banner at the bottom.
    EXPECT_TRUE(adapter->show("banner", json{{"y", "top"}}));
    EXPECT_EQ(run.display.banners().at("AdMob").position, platform::ads::BannerPosition::Top);
}

// The outcome of a reward goes out without a provider and with the fixed type "rewarded", even
// when the report names no type. Three different refusals fold into one close, so a listener
// cannot tell a rejected reward from an exceeded quota.
TEST(AppLovinAdapter, ReportSequencesBecomeRecords) {
    checkSequences<game::AppLovinAdapter>(
        "appLovin",
        {
            {"start", {{{"phase", "init"}, {"isError", false}}}, {"appLovin||init"}},
            {"loads and hides send nothing",
             {phase("loaded", "interstitial"), phase("hidden", "banner")},
             {}},
            {"a validated reward", {phase("validationSucceeded", "rewardedVideo")}, {"-|rewarded|reward"}},
            {"a refused reward is a close",
             {phase("validationRejected"), phase("validationFailed"), phase("validationExceededQuota")},
             {"-|rewarded|closed", "-|rewarded|closed", "-|rewarded|closed"}},
        });
}

TEST(AppLovinAdapter, StartWritesTheErrorFlagSetsConsentAndLoads) {
    AdapterRun run;
    auto adapter = run.make<game::AppLovinAdapter>("appLovin");
    adstest::ConsoleCapture console;
    adapter->init(run.options());
    // The start report is fed by hand instead of waiting for the clock. Its isError value is what
    // ends up on the console, and handling it also sets the consent and requests the three loads
    // checked below.
    adapter->adListener({{"phase", "init"}, {"isError", false}});
    EXPECT_EQ(console.lines(), Records{"false"}); // whatever the debug switch says
    EXPECT_EQ(run.networks.appLovin().userConsent(), true);
    EXPECT_EQ(run.callField("applovin", "load", "adType"),
              (Records{"interstitial", "banner", "rewardedVideo"}));
    // For this network "hidden" takes the place of a close: it requests the same type again,
    // though it sends no record.
    adapter->adListener(phase("hidden", "interstitial"));
    EXPECT_EQ(run.callField("applovin", "load", "adType").back(), "interstitial");
}

TEST(AppLovinAdapter, ShowLoadsWhatItCannotShowAndOwnsItsBanner) {
    AdapterRun run;
    auto adapter = run.make<game::AppLovinAdapter>("appLovin");
    adapter->init(run.options());
    run.clock.advance(300); // started: it loads its three types
    // Before its start report is handled nothing is shown, but a load is asked for.
    AdapterRun early;
    // A second adapter in a run of its own, whose clock stays at zero. The first one has already
    // started, so it could no longer show what happens before the start.
    auto cold = early.make<game::AppLovinAdapter>("appLovin");
    cold->init(early.options());
    EXPECT_FALSE(cold->show("interstitial", std::nullopt));
    EXPECT_FALSE(early.callField("applovin", "load", "adType").empty());

    cold.reset();
    adapter->hide("banner"); // none of its own is up: nothing
    EXPECT_TRUE(run.calls("applovin", "hide").empty());
    // The loads were requested at 300 ms and need 100 ms more. Without this step the banner would
    // not be loaded and show would give false.
    run.clock.advance(100);
    EXPECT_TRUE(adapter->show("banner", json{{"y", "top"}}));
    EXPECT_TRUE(adapter->bannerUp);
    // The "top" asked for above does not reach the SDK; the banner is requested at the bottom.
    EXPECT_EQ(run.calls("applovin", "show").back()["y"], "bottom");
    // With bannerUp set, the hide is passed on to the SDK and clears the flag. The earlier hide,
    // made while the flag was down, left the list of calls empty.
    adapter->hide("banner");
    EXPECT_FALSE(adapter->bannerUp);
    EXPECT_EQ(run.calls("applovin", "hide").size(), 1u);
    EXPECT_FALSE(adapter->show("offerWall", std::nullopt));
}

// These reports carry an event and an ad key instead of a phase and a type. "videoEnded" sends the
// reward and sets a mark; the next close, whichever ad it belongs to, uses up the mark and sends
// nothing. In the last case ad 1's close is swallowed that way, so ad 2's close finds no mark and
// goes out as "closed".
TEST(AppNextAdapter, ReportSequencesBecomeRecords) {
    const std::map<std::string, std::string> keys = {{"interstitial", "P-FULL"}, {"rewarded", "P-REW"}};
    checkSequences<game::AppNextAdapter>(
        "appNext",
        {
            {"every load is a start",
             {{{"event", "adLoaded"}}, {{"event", "adLoaded"}}},
             {"appNext||init", "appNext||init"}},
            {"reward then close",
             {{{"event", "videoEnded"}}, {{"event", "adClosed"}, {"adKey", "appnext-ad-2"}}},
             {"-|rewarded|reward"}},
            {"close without reward",
             {{{"event", "adClosed"}, {"adKey", "appnext-ad-1"}}},
             {"-|rewarded|closed"}},
            {"the mark is cleared by either ad's close",
             {{{"event", "videoEnded"}},
              {{"event", "adClosed"}, {"adKey", "appnext-ad-1"}},
              {{"event", "adClosed"}, {"adKey", "appnext-ad-2"}}},
             {"-|rewarded|reward", "-|rewarded|closed"}},
        },
        keys);
}

TEST(AppNextAdapter, ServesRewardedNotRewardedVideoAndReloadsAClosedAd) {
    AdapterRun run;
    auto adapter = run.make<game::AppNextAdapter>("appNext");
    adapter->init(run.options({{"interstitial", "P-FULL"}, {"rewarded", "P-REW"}}));
    const auto& ads = run.networks.appnext().ads();
    // The SDK hands out a key for each ad and the adapter keeps both. They must be present before
    // the lookups below dereference them.
    ASSERT_TRUE(adapter->fullscreenAdKey && adapter->rewardedAdKey);
    EXPECT_EQ(ads.at(*adapter->fullscreenAdKey).placementId, "P-FULL");
    EXPECT_EQ(ads.at(*adapter->rewardedAdKey).adType, "rewarded");
    EXPECT_FALSE(adapter->isAvailable("interstitial")); // not ready yet
    // Both ads finish loading by 400 ms. Each load counts as a start, which explains the two init
    // records further down.
    run.clock.advance(400);
    EXPECT_TRUE(adapter->isReady);
    EXPECT_TRUE(adapter->isAvailable("rewarded"));
    EXPECT_FALSE(adapter->isAvailable("rewardedVideo"));
    ASSERT_TRUE(adapter->show("rewarded", std::nullopt));
    // Time enough for the video to end and the ad to close. The close adds no record because the
    // reward came just before it.
    run.clock.advance(4000);
    EXPECT_EQ(run.records(), (Records{"appNext||init", "appNext||init", "-|rewarded|reward"}));
    run.clock.advance(100);
    EXPECT_TRUE(adapter->isAvailable("rewarded")); // loaded again after its close
}

// The start requests the banner first and then the interstitial, each under its placement id.
// After that only the interstitial's close leads to a new request: the banner's close leaves the
// count at two, the interstitial's adds FB-I at the end.
TEST(FbAudienceAdapter, StartLoadsThePlacementsAndOnlyTheInterstitialReloads) {
    AdapterRun run;
    auto adapter = run.make<game::FbAudienceAdapter>("fbAudience");
    adapter->init(run.options({{"banner", "FB-B"}, {"interstitial", "FB-I"}}));
    run.clock.advance(300);
    EXPECT_EQ(run.records(), Records{"fbAudience||init"});
    const auto loads = run.calls("fbaudience", "load");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0]["placementId"], "FB-B");
    EXPECT_EQ(loads[0]["bannerSize"], "BANNER_HEIGHT_50");
    EXPECT_EQ(loads[1]["placementId"], "FB-I");
    adapter->adListener(phase("closed", "banner"));
    EXPECT_EQ(run.calls("fbaudience", "load").size(), 2u);
    adapter->adListener(phase("closed", "interstitial"));
    EXPECT_EQ(run.callField("fbaudience", "load", "placementId").back(), "FB-I");
    EXPECT_EQ(run.records().size(), 1u); // closes send nothing
}

// Only the banner has a placement here. The adapter must leave the interstitial alone at each
// point where it could touch it: at the start, after a close, when asked for availability, on show
// and on hide.
TEST(FbAudienceAdapter, TypesWithoutPlacementAreNeverRequestedOrOfferedAndHideAlwaysWrites) {
    AdapterRun run;
    auto adapter = run.make<game::FbAudienceAdapter>("fbAudience");
    adapter->init(run.options({{"banner", "FB-B"}}));
    run.clock.advance(400);
    EXPECT_EQ(run.records(), Records{"fbAudience||init"});
    EXPECT_EQ(run.callField("fbaudience", "load", "placementId"), Records{"FB-B"}) << "no load for the interstitial";
    adapter->adListener(phase("closed", "interstitial"));
    EXPECT_EQ(run.calls("fbaudience", "load").size(), 1u) << "nor after an interstitial closes";
    // The count is taken before the two questions and compared after them, which proves that a
    // type without a placement is turned down without asking the SDK.
    const auto queries = run.calls("fbaudience", "isLoaded").size();
    EXPECT_FALSE(adapter->isAvailable("interstitial"));
    EXPECT_FALSE(adapter->show("interstitial", std::nullopt));
    EXPECT_EQ(run.calls("fbaudience", "isLoaded").size(), queries);
    EXPECT_TRUE(adapter->show("banner", std::nullopt));
    EXPECT_EQ(run.calls("fbaudience", "show").back()["yAlign"], "bottom");

    // The capture begins only now, so that the two expected lines come from the two hides. Both
    // print, but just the banner's reaches the SDK, as the interstitial has no placement to name.
    adstest::ConsoleCapture console;
    adapter->hide("interstitial");
    adapter->hide("banner");
    EXPECT_EQ(console.lines(), (Records{"++++ here", "++++ here"}));
    EXPECT_EQ(run.callField("fbaudience", "hide", "placementId"), Records{"FB-B"});
}

TEST(KiipAdapter, StartsKiipWithItsValuesAndASession) {
    AdapterRun run;
    auto adapter = run.make<game::KiipAdapter>("kiip");
    // Kiip's secret arrives under the "interstitial" key of the ordinary key table, and the second
    // argument, the debug switch, becomes its test mode.
    adapter->init(run.options({{"interstitial", "kiip-secret"}}, true));
    auto& kiip = run.networks.kiip();
    EXPECT_EQ(kiip.appKey(), "app-id");
    EXPECT_EQ(kiip.appSecret(), "kiip-secret");
    EXPECT_EQ(kiip.testMode(), true);
    EXPECT_EQ(kiip.shouldAutoRotate(), false);
    run.clock.advance(300);
    EXPECT_TRUE(kiip.inSession());
    EXPECT_FALSE(adapter->isReady); // nothing of Kiip waits for readiness
    EXPECT_TRUE(run.records().empty());
}

// A moment needs its id, its value and the interstitial type together. Each of the first four
// cases lacks something, down to a banner request that carries a whole moment, and must save
// nothing.
TEST(KiipAdapter, OnlyAnInterstitialWithAWholeMomentSavesOne) {
    struct Case {
        const char* name;
        std::string adType;
        std::optional<json> opt;
        bool saves;
    } cases[] = {
        {"no options", "interstitial", std::nullopt, false},
        {"no moment value", "interstitial", json{{"momentId", "win"}}, false},
        {"no moment id", "interstitial", json{{"momentValue", 2048}}, false},
        {"a banner", "banner", json{{"momentId", "win"}, {"momentValue", 2048}}, false},
        {"an end dialog's moment", "interstitial", json{{"momentId", "nice_try"}, {"momentValue", 312}},
         true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdapterRun run;
        auto adapter = run.make<game::KiipAdapter>("kiip");
        adapter->init(run.options());
        // Show gives false even when it has saved a moment, so the result says nothing about
        // whether Kiip was used. The recorded calls are what tell the cases apart.
        EXPECT_FALSE(adapter->show(c.adType, c.opt));
        const auto saved = run.calls("kiip", "saveMoment");
        // This has to stop the test on a wrong count, because the lines below read the first saved
        // moment.
        ASSERT_EQ(saved.size(), c.saves ? 1u : 0u);
        if (c.saves) {
            EXPECT_EQ(saved[0]["momentId"], "nice_try");
            EXPECT_EQ(saved[0]["value"], 312);
        }
        EXPECT_FALSE(adapter->isAvailable("interstitial"));
    }
}

TEST(KiipAdapter, SavedMomentShowsItsPopupAndTheRewardBecomesARecord) {
    AdapterRun run;
    auto adapter = run.make<game::KiipAdapter>("kiip");
    adapter->init(run.options());
    adapter->show("interstitial", json{{"momentId", "win"}, {"momentValue", 2048}});
    run.clock.advance(400); // the moment's pop-up has come and is shown
    EXPECT_EQ(run.calls("kiip", "showPoptart").size(), 1u);
    EXPECT_TRUE(run.display.fullscreenShowing());
    // The reward arrives when the pop-up goes away, not when it appears. The quantity of the
    // content, 10 here, becomes the amount in the record.
    run.clock.advance(1000); // dismissed: Kiip hands over the reward
    EXPECT_EQ(run.records(), Records{"kiip|-|reward|amount=10"});
    EXPECT_FALSE(adapter->isAvailable("interstitial"));

    // A content without a quantity is dropped by the listener, so the count stays at the one
    // record from before.
    adapter->adListener(platform::ads::KiipContent{"coins", std::nullopt, "tx", "sig"});
    EXPECT_EQ(run.records().size(), 1u); // no quantity, no record
}

TEST(PollfishAdapter, OnlyAPayingSurveyIsOffered) {
    // The survey's details travel as JSON text inside the JSON report, so the listener has to
    // parse them a second time. The last two cases break just that step: one text does not parse,
    // the other details are no text at all.
    auto survey = [](json details) { return json{{"phase", "loaded"}, {"data", details.dump()}}; };
    struct Case {
        const char* name;
        json loaded;
        bool pays;
    } cases[] = {
        {"a price", survey({{"surveyPrice", 95}}), true},
        {"a price of 0", survey({{"surveyPrice", 0}}), false},
        {"no price", survey({{"surveyCPA", 95}}), false},
        {"a price as text", survey({{"surveyPrice", "95"}}), false},
        {"not JSON text", json{{"phase", "loaded"}, {"data", "{surveyPrice: 95"}}, false},
        {"details not as text", json{{"phase", "loaded"}, {"data", {{"surveyPrice", 95}}}}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdapterRun run;
        auto adapter = run.make<game::PollfishAdapter>("pollfish");
        adapter->init(run.options());
        adapter->adListener(phase("init"));
        adapter->adListener(c.loaded);
        // Only a price given as a number other than 0 passes: 95 sets the flag, while 0, a missing
        // price and the text "95" leave it down. Details that cannot be read count as a survey
        // that does not pay.
        EXPECT_EQ(adapter->surverWithMoney, c.pays);
        const auto asked = run.calls("pollfish", "isLoaded").size();
        EXPECT_FALSE(adapter->isAvailable("poll")); // the SDK holds none yet
        // A survey that does not pay is not even asked about.
        EXPECT_EQ(run.calls("pollfish", "isLoaded").size(), asked + (c.pays ? 1 : 0));
        // The first load comes from the start report. With a paying survey, asking for
        // availability finds the SDK empty and requests another, which makes two; otherwise the
        // question stops at the flag and the count stays at one.
        EXPECT_EQ(run.calls("pollfish", "load").size(), c.pays ? 2u : 1u);
    }
}

TEST(PollfishAdapter, StartsWithTheUserAndShowsAPayingSurveyOnce) {
    AdapterRun run;
    auto adapter = run.make<game::PollfishAdapter>("pollfish");
    adapter->init(run.options());
    ASSERT_TRUE(run.networks.pollfish().startSettings());
    // The user's id is handed over at the start as the request's UUID, not with each load.
    EXPECT_EQ(run.networks.pollfish().startSettings()->requestUUID, "user-7");
    run.clock.advance(300); // started: it asks for a survey in custom mode
    EXPECT_EQ(run.calls("pollfish", "load").at(0)["customMode"], true);
    // The survey requested at the start arrives after these 100 ms with a price that pays, which
    // opens the "poll" type and no other.
    run.clock.advance(100);
    ASSERT_TRUE(adapter->isAvailable("poll"));
    EXPECT_FALSE(adapter->isAvailable("interstitial"));
    EXPECT_TRUE(adapter->show("poll", std::nullopt));
    run.clock.advance(1000);
    // Its one record holds only the data.
    EXPECT_EQ(run.records(), Records{"-|-|-|data=\"NONE\""});
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events[0].name, "ads");
    // Once displayed, the survey is used up. The cleared flag makes the question below stop early,
    // so the load count remains at the one from the start.
    EXPECT_FALSE(adapter->surverWithMoney); // displayed: no new survey is asked for
    EXPECT_FALSE(adapter->isAvailable("poll"));
    EXPECT_EQ(run.calls("pollfish", "load").size(), 1u);
}

// A reward sets a mark that the video's hide looks at. The hide sends
// startApp|rewardedVideo|closed in both cases, but without a reward before it a
// "-|rewarded|closed" goes out first. An interstitial's hide sends its close, a banner's sends
// nothing.
TEST(StartAppAdapter, ReportSequencesBecomeRecords) {
    checkSequences<game::StartAppAdapter>(
        "startApp", {
                        {"start", {phase("init")}, {"startApp||init"}},
                        {"reward then hide of the video",
                         {phase("reward", "rewardedVideo"), phase("hidden", "rewardedVideo")},
                         {"-|-|reward", "startApp|rewardedVideo|closed"}},
                        {"hide of a video without reward",
                         {phase("hidden", "rewardedVideo")},
                         {"-|rewarded|closed", "startApp|rewardedVideo|closed"}},
                        {"other types",
                         {phase("hidden", "interstitial"), phase("hidden", "banner")},
                         {"startApp|interstitial|closed"}},
                    });
}

TEST(StartAppAdapter, StartLoadsAndSetsConsentWithItsTime) {
    AdapterRun run;
    auto adapter = run.make<game::StartAppAdapter>("startApp");
    auto o = run.options();
    // Consent is refused before init so that the test can tell a value passed on from one merely
    // left switched on: the SDK must end up with enabled set to false, together with the type and
    // the time.
    o.consent = false;
    adapter->init(o);
    EXPECT_FALSE(adapter->show("banner", std::nullopt)); // before its start
    run.clock.advance(300);
    EXPECT_EQ(run.callField("startapp", "load", "adType"),
              (Records{"interstitial", "rewardedVideo", "offerwall"}));
    const auto& consent = run.networks.startApp().userConsent();
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->consentType, "pas");
    EXPECT_EQ(consent->timestamp, 1700000000);
    EXPECT_FALSE(consent->enabled);
    // A banner is asked for at once, loaded or not.
    EXPECT_TRUE(adapter->show("banner", std::nullopt));
    EXPECT_EQ(run.calls("startapp", "show").back()["bannerType"], "standard");
    // The start does not load a banner, so this hide is the first thing to request one.
    adapter->adListener(phase("hidden", "banner"));
    EXPECT_EQ(run.callField("startapp", "load", "adType").back(), "banner");
    EXPECT_FALSE(adapter->isAvailable("offerWall")); // its word is "offerwall"
}

// Unlike most adapters here, this one turns its start report into no record at all. A reward
// swallows the video's next close, and a close without one becomes "-|rewarded|closed"; the closes
// of other types stay silent.
TEST(SupersonicAdapter, ReportSequencesBecomeRecords) {
    checkSequences<game::SupersonicAdapter>(
        "supersonic",
        {
            {"its start sends nothing", {phase("init")}, {}},
            {"reward then close",
             {phase("rewarded", "rewardedVideo"), phase("closed", "rewardedVideo")},
             {"-|rewarded|reward"}},
            {"close without reward", {phase("closed", "rewardedVideo")}, {"-|rewarded|closed"}},
            {"other closes", {phase("closed", "interstitial"), phase("closed", "offerWall")}, {}},
        });
}

TEST(SupersonicAdapter, LoadsCarryTheUserAndShowAsksAvailabilityFirst) {
    AdapterRun run;
    auto adapter = run.make<game::SupersonicAdapter>("supersonic");
    adapter->init(run.options());
    EXPECT_EQ(run.networks.supersonic().startSettings()->hasUserConsent, true);
    // The refused show still leaves a load request behind. That is why "interstitial" stands first
    // in the list after the start, followed by the three loads of the start itself.
    EXPECT_FALSE(adapter->show("interstitial", std::nullopt)); // before its start: a load is asked for
    EXPECT_EQ(run.callField("supersonic", "load", "adType"), Records{"interstitial"});
    run.clock.advance(300);
    EXPECT_EQ(run.callField("supersonic", "load", "adType"),
              (Records{"interstitial", "offerWall", "interstitial", "rewardedVideo"}));
    // The loop covers the request made before the start too, so the user's id must already be in
    // place when init returns.
    for (auto& d : run.calls("supersonic", "load"))
        EXPECT_EQ(d["userId"], "user-7");
    // After another 100 ms the loads are done and the same show that failed before the start
    // succeeds. Its close then requests the next interstitial.
    run.clock.advance(100);
    EXPECT_TRUE(adapter->show("interstitial", std::nullopt));
    run.clock.advance(1000);
    EXPECT_EQ(run.callField("supersonic", "load", "adType").back(), "interstitial"); // reloaded
}

// Reports name a placement, not a type, so the adapter compares the id with its rewarded video's
// key. REWARD-1 matches and becomes a rewardedVideo; whatever does not match, even the unknown
// OTHER, is taken for an interstitial. The reward needs both the matching placement and a
// completed view, and it goes out before the close.
TEST(VungleAdapter, EndsOfPlacementsBecomeRecords) {
    const std::map<std::string, std::string> keys = {{"rewardedVideo", "REWARD-1"},
                                                     {"interstitial", "INTER-1"}};
    auto end = [](const char* placement, bool completed) {
        return json{{"type", "adEnd"}, {"placementID", placement}, {"completedView", completed}};
    };
    checkSequences<game::VungleAdapter>(
        "vungle",
        {
            {"start", {{{"type", "adInitialize"}}}, {"vungle||init"}},
            {"a video seen to its end",
             {end("REWARD-1", true)},
             {"vungle|-|reward", "vungle|rewardedVideo|closed"}},
            {"a video left early", {end("REWARD-1", false)}, {"vungle|rewardedVideo|closed"}},
            {"any other placement",
             {end("INTER-1", true), end("OTHER", true)},
             {"vungle|interstitial|closed", "vungle|interstitial|closed"}},
            {"availability sends nothing",
             {{{"type", "adAvailable"}, {"placementID", "INTER-1"}, {"isAdPlayable", true}}},
             {}},
        },
        keys);
}

TEST(VungleAdapter, ItsOwnFlagsDecideAvailability) {
    AdapterRun run;
    auto adapter = run.make<game::VungleAdapter>("vungle");
    adapter->init(
        run.options({{"rewardedVideo", "REWARD-1"}, {"interstitial", "INTER-1"}, {"banner", "BANNER-1"}}));
    // The question neither reaches the SDK nor requests a load while the adapter is not ready, as
    // the empty list of loads confirms.
    EXPECT_FALSE(adapter->isAvailable("rewardedVideo")); // not ready: the SDK is not asked
    EXPECT_TRUE(run.calls("vungle", "load").empty());
    run.clock.advance(300);
    ASSERT_TRUE(run.networks.vungle().consent());
    // Consent given is reported as status 1; the test without consent below expects 2.
    EXPECT_EQ(run.networks.vungle().consent()->status, 1);
    EXPECT_EQ(run.networks.vungle().consent()->version, "stagelight consent v1.0");
    EXPECT_EQ(run.callField("vungle", "load", "placementId"), (Records{"REWARD-1", "INTER-1", "BANNER-1"}));
    // The placements become playable 100 ms after their loads, and the adapter notes this per type
    // in vungleReady. Availability is then read from those flags.
    run.clock.advance(100); // every placement playable
    EXPECT_TRUE(adapter->vungleReady["rewardedVideo"]);
    ASSERT_TRUE(adapter->show("rewardedVideo", std::nullopt));
    EXPECT_EQ(run.networks.vungle().lastUserTag(), "user-7");
    // The flag went with the show: a second show asks for a load and gives false.
    EXPECT_FALSE(adapter->show("rewardedVideo", std::nullopt));
    EXPECT_EQ(run.callField("vungle", "load", "placementId").back(), "REWARD-1");
    EXPECT_FALSE(adapter->show("banner", std::nullopt)); // loaded, but never shown
    // The first show's video plays to its end here. The refused second show and the refused banner
    // leave no trace in the records, and neither do the availability reports.
    run.clock.advance(4000);
    EXPECT_EQ(run.records(), (Records{"vungle||init", "vungle|-|reward", "vungle|rewardedVideo|closed"}));
}

TEST(VungleAdapter, NoConsentAndNoKeysLoadNothing) {
    AdapterRun run;
    auto adapter = run.make<game::VungleAdapter>("vungle");
    // Options made without arguments name no placement for this adapter to load. The start still
    // runs and must pass on the refused consent.
    auto o = run.options();
    o.consent = false;
    adapter->init(o);
    run.clock.advance(1000);
    EXPECT_EQ(run.networks.vungle().consent()->status, 2);
    EXPECT_TRUE(run.calls("vungle", "load").empty());
    EXPECT_FALSE(adapter->isAvailable("interstitial"));
    // Checked a second time because a question about availability can itself request a load in
    // some adapters; here it must not.
    EXPECT_TRUE(run.calls("vungle", "load").empty());
}

TEST(FurtherAdapters, NothingIsShownBeforeTheNetworkIsReady) {
    // Kiip is left out: its show gives false at any time, so it would prove nothing about
    // readiness.
    const char* keys[] = {"admob",    "appLovin", "appNext",    "fbAudience",
                          "pollfish", "startApp", "supersonic", "vungle"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        AdapterRun run;
        // The adapters are made through the game's own table of modules, by path, so the test also
        // covers the names under which they are registered.
        auto adapter = game::adProviderModules().at("helpers/adsProviders/" + std::string(key))(run.env);
        adapter->init(run.options({{"interstitial", "I"}, {"banner", "B"}, {"rewarded", "R"}}));
        // The clock has not moved since init, so no start report has come in. The list mixes the
        // words of different networks, such as "rewarded" and "rewardedVideo", so each adapter
        // also meets types that it does not serve.
        for (const char* type : {"interstitial", "banner", "rewardedVideo", "rewarded", "poll"})
            EXPECT_FALSE(adapter->show(type, std::nullopt)) << type;
        EXPECT_FALSE(run.display.fullscreenShowing());
        EXPECT_TRUE(run.display.banners().empty());
    }
}

// Kiip has a test of its own below, since its listener takes a content value and not a JSON
// report.
TEST(FurtherAdapters, DebugPrintsEachReportUnderItsLabel) {
    struct Case {
        const char* key;
        const char* label;
        json report;
    } cases[] = {
        {"admob", "+++++Admob:", phase("loaded", "banner")},
        {"appLovin", "+++++Applovin:", phase("loaded", "banner")},
        {"appNext", "+++++appNext:", {{"event", "adOpened"}}},
        {"fbAudience", "+++++facebook:", phase("displayed", "banner")},
        {"pollfish", "+++++Pollfish:", phase("displayed")},
        {"startApp", "+++++StartAp:", phase("displayed", "banner")},
        {"supersonic", "+++++supersonic:", phase("displayed", "banner")},
        {"vungle", "+++++Vungle:", {{"type", "adStart"}}},
    };
    for (auto& c : cases) {
        // Each adapter runs with the switch off and on, because the printing must depend on it
        // alone: the same report has to leave the console empty in one run and give the full text
        // in the other.
        for (bool debug : {false, true}) {
            SCOPED_TRACE(std::string(c.key) + (debug ? " debug" : ""));
            AdapterRun run;
            auto adapter =
                game::adProviderModules().at("helpers/adsProviders/" + std::string(c.key))(run.env);
            adapter->init(run.options({}, debug));
            // The capture starts after init, so the text compared below comes from the listener
            // only.
            adstest::ConsoleCapture console;
            // Each adapter's listener is reached the way its SDK reaches it.
            if (auto* a = dynamic_cast<game::AdmobAdapter*>(adapter.get())) a->adListener(c.report);
            // The table returns the common base, which has no listener to call here. The cast
            // gives null for each class but the adapter's own, so the report is delivered once.
            if (auto* a = dynamic_cast<game::AppLovinAdapter*>(adapter.get())) a->adListener(c.report);
            if (auto* a = dynamic_cast<game::AppNextAdapter*>(adapter.get())) a->adListener(c.report);
            if (auto* a = dynamic_cast<game::FbAudienceAdapter*>(adapter.get())) a->adListener(c.report);
            if (auto* a = dynamic_cast<game::PollfishAdapter*>(adapter.get())) a->adListener(c.report);
            if (auto* a = dynamic_cast<game::StartAppAdapter*>(adapter.get())) a->adListener(c.report);
            if (auto* a = dynamic_cast<game::SupersonicAdapter*>(adapter.get())) a->adListener(c.report);
            if (auto* a = dynamic_cast<game::VungleAdapter*>(adapter.get())) a->adListener(c.report);
            // The text is exact: label, tab, the report indented by two spaces, and a line end.
            // With the switch off it is empty, so a stray line would fail as well.
            const std::string expected = debug ? std::string(c.label) + "\t" + c.report.dump(2) + "\n" : "";
            EXPECT_EQ(console.text(), expected);
        }
    }
}

TEST(KiipAdapter, DebugPrintsTheFourContentValues) {
    AdapterRun run;
    auto adapter = run.make<game::KiipAdapter>("kiip");
    adapter->init(run.options({}, true));
    adstest::ConsoleCapture console;
    // All four values are given, the quantity included, so that the line shows each of them in
    // order with tabs between: coins, 5, tx-1, sig-1.
    adapter->adListener(platform::ads::KiipContent{"coins", 5, "tx-1", "sig-1"});
    EXPECT_EQ(console.lines(), Records{"+++++Kiip:\tcoins\t5\ttx-1\tsig-1"});
}
