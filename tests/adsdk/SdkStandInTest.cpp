/*
 * Runs simulated ad SDKs through the life of an ad and checks what each one tells the app. In the
 * usual pattern an SDK gets collect() at init, calls alternate with clock.advance(), and the
 * gathered JSON reports are then compared. Delayed work comes due only inside advance(), so the
 * step lengths follow from quickSettings(): 300 ms to start, 100 ms to fill, 3000 ms of video,
 * 1000 ms to the automatic close. Kiip answers through callbacks instead, so its tests record the
 * steps themselves.
 */
#include <functional>

#include <gtest/gtest.h>

#include "Fixture.hpp"

using namespace platform::ads;

namespace {

// One report in short: its phase (or event, or type) and what it is about.
std::string summary(const nlohmann::json& r) {
    // An absent key gives an empty string, but a value that is present must be a JSON string,
    // since get<std::string>() throws on any other type.
    auto text = [&](const char* key) { return r.contains(key) ? r[key].get<std::string>() : std::string(); };
    std::string what, about;
    // The order of these checks matters: a report with a phase uses "type" for the kind of ad,
    // while one with neither phase nor event uses "type" for what happened. So phase "loaded" with
    // type "banner" gives "loaded:banner", and type "adEnd" with placementID "REWARDED-1" gives
    // "adEnd:REWARDED-1".
    if (r.contains("phase"))
        what = text("phase"), about = text("type");
    else if (r.contains("event"))
        what = text("event"), about = text("adType");
    else
        what = text("type"), about = text("placementID");
    // A report about no ad in particular keeps its bare word, such as "init", without a trailing
    // colon.
    return about.empty() ? what : what + ":" + about;
}

// Keeps the order of arrival, so comparing the result also checks the sequence and catches any
// extra or repeated report.
std::vector<std::string> summaries(const AdSdkRun& run) {
    std::vector<std::string> out;
    for (auto& r : run.reports)
        out.push_back(summary(r));
    return out;
}

// One row of the table test: the calls to make on a fresh run and the complete list of reports
// they must bring.
struct Flow {
    const char* sdk;
    // A failed ASSERT inside this function returns only from the function itself, so the test goes
    // on to compare the reports and to run the rows that follow.
    std::function<void(AdSdkRun&)> drive;
    std::vector<std::string> reports;
};

} // namespace

// Each SDK's usual road, start to close, in its own vocabulary.
TEST(AdSdkStandIns, EachSdkReportsItsUsualRoadInItsOwnWords) {
    const Flow flows[] = {
        {"MoPub",
         [](AdSdkRun& r) {
             auto& sdk = r.networks.mopub();
             sdk.init(r.collect(), {});
             // Passes the start delay exactly; a load asked of MoPub before init would simply be
             // dropped.
             r.clock.advance(300);
             sdk.load("interstitial");
             sdk.show("banner"); // not loaded yet: it goes up once it is
             // Both loads were asked for at 300 ms and come due at 400, in the order asked. The
             // banner goes up in the same step, before the interstitial is shown by hand.
             r.clock.advance(100);
             ASSERT_TRUE(sdk.isAvailable("interstitial"));
             sdk.show("interstitial");
             r.clock.advance(1000);
         },
         {"init", "loaded:interstitial", "loaded:banner", "displayed:banner", "displayed:interstitial",
          "closed:interstitial"}},
        {"ironSource",
         [](AdSdkRun& r) {
             auto& sdk = r.networks.ironSource();
             sdk.init(r.collect(), {});
             // 300 ms to start plus 100 ms to fill, so all four kinds are loaded at exactly this
             // point.
             r.clock.advance(400); // it loads every type by itself
             ASSERT_TRUE(sdk.isAvailable("rewardedVideo"));
             sdk.show("rewardedVideo");
             // The reward falls at 3000 ms, when the video ends, and the close 1000 ms after that,
             // so this one step brings both.
             r.clock.advance(4000);
             r.clock.advance(100); // and loads again after the close
         },
         {"init", "loaded:interstitial", "loaded:rewardedVideo", "loaded:banner", "loaded:offerWall",
          "displayed:rewardedVideo", "reward:rewardedVideo", "closed:rewardedVideo", "loaded:rewardedVideo"}},
        {"Appodeal",
         [](AdSdkRun& r) {
             auto& sdk = r.networks.appodeal();
             sdk.init(r.collect(), {});
             r.clock.advance(400);
             // Availability is asked for a kind together with a placement here, and the show below
             // names the same placement.
             ASSERT_TRUE(sdk.canShow("rewardedVideo", "rewarded"));
             sdk.show("rewardedVideo", {std::nullopt, "rewarded"});
             // Ends exactly on the close, so a fill that takes another 100 ms would lie beyond
             // this step and is not in the expected list.
             r.clock.advance(4000);
         },
         {"init", "loaded:banner", "loaded:interstitial", "loaded:rewardedVideo", "displayed:rewardedVideo",
          "playbackBegan:rewardedVideo", "playbackEnded:rewardedVideo", "closed:rewardedVideo"}},
        {"AdMob",
         [](AdSdkRun& r) {
             auto& sdk = r.networks.admob();
             sdk.init(r.collect(), {"app", false});
             r.clock.advance(300);
             sdk.load("interstitial", {"unit", true});
             r.clock.advance(100);
             sdk.show("interstitial");
             r.clock.advance(1000);
             // Ten times the fill delay: a load begun at the close would have added a report by
             // now.
             r.clock.advance(1000); // no load of its own
         },
         {"init", "loaded:interstitial", "displayed:interstitial", "closed:interstitial"}},
        {"AppLovin",
         [](AdSdkRun& r) {
             auto& sdk = r.networks.appLovin();
             sdk.init(r.collect(), {"key"});
             r.clock.advance(300);
             sdk.load("rewardedVideo");
             r.clock.advance(100);
             sdk.show("rewardedVideo");
             // Covers the video and the close after it; the reward is reported as
             // "validationSucceeded" and comes before "hidden".
             r.clock.advance(4000);
         },
         {"init", "loaded:rewardedVideo", "displayed:rewardedVideo", "validationSucceeded:rewardedVideo",
          "hidden:rewardedVideo"}},
        {"Appnext",
         [](AdSdkRun& r) {
             auto& sdk = r.networks.appnext();
             sdk.init(r.collect());
             // The value returned by createAd identifies the ad in the later loadAd and showAd
             // calls, where other SDKs take a type or placement.
             const auto full = sdk.createAd("fullscreen", "p1");
             const auto rewarded = sdk.createAd("rewarded", "p2");
             sdk.loadAd(full); // these wait for the start
             sdk.loadAd(rewarded);
             // One millisecond short of 300 + 100. The start is already past, so the empty list
             // also shows that this SDK does not report it.
             r.clock.advance(399);
             ASSERT_EQ(r.reports.size(), 0u);
             r.clock.advance(1);
             sdk.showAd(rewarded);
             r.clock.advance(4000);
         },
         {"adLoaded:fullscreen", "adLoaded:rewarded", "adOpened:rewarded", "videoEnded:rewarded",
          "adClosed:rewarded"}},
        {"Audience Network",
         [](AdSdkRun& r) {
             auto& sdk = r.networks.facebookAudience();
             sdk.init(r.collect());
             r.clock.advance(300);
             sdk.load("banner", {"B1", "BANNER_HEIGHT_50"});
             // Reported as failed ahead of the banner, though asked for after it, so the failure
             // does not wait out the same fill delay.
             sdk.load("interstitial", {""}); // no placement id
             r.clock.advance(100);
             // Only the banner is on display at the end, which the check for a fullscreen ad after
             // the loop body's drive does not count.
             sdk.show("banner", "B1", {"bottom"});
         },
         {"init", "failed:interstitial", "loaded:banner", "displayed:banner"}},
        {"Pollfish",
         [](AdSdkRun& r) {
             auto& sdk = r.networks.pollfish();
             sdk.init(r.collect(), {"key", "uuid"});
             r.clock.advance(300);
             sdk.load({true});
             r.clock.advance(100);
             sdk.show();
             // A survey has no video to sit through: "completed" and "closed" both arrive within
             // the 1000 ms of the automatic close.
             r.clock.advance(1000);
         },
         {"init", "loaded", "displayed", "completed", "closed"}},
        {"StartApp",
         [](AdSdkRun& r) {
             auto& sdk = r.networks.startApp();
             sdk.init(r.collect(), {"app", false});
             r.clock.advance(300);
             sdk.show("banner", {"bottom", "standard"}); // loads it itself
             sdk.load("rewardedVideo");
             // Completes both loads at once: the banner from show() and the rewarded video from
             // load(), each asked for at 300 ms.
             r.clock.advance(100);
             sdk.show("rewardedVideo");
             r.clock.advance(4000);
         },
         {"init", "loaded:banner", "displayed:banner", "loaded:rewardedVideo", "displayed:rewardedVideo",
          "reward:rewardedVideo", "hidden:rewardedVideo"}},
        {"Supersonic",
         [](AdSdkRun& r) {
             auto& sdk = r.networks.supersonic();
             sdk.init(r.collect(), {"key", true});
             r.clock.advance(300);
             sdk.load("rewardedVideo", "user-1");
             r.clock.advance(100);
             sdk.show("rewardedVideo");
             r.clock.advance(4000);
         },
         {"init", "loaded:rewardedVideo", "displayed:rewardedVideo", "rewarded:rewardedVideo",
          "closed:rewardedVideo"}},
        {"Vungle",
         [](AdSdkRun& r) {
             auto& sdk = r.networks.vungle();
             // The listener comes last here, after two strings, and later calls name a placement
             // instead of a type.
             sdk.init("vungle", "app", r.collect());
             r.clock.advance(300);
             sdk.load("REWARDED-1");
             r.clock.advance(100);
             sdk.show({"REWARDED-1", "user"});
             // There is no separate reward report in this vocabulary; whether the video was
             // watched through is a field of "adEnd", checked in the next test.
             r.clock.advance(4000);
         },
         {"adInitialize", "adAvailable:REWARDED-1", "adStart:REWARDED-1", "adEnd:REWARDED-1"}},
    };
    for (const auto& flow : flows) {
        SCOPED_TRACE(flow.sdk);
        // A new run for each row puts the clock back to zero and keeps one SDK's reports out of
        // the next row's list.
        AdSdkRun run(quickSettings());
        flow.drive(run);
        EXPECT_EQ(summaries(run), flow.reports);
        EXPECT_FALSE(run.display.fullscreenShowing());
    }
}

// Vungle is used because its closing report carries the outcome as a flag, so one field tells the
// two cases apart.
TEST(AdSdkStandIns, RewardOnlyWhenTheVideoIsWatchedToTheEnd) {
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched);
        auto settings = quickSettings();
        // With false the simulated player leaves the video before its end, so the ad still closes
        // but is not completed.
        settings.defaults.rewardedWatchedToEnd = watched;
        AdSdkRun run(settings);
        auto& sdk = run.networks.vungle();
        sdk.init("vungle", "app", run.collect());
        run.clock.advance(300);
        sdk.load("reward_video");
        run.clock.advance(100);
        sdk.show({"reward_video", "player"});
        // Long enough for either case: the watched video closes 4000 ms after the show, the
        // abandoned one earlier.
        run.clock.advance(5000);
        // Makes sure the last report is the closing one before its flag is read.
        ASSERT_EQ(run.reports.back()["type"], "adEnd");
        EXPECT_EQ(run.reports.back()["completedView"], watched);
    }
}

TEST(AdSdkStandIns, SurveyPriceFollowsWhetherSurveysPay) {
    for (bool pays : {true, false}) {
        auto settings = quickSettings();
        settings.defaults.surveyPays = pays;
        AdSdkRun run(settings);
        auto& sdk = run.networks.pollfish();
        sdk.init(run.collect(), {"key", ""});
        run.clock.advance(300);
        sdk.load({true});
        run.clock.advance(100);
        ASSERT_EQ(run.reports.back()["phase"], "loaded");
        // The "data" field is a string that itself holds JSON, so it has to be parsed a second
        // time before the price can be read.
        auto data = nlohmann::json::parse(run.reports.back()["data"].get<std::string>());
        EXPECT_EQ(data["surveyPrice"], pays ? Pollfish::kPayingSurveyPrice : 0);
    }
}

// Session, moment and start are all asked for at time zero; the order of the steps shows that the
// session opens first and the moment is answered after it.
TEST(AdSdkStandIns, KiipMomentBringsAPoptartWhoseDismissalHandsOutTheReward) {
    AdSdkRun run(quickSettings());
    auto& kiip = run.networks.kiip();
    std::vector<KiipContent> contents;
    std::vector<std::string> steps;
    kiip.init("key", "secret");
    // Rewards arrive through this listener, apart from the callbacks of the poptart itself.
    kiip.setContentListener([&](const KiipContent& c) { contents.push_back(c); });
    kiip.startSession([&] { steps.push_back("session"); }, nullptr);
    std::optional<KiipPoptart> poptart;
    kiip.saveMoment(
        "win", 2048,
        [&](const std::optional<KiipPoptart>& p) {
            poptart = p;
            steps.push_back("saved");
        },
        nullptr);
    // 300 ms for the start and 100 for the fill, which is when the moment's callback hands over
    // the poptart.
    run.clock.advance(400);
    // Must be fatal, because the optional is dereferenced below.
    ASSERT_TRUE(poptart);
    EXPECT_EQ(poptart->momentId, "win");
    KiipPoptartCallbacks callbacks;
    callbacks.onShowPoptart = [&] { steps.push_back("shown"); };
    callbacks.onDismissPoptart = [&] { steps.push_back("dismissed"); };
    kiip.showPoptart(*poptart, callbacks);
    // Nobody taps here: the automatic close after 1000 ms is what dismisses the poptart and
    // releases the content.
    run.clock.advance(1000);
    EXPECT_EQ(steps, (std::vector<std::string>{"session", "saved", "shown", "dismissed"}));
    ASSERT_EQ(contents.size(), 1u);
    // The quantity handed out is 10, not the 2048 passed in with the moment.
    EXPECT_EQ(contents[0].quantity, 10);
    EXPECT_FALSE(contents[0].transactionId.empty());
}

// Separates two ways of getting nothing: a call before init ends in the error callback, while a
// moment without fill succeeds with an empty optional.
TEST(AdSdkStandIns, KiipMomentWithoutFillOrStartGivesNoPoptart) {
    auto settings = quickSettings();
    // Only poptarts stop filling; the other kinds keep the rate of 1.0 from quickSettings().
    settings.defaults.of(AdKind::Poptart).fillRate = 0;
    AdSdkRun run(settings);
    auto& kiip = run.networks.kiip();
    std::vector<std::string> outcome;
    auto save = [&] {
        kiip.saveMoment(
            "nice_try", 12,
            [&](const std::optional<KiipPoptart>& p) { outcome.push_back(p ? "poptart" : "none"); },
            [&](const std::string& error) { outcome.push_back("failed: " + error); });
    };
    save(); // before the start
    kiip.init("key", "secret");
    // Called after init but before the 300 ms are over, so it waits for the start instead of
    // failing. The first call is not repeated, which is why there are two outcomes and not three.
    save();
    run.clock.advance(1000);
    EXPECT_EQ(outcome, (std::vector<std::string>{"failed: not initialised", "none"}));
}

// Early calls are dropped, not queued. The listener is only given at init, so the 5000 ms
// afterwards are what would reveal a load or banner that had been remembered.
TEST(AdSdkStandIns, CallsBeforeTheStartDoNothing) {
    AdSdkRun run(quickSettings());
    auto& mopub = run.networks.mopub();
    mopub.load("interstitial");
    mopub.show("banner");
    mopub.init(run.collect(), {});
    run.clock.advance(5000);
    EXPECT_EQ(summaries(run), std::vector<std::string>{"init"});
    EXPECT_TRUE(run.display.banners().empty());
}

// A banner that was asked for stays wanted after a failed load, and only hide() ends the attempts.
TEST(AdSdkStandIns, AskedForBannerIsTriedAgainUntilOneFills) {
    auto settings = quickSettings();
    settings.defaults.of(AdKind::Banner).fillRate = 0;
    AdSdkRun run(settings);
    auto& mopub = run.networks.mopub();
    mopub.init(run.collect(), {});
    run.clock.advance(300);
    mopub.show("banner");
    run.clock.advance(100);
    EXPECT_EQ(summaries(run), (std::vector<std::string>{"init", "failed:banner"}));
    // The failure came at 400 ms; the next attempt starts kRetryMs later and needs its own 100 ms
    // to fail.
    run.clock.advance(SdkStandIn::kRetryMs + 100);
    EXPECT_EQ(run.reports.size(), 3u); // failed again: still asked for
    mopub.hide();                      // no longer wanted
    // Room for several more attempts, so an unchanged count means that hide() stopped them.
    run.clock.advance(3 * SdkStandIn::kRetryMs);
    EXPECT_EQ(run.reports.size(), 3u);
}

// What ironSource was started with is fixed at init, and keys may reach the log only in a masked
// form.
TEST(AdSdkStandIns, StartSettingsAreKeptAndSecretsStayOutOfTheLog) {
    AdSdkRun run(quickSettings());
    auto& iron = run.networks.ironSource();
    iron.setCustomProperty("vendor", "comandroidvending");
    IronSourceSettings settings;
    settings.key = "abcdef12";
    settings.hasUserConsent = true;
    settings.ccpaDoNotSell = true;
    settings.coppaUnderAge = true;
    iron.init(run.collect(), settings);
    // Set after init, so startProperties() must still give the earlier value.
    iron.setCustomProperty("vendor", "later");
    ASSERT_TRUE(iron.startSettings());
    EXPECT_TRUE(iron.startSettings()->ccpaDoNotSell);
    EXPECT_EQ(iron.startProperties().at("vendor"), "comandroidvending");

    auto& mopub = run.networks.mopub();
    mopub.registerNetwork("tapjoy", "TAPJOYSECRETKEY", {"defaultInterstitial"});
    mopub.init(run.collect(), {"0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210"});
    run.clock.advance(1000);

    const auto init = run.logOf("ironsource", "init");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0]["hasUserConsent"], true);
    // Only the length of the key is logged, here 8.
    EXPECT_EQ(init[0]["key"], "[8 characters]");
    // The whole of each entry is searched as text, since a key could turn up in any field, not
    // just under its own name.
    std::string all;
    for (auto& e : run.log.entries())
        all += e.dump();
    // The last two entries are the 16-character halves of longer keys, so a key that was cut short
    // in the log is found as well.
    for (const char* secret : {"abcdef12", "TAPJOYSECRETKEY", "0123456789abcdef", "fedcba9876543210"})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    // Every report the app heard is in the log too.
    size_t logged = run.logOf("ironsource", "report").size() + run.logOf("mopub", "report").size();
    // Both SDKs report into the same list, so the log entries of the two sources are added before
    // comparing.
    EXPECT_EQ(logged, run.reports.size());
}
