// The whole game run headless through the simulator's entry with the simulated ad networks, as the
// shipped binary runs it: the banner goes up under the menu after its first load, an end dialog's
// button brings an interstitial with the dialog's moment, and the saved consent switches reach the
// network's start. The screenshots are left in the test's folder for a look (see the report).
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "GameFixture.hpp"
#include "engine/Sprite.hpp"
#include "engine/Text.hpp"
#include "engine/sim/Runner.hpp"
#include "game/game.hpp"
#include "game/helpers/overlay.hpp"

namespace {

struct Seen {
    std::vector<nlohmann::json> log; // the platform log file's lines
    std::optional<double> dialogTapAt;
    int64_t score = -1;
};

void tap(engine::Runtime& rt, float x, float y, engine::TouchPhase phase) {
    engine::TouchEvent e;
    e.phase = phase;
    e.x = e.xStart = x;
    e.y = e.yStart = y;
    rt.touch(e);
}

// The game's entry with the simulated ads, plus a driver that opens a game, ends it with the lose
// dialog and presses the dialog's button, as a player whose game has ended would.
engine::sim::GameEntry drivenGame(Seen& seen, std::function<void(game::Context&)> adjust) {
    auto ads = std::make_shared<game::SimulatedAds>();
    engine::sim::GameEntry entry;
    entry.name = "plinkora-ads-test";
    entry.addFlags = [ads](engine::sim::OptionParser& parser) { ads->registerFlags(parser); };
    entry.main = [ads, &seen, adjust](engine::sim::Session& session) {
        game::StartupOptions options;
        options.factories.ads = ads->factory(session);
        auto main = std::make_shared<game::Main>(session.runtime, std::move(options));
        if (adjust) adjust(main->context());
        auto& rt = session.runtime;
        auto& ctx = main->context();
        auto timers = std::make_shared<std::vector<engine::Timer>>();
        timers->push_back(rt.performWithDelay(6000, [&ctx, &rt] {
            ctx.utils.changeScene("game", nlohmann::json{{"gameType", "original"}});
        }));
        timers->push_back(rt.performWithDelay(7000, [&rt] {
            if (auto* scene = dynamic_cast<game::GameScene*>(rt.scenes().getScene("game")))
                scene->showLoseScreen();
        }));
        timers->push_back(rt.performWithDelay(8000, [&rt, &ctx, &seen, pending = timers.get()] {
            if (!ctx.overlay->isShowing() || !ctx.overlay->dismissButton()) return;
            const auto b = ctx.overlay->dismissButton()->contentBounds();
            const float x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
            seen.dialogTapAt = rt.now();
            if (auto* scene = dynamic_cast<game::GameScene*>(rt.scenes().getScene("game")))
                seen.score = scene->loop().currentScore;
            tap(rt, x, y, engine::TouchPhase::Began);
            pending->push_back(
                rt.performWithDelay(50, [&rt, x, y] { tap(rt, x, y, engine::TouchPhase::Ended); }));
        }));
        // Later, a rewarded video, for a look at its countdown.
        timers->push_back(rt.performWithDelay(11000, [&ctx] { ctx.utils.showRewarded(); }));
        session.keep(main);
        session.keep(timers);
    };
    return entry;
}

std::vector<nlohmann::json> readLog(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line));
    return out;
}

std::vector<nlohmann::json> callsOf(const std::vector<nlohmann::json>& log, const std::string& sdk,
                                    const std::string& call, const std::string& adType = "") {
    std::vector<nlohmann::json> out;
    for (auto& e : log)
        if (e["source"] == sdk && e["call"] == call &&
            (adType.empty() || e["details"].value("adType", "") == adType))
            out.push_back(e);
    return out;
}

// Where the screenshots of the last runs stay, for a look.
std::string shotsDir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / "plinkora-ads-shots" / name;
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A headless 15 s run on a 320 x 480 screen, the ads starting and loading quickly, driven by the
// script; `extra` are further flags. The platform log ends up in seen.log.
int runScripted(const std::string& device, const adstest::Folder& folder, const std::string& script,
                const std::vector<std::string>& extra, Seen& seen,
                std::function<void(game::Context&)> adjust = {}) {
    folder.write("script.txt", script);
    std::vector<std::string> args = {"--headless",
                                     "--run-for",
                                     "15000",
                                     "--device",
                                     device,
                                     "--screen",
                                     "320x480",
                                     "--documents",
                                     folder.file("documents"),
                                     "--script",
                                     folder.file("script.txt"),
                                     "--platform-log",
                                     folder.file("platform.log"),
                                     "--clock-start",
                                     "1700000000",
                                     "--ads-start-delay",
                                     "300",
                                     "--ads-load-delay",
                                     "400"};
    args.insert(args.end(), extra.begin(), extra.end());
    const int code = engine::sim::run(args, drivenGame(seen, std::move(adjust)));
    seen.log = readLog(folder.file("platform.log"));
    return code;
}

int runGame(const std::string& device, const adstest::Folder& folder, const std::string& shots, Seen& seen,
            std::function<void(game::Context&)> adjust = {}) {
    // The interstitial holds the game for its 2 s, so the rewarded video comes 2 s later on the device.
    return runScripted(device, folder,
                       "5800 shot menu-banner\n9100 shot game-interstitial\n14600 shot rewarded-video\n",
                       {"--screenshots", shots}, seen, std::move(adjust));
}

} // namespace

TEST(AdsEndToEnd, AndroidShowsTheBannerAndAnInterstitialWithTheDialogsMoment) {
    adstest::Folder folder;
    folder.write("documents/savedData.json", R"({"targetedAds": false, "doNotSell": true})");
    Seen seen;
    // Kiip beside MoPub, so that the moment the dialog hands over shows in the platform log.
    const int code = runGame("android", folder, shotsDir("android"), seen, [](game::Context& ctx) {
        ctx.config.adProviders["android"].push_back(
            {"kiip", "kiip-app", {{"interstitial", "kiip-secret"}}, false});
    });
    ASSERT_EQ(code, engine::sim::kExitOk);

    const auto starts = callsOf(seen.log, "mopub", "init");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["details"]["hasUserConsent"], false);
    EXPECT_EQ(starts[0]["details"]["ccpaDoNotSell"], true);
    EXPECT_EQ(starts[0]["details"]["coppaUnderAge"], false);

    // The banner: MoPub's own request at its start, then the hub's after the first banner load.
    const auto bannerShows = callsOf(seen.log, "mopub", "show", "banner");
    const auto bannerLoads = callsOf(seen.log, "mopub", "report");
    ASSERT_EQ(bannerShows.size(), 2u);
    double firstBannerLoad = -1;
    for (auto& r : bannerLoads)
        if (r["details"]["phase"] == "loaded" && r["details"]["type"] == "banner" && firstBannerLoad < 0)
            firstBannerLoad = r["timeMs"];
    ASSERT_GE(firstBannerLoad, 0);
    EXPECT_EQ(bannerShows[1]["timeMs"], firstBannerLoad);

    // The dialog's button, 500 ms later: availability, Kiip's moment, then MoPub's interstitial.
    ASSERT_TRUE(seen.dialogTapAt);
    const auto moments = callsOf(seen.log, "kiip", "saveMoment");
    ASSERT_EQ(moments.size(), 1u);
    EXPECT_EQ(moments[0]["details"]["momentId"], "nice_try");
    EXPECT_EQ(moments[0]["details"]["value"], seen.score);
    const auto inter = callsOf(seen.log, "mopub", "show", "interstitial");
    ASSERT_EQ(inter.size(), 1u);
    EXPECT_GE(inter[0]["timeMs"].get<double>(), *seen.dialogTapAt + 500);
    EXPECT_LT(inter[0]["timeMs"].get<double>(), *seen.dialogTapAt + 700);
    EXPECT_EQ(callsOf(seen.log, "mopub", "isAvailable", "interstitial").back()["details"]["answer"], true);
    for (const char* shot : {"menu-banner.png", "game-interstitial.png"})
        EXPECT_GT(std::filesystem::file_size(shotsDir("android") + "/" + shot), 0u) << shot;
}

TEST(AdsEndToEnd, SimulatorShowsAppodealsBannerAndInterstitial) {
    adstest::Folder folder;
    folder.write("documents/savedData.json", R"({"gdprcoppa": true})");
    Seen seen;
    ASSERT_EQ(runGame("simulator", folder, shotsDir("simulator"), seen), engine::sim::kExitOk);

    const auto starts = callsOf(seen.log, "appodeal", "init");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["details"]["hasUserConsent"], true);
    EXPECT_EQ(starts[0]["details"]["childDirectedTreatment"], true);

    const auto banner = callsOf(seen.log, "appodeal", "show", "banner");
    ASSERT_EQ(banner.size(), 1u);
    EXPECT_EQ(banner[0]["details"]["yAlign"], "bottom");
    EXPECT_LT(banner[0]["timeMs"].get<double>(), 1000); // right after its first load
    ASSERT_TRUE(seen.dialogTapAt);
    const auto inter = callsOf(seen.log, "appodeal", "show", "interstitial");
    ASSERT_EQ(inter.size(), 1u);
    EXPECT_GE(inter[0]["timeMs"].get<double>(), *seen.dialogTapAt + 500);
    // It closed by itself, headless, and the next one loaded.
    bool closed = false;
    for (auto& r : callsOf(seen.log, "appodeal", "report"))
        if (r["details"]["phase"] == "closed" && r["details"]["type"] == "interstitial") closed = true;
    EXPECT_TRUE(closed);
    // The rewarded video the hub asked for is playing, its reward still to come.
    bool playing = false;
    for (auto& r : callsOf(seen.log, "appodeal", "report"))
        if (r["details"]["phase"] == "playbackBegan") playing = true;
    EXPECT_TRUE(playing);
    EXPECT_GT(std::filesystem::file_size(shotsDir("simulator") + "/rewarded-video.png"), 0u);
}

TEST(AdsEndToEnd, ATimedGameUnderAnInterstitialLosesNoTimeToIt) {
    adstest::Folder folder;
    std::vector<std::pair<std::string, double>> appEvents; // suspend and resume, on the device's clock
    std::optional<std::string> shownAfterTheAd;            // the seconds left at the first frame after it
    int64_t secondsAtTheTap = -1;
    auto ads = std::make_shared<game::SimulatedAds>();
    engine::sim::GameEntry entry;
    entry.name = "plinkora-ads-test";
    entry.addFlags = [ads](engine::sim::OptionParser& parser) { ads->registerFlags(parser); };
    entry.main = [&](engine::sim::Session& session) {
        game::StartupOptions options;
        options.factories.ads = ads->factory(session);
        auto main = std::make_shared<game::Main>(session.runtime, std::move(options));
        auto& rt = session.runtime;
        auto& ctx = main->context();
        auto scene = [&rt] { return dynamic_cast<game::GameScene*>(rt.scenes().getScene("game")); };
        auto kept = std::make_shared<std::vector<std::shared_ptr<void>>>();
        auto timers = std::make_shared<std::vector<engine::Timer>>();
        timers->push_back(rt.performWithDelay(6000, [&ctx] {
            ctx.utils.changeScene("game", nlohmann::json{{"gameType", "matchGame"}});
        }));
        timers->push_back(rt.performWithDelay(7000, [scene] {
            if (auto* s = scene()) s->showEndMatchScreen();
        }));
        timers->push_back(rt.performWithDelay(8000, [&, scene, pending = timers.get()] {
            ASSERT_TRUE(ctx.overlay->isShowing() && ctx.overlay->dismissButton());
            const auto b = ctx.overlay->dismissButton()->contentBounds();
            const float x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
            if (auto* s = scene()) secondsAtTheTap = s->loop().gameSeconds;
            tap(rt, x, y, engine::TouchPhase::Began);
            pending->push_back(
                rt.performWithDelay(50, [&rt, x, y] { tap(rt, x, y, engine::TouchPhase::Ended); }));
        }));
        auto resumed = std::make_shared<bool>(false);
        kept->push_back(std::make_shared<engine::ScopedConnection>(
            rt.addSystemListener([&appEvents, &rt, resumed](const engine::SystemEvent& e) {
                if (e.type == engine::SystemEventType::ApplicationSuspend)
                    appEvents.emplace_back("suspend", rt.deviceNow());
                if (e.type == engine::SystemEventType::ApplicationResume) {
                    appEvents.emplace_back("resume", rt.deviceNow());
                    *resumed = true;
                }
            })));
        kept->push_back(std::make_shared<engine::ScopedConnection>(
            rt.addFrameListener([&shownAfterTheAd, scene, resumed](const engine::FrameEvent&) {
                if (*resumed && !shownAfterTheAd)
                    if (auto* s = scene()) shownAfterTheAd = s->starNumberLabel()->text();
            })));
        session.keep(main);
        session.keep(timers);
        session.keep(kept);
    };
    const int code = engine::sim::run(
        {"--headless", "--run-for", "16000", "--screen", "320x480", "--documents", folder.file("documents"),
         "--platform-log", folder.file("platform.log"), "--clock-start", "1700000000", "--ads-start-delay",
         "300", "--ads-load-delay", "400", "--ads-auto-close", "6000"},
        entry);
    ASSERT_EQ(code, engine::sim::kExitOk);
    const auto log = readLog(folder.file("platform.log"));

    // The timed game had been running before the dialog, so its timer was going.
    EXPECT_LT(secondsAtTheTap, 60);
    const auto inter = callsOf(log, "appodeal", "show", "interstitial");
    ASSERT_EQ(inter.size(), 1u);
    // The ad took the screen from the game for its 6 s, and gave it back.
    ASSERT_EQ(appEvents.size(), 2u);
    EXPECT_EQ(appEvents[0].first, "suspend");
    EXPECT_NEAR(appEvents[0].second, inter[0]["timeMs"].get<double>(), 1e-6);
    EXPECT_EQ(appEvents[1].first, "resume");
    EXPECT_NEAR(appEvents[1].second - appEvents[0].second, 6000, 20);
    // The new game, started as the ad went up, still has all of its 60 seconds.
    EXPECT_EQ(shownAfterTheAd, "60");
}

TEST(AdsEndToEnd, TheBackKeyUnderAnInterstitialClosesTheAdAndLeavesTheAppRunning) {
    adstest::Folder folder;
    Seen seen;
    // The interstitial goes up about 8.55 s in and, with no closing by itself, stays up.
    ASSERT_EQ(runScripted("android", folder, "9000 key back\n10000 key back\n", {"--ads-auto-close", "0"}, seen),
              engine::sim::kExitOk);

    const auto inter = callsOf(seen.log, "mopub", "show", "interstitial");
    ASSERT_EQ(inter.size(), 1u);
    EXPECT_LT(inter[0]["timeMs"].get<double>(), 9000);
    double closedAt = -1;
    for (const auto& r : callsOf(seen.log, "mopub", "report"))
        if (r["details"]["phase"] == "closed" && r["details"]["type"] == "interstitial")
            closedAt = r["timeMs"];
    EXPECT_NEAR(closedAt, 9000, 20) << "the first back key closed the ad";
    // The second, with no ad up, goes to the system, which closes the app.
    const auto backKeys = callsOf(seen.log, "system", "backKey");
    ASSERT_EQ(backKeys.size(), 1u);
    EXPECT_EQ(backKeys[0]["details"]["action"], "finish");
    EXPECT_NEAR(backKeys[0]["timeMs"].get<double>(), 10000, 20);
}
