// The hub started as `main` starts it, with the real sign-in, analytics, attribution and push
// stand-ins and the real backend module over a hand-driven client: the gate out of the splash in
// every order of its three inputs, sign-in per platform and store, the under-age rules, and the
// follow-up values on their way into the hub's state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../hub/TempDir.hpp"
#include "FakeBackendClient.hpp"
#include "engine/NullRenderBackend.hpp"
#include "engine/Runtime.hpp"
#include "engine/sim/Runner.hpp"
#include "game/helpers/context.hpp"
#include "game/helpers/onlineServices.hpp"
#include "game/helpers/overlay.hpp"
#include "game/startup.hpp"
#include "engine/ResourceDir.hpp"

using namespace servicestest;
using platform::signin::SignInOutcome;

namespace {

// Milliseconds of one step in runTo. The table times are multiples of it, so a time reached in
// whole steps can be compared exactly: 800 is the 80th step.
constexpr double kStep = 10;

// Leaving out `installer` keeps the one the profile came with, an empty string removes it (a
// sideloaded app), and other text replaces it. `kind` must be known to profileForDevice, since its
// result is dereferenced unchecked.
engine::DeviceProfile device(const std::string& kind, std::optional<std::string> installer = std::nullopt) {
    auto p = *engine::sim::profileForDevice(kind);
    if (installer) p.installerName = installer->empty() ? std::nullopt : installer;
    p.screenWidth = 320;
    p.screenHeight = 480;
    p.deviceId = "device-9";
    return p;
}

// Construction wires everything but sends no start event, so a test can still look or act first.
// Time moves only through runTo, and the backend answers only when a test calls into `service`.
struct Hub {
    explicit Hub(engine::DeviceProfile profile = device("android"),
                 SignInOutcome outcome = SignInOutcome::SignedIn, const json& saved = nullptr) {
        // Written before the runtime and Main exist, so that they find it from the beginning. A
        // null `saved` leaves the folder without the file, as on a first run.
        if (!saved.is_null()) documents.write("savedData.json", saved.dump());
        engine::RuntimeConfig config;
        config.device = profile;
        config.renderer = std::make_unique<engine::NullRenderBackend>(
            engine::PixelSize{profile.screenWidth, profile.screenHeight});
        config.resourceDirectory = PLINKORA_RESOURCE_DIR;
        config.documentsDirectory = documents.path();
        // A fixed epoch keeps the clock the game sees independent of the day the test runs.
        config.clockStartEpochSeconds = 1700000000;
        runtime = std::make_unique<engine::Runtime>(std::move(config));
        session = std::make_unique<engine::sim::Session>(*runtime, options, log);

        services.signIn.outcome = outcome;
        services.signIn.answerDelayMs = 0; // the sign-in is over within the first frames
        game::StartupOptions startup;
        startup.factories = services.factories(*session);
        // Has to follow the assignment above, which replaces the whole set of factories. The real
        // module is built over the hand-driven client; the hub takes ownership, and `backend`
        // keeps a plain pointer for the tests to read.
        startup.factories.backend = [this](game::Context& ctx) -> std::unique_ptr<game::BackendModule> {
            auto m = std::make_unique<game::Gamespark>(ctx.runtime, ctx.utils.data, service.factory(), "key",
                                                       "secret");
            backend = m.get();
            return m;
        };
        main = std::make_unique<game::Main>(*runtime, std::move(startup));
        // Connected after Main is built, because utils() goes through it, and before start(), so
        // that events raised during the start are recorded too.
        utilEvents =
            utils().eventDispatcher.connect([this](const game::UtilEvent& e) { events.push_back(e); });
    }
    // Main goes first, then the session, while the runtime both were built on is still alive. The
    // factories were made from the session, so it must not go before Main.
    ~Hub() {
        main.reset();
        session.reset();
    }

    // Delivers the event directly, without running a frame: what a test sees right after this call
    // was done inside the start itself.
    void start() { runtime->systemEvent(engine::SystemEvent{engine::SystemEventType::ApplicationStart}); }
    game::Utils& utils() { return main->context().utils; }
    std::string scene() const { return runtime->scenes().getSceneName(); }
    // Runs to `ms` after the start, noting when the menu first became current.
    void runTo(double ms) {
        // The small tolerance absorbs rounding in the summed-up clock. Were the time
        // 799.9999999999 when 800 is asked for, a bare comparison would run one more step and end
        // at 810.
        while (runtime->now() + 1e-9 < ms) {
            runtime->runFor(kStep);
            if (menuAtMs < 0 && scene() == "menu") menuAtMs = runtime->now();
        }
    }
    // For scene changes made by a test's own call between two steps. Without it, an answer at 800
    // that opens the menu at once would be noted only after the next step, as 810.
    void noteScene() {
        if (menuAtMs < 0 && scene() == "menu") menuAtMs = runtime->now();
    }
    // Entries named "answer" are left out, so the counts and indexes in the tests cover calls
    // going out to the service only.
    std::vector<json> platformCalls(const std::string& source) const {
        std::vector<json> out;
        for (const auto& e : log.entries())
            if (e["source"] == source && e["call"] != "answer") out.push_back(e);
        return out;
    }
    // Gives one element per authentication request sent, in whatever state the request is. The
    // name is read from the module at the time of this call, not from the frame, so the length
    // counts the requests and each element is the module's current name.
    std::vector<std::string> authNames() const {
        std::vector<std::string> out;
        for (const auto& s : service.sent)
            if (s.frame["kind"] == "deviceAuthentication") out.push_back(*backend->displayName());
        return out;
    }

    // Declared first and therefore destroyed last: the folder outlasts the runtime that was given
    // its path.
    hubtest::TempDir documents;
    engine::sim::Options options;
    // Entries are kept in memory, which platformCalls needs to read them back.
    engine::sim::PlatformLog log{engine::sim::PlatformLog::Entries::Kept};
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::sim::Session> session;
    game::OnlineServices services;
    FakeService service;
    // Not owned. It is set when Main runs the backend factory and is valid only as long as the hub
    // keeps the module.
    game::Gamespark* backend = nullptr;
    std::unique_ptr<game::Main> main;
    std::vector<game::UtilEvent> events;
    engine::ScopedConnection utilEvents;
    // Negative until the menu has been seen; after that it is not overwritten, so it holds the
    // first time only.
    double menuAtMs = -1;
};

// True for a listed word followed by a number from 1 to 999 without a leading zero. With the word
// "Fox", "Fox42" passes, while "Fox", "Fox042" and "Fox1000" do not.
bool isGeneratedName(const std::string& name, const std::vector<std::string>& words) {
    for (const auto& w : words) {
        // rfind with position 0 can match only at the start, which makes this a prefix test. A
        // word whose remainder fails does not end the search, because a longer word may still fit:
        // "Foxy7" fails for "Fox" but passes for "Foxy".
        if (name.rfind(w, 0) != 0) continue;
        const std::string digits = name.substr(w.size());
        if (!digits.empty() && digits.size() <= 3 && digits[0] != '0' &&
            digits.find_first_not_of("0123456789") == std::string::npos)
            return true;
    }
    return false;
}

} // namespace

// The menu opens at the earliest of three times: the connection, the answer to the authentication
// (good or bad), and 5000 ms. An error event comes from each failed answer, and from the timer
// only if the splash was still waiting. So a failure at 6000 with no connection gives the menu at
// 5000 and two errors, while a connection at 800 and a failure at 1500 give the menu at 800 and
// one.
TEST(HubGlue, TheSplashGivesWayOnTheFirstOfInitAuthAndTheTimerInEveryOrder) {
    const json authOk = {{"authToken", "t"}, {"userId", "u-42"}};
    const struct {
        const char* name;
        double initAt, authAt; // < 0: never
        bool authOk;
        double menuAt;
        size_t initErrors; // UtilEvent {init, ready, "true"}
    } cases[] = {
        {"init, auth, timer", 800, 1500, true, 800, 0},
        {"init, timer, auth", 800, 6000, true, 800, 0},
        {"auth, init, timer", 3000, 1500, true, 1500, 0},
        {"auth, timer, init", 6000, 1500, true, 1500, 0},
        {"timer, init, auth", 6000, 7000, true, 5000, 1},
        {"timer, auth, init", 7000, 6000, true, 5000, 1},
        {"only the timer", -1, -1, true, 5000, 1},
        {"a failed auth before the timer", -1, 1500, false, 1500, 1},
        {"init, then a failed auth", 800, 1500, false, 800, 1},
        {"a failed auth after the timer", -1, 6000, false, 5000, 2},
    };
    for (const auto& c : cases) {
        // The saved id lets the checks below tell "left alone" from "replaced": only a successful
        // authentication may overwrite it.
        Hub h(device("android"), SignInOutcome::SignedIn, json{{"userId", "old-id"}});
        h.start();
        std::vector<std::pair<double, std::function<void()>>> steps;
        if (c.initAt >= 0) steps.push_back({c.initAt, [&] { h.service.setAvailable(true); }});
        if (c.authAt >= 0)
            steps.push_back(
                {c.authAt,
                 [&] { h.service.answerLast("deviceAuthentication", c.authOk ? authOk : errorAnswer()); }});
        // runTo cannot go back in time, and the connection is always added first. With the
        // connection at 3000 and the answer at 1500, the answer would otherwise be given at 3000.
        std::sort(steps.begin(), steps.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [at, act] : steps) {
            h.runTo(at);
            act();
            h.noteScene();
        }
        // Past the last step (7000) and the timer (5000), so late events that should not come
        // would be counted as well.
        h.runTo(9000);
        EXPECT_EQ(h.menuAtMs, c.menuAt) << c.name;
        size_t initErrors = 0;
        for (const auto& e : h.events)
            initErrors += e.type == "init" && e.status == "ready" && e.error == "true";
        EXPECT_EQ(initErrors, c.initErrors) << c.name;
        // The total equals the number of init errors, which proves that no event of another type
        // was raised.
        EXPECT_EQ(h.events.size(), c.initErrors) << c.name;
        // The row where only the timer fires has authOk set but never answers, so both conditions
        // are needed.
        const bool signedIn = c.authAt >= 0 && c.authOk;
        // The live id stays empty without an authentication even though an id was saved; the
        // stored value and the signed-in player are separate.
        EXPECT_EQ(h.utils().userId, signedIn ? "u-42" : "") << c.name;
        EXPECT_EQ(h.utils().getValue("userId"), json(signedIn ? "u-42" : "old-id")) << c.name;
        // The follow-up values are asked for after a successful authentication only.
        const auto kinds = h.service.kinds();
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "accountDetails"), signedIn ? 1 : 0) << c.name;
    }
}

TEST(HubGlue, AnAuthenticationThatTimesOutAnnouncesTheFailureAndAsksForNothing) {
    Hub h;
    h.start();
    h.runTo(100);
    // 100 ms is enough for the sign-in to finish and the request to go out, although the
    // connection has not been reported available.
    ASSERT_EQ(h.service.kinds(), std::vector<std::string>{"deviceAuthentication"});
    // The client answers an unanswered request with its time-out error.
    h.runTo(15000);
    h.service.answerLast("deviceAuthentication", errorAnswer());
    EXPECT_EQ(h.scene(), "menu");
    ASSERT_EQ(h.events.size(), 2u); // the timer's, then the authentication's
    EXPECT_EQ(h.events[1].type, "init");
    EXPECT_EQ(h.events[1].error, "true");
    // The connection never came up in this test, so the failure is not followed by a second
    // request.
    EXPECT_EQ(h.service.kinds(), std::vector<std::string>{"deviceAuthentication"});
    EXPECT_EQ(h.utils().getValue("userId"), std::nullopt);
}

TEST(HubGlue, AConnectionThatComesBackLateAuthenticatesTheDeviceAgainUnderItsName) {
    Hub h;
    h.start();
    h.runTo(100);
    ASSERT_EQ(h.service.kinds(), std::vector<std::string>{"deviceAuthentication"});
    h.runTo(15000);
    h.service.answerLast("deviceAuthentication", errorAnswer()); // the client's time-out
    // A failure alone does not repeat the request while there is no connection; the return at
    // 20000 does.
    EXPECT_EQ(h.service.sent.size(), 1u);

    h.runTo(20000);
    h.service.setAvailable(true);
    EXPECT_THAT(h.authNames(), testing::ElementsAre("Alex Kim", "Alex Kim"));
    // A loss and a return while that one is on its way send nothing more.
    h.service.setAvailable(false);
    h.service.setAvailable(true);
    EXPECT_EQ(h.service.sent.size(), 2u);

    h.service.answerLast("deviceAuthentication", {{"authToken", "t"}, {"userId", "u-7"}});
    EXPECT_EQ(h.utils().userId, "u-7");
    EXPECT_EQ(h.utils().getValue("userId"), json("u-7"));
    // The first two are the failed and the repeated authentication. The other four follow the
    // successful one: the account, two lists and the player's own entries.
    EXPECT_THAT(h.service.kinds(),
                testing::ElementsAre("deviceAuthentication", "deviceAuthentication", "accountDetails",
                                     "leaderboardData", "leaderboardData", "leaderboardsEntries"));
    // An empty answer to one of the two list requests is already enough to create the entry.
    h.service.answerLast("leaderboardData", json::object());
    EXPECT_TRUE(h.utils().data.contains("leaderboard")); // the timed game and the leaderboards open

    // Authenticated: later returns of the connection send nothing.
    const size_t sent = h.service.sent.size();
    h.service.setAvailable(false);
    h.service.setAvailable(true);
    EXPECT_EQ(h.service.sent.size(), sent);
}

TEST(HubGlue, TheAuthenticationIsSentAgainOncePerReturnOfTheConnection) {
    Hub h;
    h.start();
    h.runTo(100);
    // The connection comes while the first one is still on its way: nothing is sent beside it.
    h.service.setAvailable(true);
    EXPECT_EQ(h.service.sent.size(), 1u);
    // It fails: once more, and only once, for this return of the connection.
    h.service.answerLast("deviceAuthentication", errorAnswer());
    // The connection is up and its one repeat is still unused, so the failure sends the request
    // again at once. The next failure finds it used up and the count stays at 2, also after half a
    // minute: no timer repeats it.
    EXPECT_EQ(h.service.sent.size(), 2u);
    h.service.answerLast("deviceAuthentication", errorAnswer());
    EXPECT_EQ(h.service.sent.size(), 2u);
    h.runTo(30000);
    EXPECT_EQ(h.service.sent.size(), 2u);
    // The next return tries again.
    h.service.setAvailable(false);
    h.service.setAvailable(true);
    EXPECT_THAT(h.authNames(), testing::ElementsAre("Alex Kim", "Alex Kim", "Alex Kim"));
    // Each failed authentication announced the failure; none asked for follow-up values.
    size_t initErrors = 0;
    for (const auto& e : h.events)
        initErrors += e.type == "init" && e.error == "true";
    EXPECT_EQ(initErrors, 2u); // the first answer came before the start-up timer ran out
    EXPECT_TRUE(h.utils().userId.empty());
}

// A cancelled sign-in gives neither a name nor an error, and without one of them there is nothing
// to authenticate with, however often the connection comes and goes.
TEST(HubGlue, WithoutASignInOutcomeTheConnectionAuthenticatesNothing) {
    for (const auto& profile : {device("simulator"), device("ios")}) {
        Hub h(profile, SignInOutcome::Cancelled);
        h.start();
        h.runTo(2000);
        h.service.setAvailable(true);
        h.runTo(20000);
        h.service.setAvailable(false);
        h.service.setAvailable(true);
        EXPECT_TRUE(h.service.sent.empty()) << profile.platformName;
    }
}

TEST(HubGlue, SignInPerPlatformAndStore) {
    enum class Name { SignIn, Generated, None };
    const struct {
        const char* name;
        engine::DeviceProfile profile;
        SignInOutcome outcome;
        Name expected;
    } cases[] = {
        {"Google Play install", device("android"), SignInOutcome::SignedIn, Name::SignIn},
        {"Google Play failing at login", device("android"), SignInOutcome::FailAtLogin, Name::Generated},
        {"Google Play sign-in cancelled", device("android"), SignInOutcome::Cancelled, Name::None},
        {"sideloaded Android", device("android", ""), SignInOutcome::SignedIn, Name::Generated},
        {"Android from another store", device("android", "com.sec.android.app.samsungapps"),
         SignInOutcome::SignedIn, Name::Generated},
        {"Amazon store install", device("amazon"), SignInOutcome::SignedIn, Name::SignIn},
        {"Amazon failing at the profile", device("amazon"), SignInOutcome::FailAtProfile, Name::Generated},
        {"Amazon device, sideloaded", device("amazon", ""), SignInOutcome::SignedIn, Name::Generated},
        {"iOS", device("ios"), SignInOutcome::SignedIn, Name::SignIn},
        {"iOS player who never signs in", device("ios"), SignInOutcome::Cancelled, Name::None},
        {"desktop simulator", device("simulator"), SignInOutcome::SignedIn, Name::None},
    };
    for (const auto& c : cases) {
        Hub h(c.profile, c.outcome);
        h.start();
        // The connection is never made available here: the requests depend on the sign-in alone.
        h.runTo(2000);
        const auto names = h.authNames();
        switch (c.expected) {
        case Name::SignIn:
            EXPECT_THAT(names, testing::ElementsAre("Alex Kim")) << c.name;
            break;
        case Name::Generated:
            // Asserted before names[0] is read; an empty list would have no first element.
            ASSERT_EQ(names.size(), 1u) << c.name;
            EXPECT_TRUE(isGeneratedName(names[0], h.main->context().config.usernames))
                << c.name << ": " << names[0];
            break;
        case Name::None:
            EXPECT_TRUE(names.empty()) << c.name;
            break;
        }
    }
}

// Without a store installer the sign-in fails inside the start, so the request exists before the
// first frame, and the availability check shows it did not wait for the connection.
TEST(HubGlue, ASignInErrorDuringInitAsksForTheAuthenticationBeforeTheConnection) {
    Hub h(device("android", ""));
    h.start(); // no frame has run yet
    EXPECT_EQ(h.service.kinds(), std::vector<std::string>{"deviceAuthentication"});
    EXPECT_FALSE(h.backend->gameSparkIsAvailable());
}

// The two saved flags act differently: the under-age flag silences analytics and attribution,
// do-not-sell only attribution. Push is started in both cases.
TEST(HubGlue, WhatReachesAnalyticsAttributionAndPushPerPlayer) {
    const struct {
        const char* name;
        engine::DeviceProfile profile;
        json saved;
        bool analytics, attribution;
    } cases[] = {
        {"adult on Android", device("android"), nullptr, true, true},
        {"under-age player", device("android"), {{"gdprcoppa", true}}, false, false},
        {"do-not-sell", device("android"), {{"doNotSell", true}}, true, false},
        {"iOS has no analytics keys", device("ios"), nullptr, false, true},
        {"the simulator starts no analytics", device("simulator"), nullptr, false, true},
    };
    for (const auto& c : cases) {
        Hub h(c.profile, SignInOutcome::SignedIn, c.saved);
        h.start();
        h.utils().logEvent("scene", json{{"name", "menu"}});
        h.utils().logError("unhandledError", "boom");
        const auto analytics = h.platformCalls("analytics");
        if (c.analytics) {
            // Stops the test before the indexes below if an entry is missing. The order is fixed:
            // initialization, then the vendor event (the installer's package name without its
            // dots), then the two entries logged above.
            ASSERT_EQ(analytics.size(), 5u) << c.name;
            EXPECT_EQ(analytics[1]["call"], "initialize");
            EXPECT_EQ(analytics[2]["details"]["eventId"], "vendor:comandroidvending");
            EXPECT_EQ(analytics[3]["details"]["eventId"], "scene:menu");
            EXPECT_EQ(analytics[4]["details"]["message"], "unhandledError Message:boom");
        } else {
            EXPECT_TRUE(analytics.empty()) << c.name;
        }
        const auto attribution = h.platformCalls("attribution");
        if (c.attribution) {
            ASSERT_EQ(attribution.size(), 1u) << c.name;
            // Consent is true whenever the service is called. A player who must not be tracked is
            // kept out by making no call at all, not by passing false.
            EXPECT_EQ(attribution[0]["details"]["userConsent"], true);
            // Only the simulator has no key, and there the service does not start.
            const bool simulator = std::string(c.name).find("simulator") != std::string::npos;
            EXPECT_EQ(attribution[0]["details"]["started"], !simulator) << c.name;
        } else {
            EXPECT_TRUE(attribution.empty()) << c.name;
        }
        const auto push = h.platformCalls("pushNotifications");
        ASSERT_EQ(push.size(), 1u) << c.name << ": push starts for every player";
        EXPECT_EQ(push[0]["details"], json({{"appIdIsUuid", true}, {"senderIdIs12Digits", true}})) << c.name;
    }
}

TEST(HubGlue, FollowUpValuesReachDataAndTheGettersAndAScoreRefreshesTheLists) {
    Hub h;
    h.start();
    h.service.setAvailable(true);
    h.runTo(100);
    h.service.answerLast(
        "deviceAuthentication",
        {{"authToken", "t"},
         {"userId", "u-1"},
         {"scriptData", {{"userProfile", {{"data", {{"avatarNum", 104}, {"gamePackId", 100}}}}}}}});
    // The pointer is null while there is no profile, so it is checked before being dereferenced.
    // The profile comes from scriptData.userProfile.data of the authentication answer.
    ASSERT_NE(h.utils().userProfile(), nullptr);
    EXPECT_EQ(*h.utils().userProfile(), json({{"avatarNum", 104}, {"gamePackId", 100}}));
    EXPECT_FALSE(h.utils().data.contains("leaderboard")); // the menu still refuses the timed game

    // One record serves as both the player's own entry and a row of the list, so the getters and
    // the stored list can be checked against the same numbers.
    const json me = {{"userId", "u-1"}, {"userName", "Alex Kim"}, {"rank", 2}, {"score", 512}, {"wins", 1}};
    h.service.answerLast("accountDetails", {{"currency1", 25}});
    h.service.answerLast("leaderboardsEntries", {{"top_score", me}});
    h.service.answerLast("leaderboardData", json::object()); // match_game, empty
    h.service.answerLast(
        "leaderboardData",
        {{"data", {me}},
         {"scriptData",
          {{"leaderboardExtraData", {{{"userId", "u-1"}, {"profile", {{"avatarNum", 104}}}}}}}}});
    EXPECT_EQ(h.utils().getUserCurrency(), 25);
    EXPECT_EQ(h.utils().getHighScore(), 512);
    EXPECT_EQ(h.utils().getScoreRank(), 2);
    EXPECT_EQ(h.utils().getWins(), 1);
    EXPECT_EQ(h.utils().getDisplayName(), "Alex Kim");
    EXPECT_EQ(h.service.sent.back().frame,
              json({{"kind", "changeUserDetails"}, {"displayName", "Alex Kim"}}));
    ASSERT_TRUE(h.utils().data.contains("leaderboard"));
    // An answer without "data" is stored as an empty array, so readers find the key in either
    // case.
    EXPECT_EQ(h.utils().data["leaderboard"]["match_game"], json::array());
    // The extra data arrives beside the rows and is matched to them by userId; the profile ends up
    // under the row's own "data".
    EXPECT_EQ(h.utils().data["leaderboard"]["top_score"][0]["data"]["avatarNum"], 104);
    ASSERT_FALSE(h.events.empty());
    EXPECT_EQ(h.events.back().type, "leaderboardEntries");

    // A classic game's final score: the answer fetches both lists, which replace the stored ones.
    h.utils().postScore(2048, "high_score", "score");
    // The lists are requested again only when this answer arrives, which is why it is given before
    // the two below.
    h.service.answerLast("logEvent", json::object());
    h.service.answerLast("leaderboardData", {{"data", {me, me}}}); // match_game
    h.service.answerLast("leaderboardData", errorAnswer());        // top_score
    // Both lists change from their earlier content: match_game grows from no rows to two, and
    // top_score, which had one, is emptied by the error instead of keeping the old row.
    EXPECT_EQ(h.utils().data["leaderboard"]["match_game"].size(), 2u);
    EXPECT_EQ(h.utils().data["leaderboard"]["top_score"], json::array());
}

TEST(HubGlue, AServerMessageOpensANotificationDialog) {
    Hub h;
    h.start();
    // Past the 5000 ms timer, so the splash has given way even though no connection was reported.
    h.runTo(6000);
    auto& overlay = *h.main->context().overlay;
    // A message without "data" has nothing to show and must not open an empty dialog.
    h.service.push({{"kind", "message"}});
    EXPECT_FALSE(overlay.isShowing());
    h.service.push({{"kind", "message"}, {"data", {{"title", "Tournament"}, {"body", "Starts at 8"}}}});
    EXPECT_TRUE(overlay.isShowing());
}
