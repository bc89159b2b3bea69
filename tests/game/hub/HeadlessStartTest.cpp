// The whole game started headless through the simulator's entry, as the shipped binary runs it.
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempDir.hpp"
#include "engine/sim/Runner.hpp"
#include "game/config.hpp"
#include "game/helpers/context.hpp"
#include "game/startup.hpp"

namespace {

// Filled by the watcher while the run goes on and read by the tests once run() has returned. The
// starting values differ from what the first test expects (initAtMs -1 against 0, targetedAds true
// against the saved false), so a listener that never ran makes a check fail.
struct Seen {
    std::vector<std::pair<double, std::string>> scenes; // each change of the current scene, with its time
    std::vector<std::pair<double, game::UtilEvent>> events;
    double initAtMs = -1;
    bool targetedAds = true;
    std::string scoreText;
    int contentWidth = 0, contentHeight = 0;
    double frameMs = 0;
    std::string version, tileSheetFile;
};

// The game's main, plus a watcher that writes down what a player would see happen.
engine::sim::GameEntry watchedGame(Seen& seen) {
    // The lambdas below hold seen by reference, so the caller's Seen must outlive the whole run.
    engine::sim::GameEntry entry;
    entry.name = "plinkora-test";
    entry.config = game::appConfig;
    entry.main = [&seen](engine::sim::Session& session) {
        // Shared ownership lets the session keep the game after this lambda returns. utils is a
        // reference into its context, so the listeners need the game alive as long as they are.
        auto main = std::make_shared<game::Main>(session.runtime, game::StartupOptions{});
        auto& rt = session.runtime;
        auto& utils = main->context().utils;
        seen.contentWidth = rt.stage().contentWidth();
        seen.contentHeight = rt.stage().contentHeight();
        seen.frameMs = rt.frameMs();
        seen.version = utils.getVersion();
        seen.tileSheetFile =
            std::filesystem::path(rt.stage().imagePath("images/tileSheet.png", true)).filename().string();
        auto watch = std::make_shared<std::vector<engine::ScopedConnection>>();
        watch->emplace_back(rt.addFrameListener([&seen, &rt](const engine::FrameEvent& e) {
            // Only a name that differs from the last one recorded is added, so a scene that stays
            // for 300 frames gives one entry, stamped with the first frame that showed it.
            const auto name = rt.scenes().getSceneName();
            if (seen.scenes.empty() || seen.scenes.back().second != name)
                seen.scenes.emplace_back(e.timeMs, name);
        }));
        watch->emplace_back(utils.eventDispatcher.connect(
            [&seen, &rt](const game::UtilEvent& e) { seen.events.emplace_back(rt.now(), e); }));
        watch->emplace_back(rt.addSystemListener([&seen, &rt, &utils](const engine::SystemEvent& e) {
            if (e.type == engine::SystemEventType::ApplicationStart) seen.initAtMs = rt.now();
            // Read at exit, when loading is over, so these are the values the run ended with.
            if (e.type == engine::SystemEventType::ApplicationExit) {
                seen.targetedAds = utils.targetedAds;
                seen.scoreText = utils.returnLocalString("score", "fr");
            }
        }));
        // Without these two calls the game and its listeners would be released as soon as this
        // lambda returns.
        session.keep(main);
        session.keep(watch);
    };
    return entry;
}

} // namespace

TEST(HeadlessStart, ShowsTheSplashThenTheMenu5000msAfterInit) {
    hubtest::TempDir dir;
    dir.write("documents/savedData.json", R"({"targetedAds": false, "sound": true})");
    // The two pictures fall on either side of the change at 5000 ms, and the run of 5400 ms leaves
    // 200 ms after the second.
    dir.write("script.txt", "100 shot splash\n5200 shot menu\n");
    Seen seen;
    const int code =
        engine::sim::run({"--headless", "--run-for", "5400", "--screen", "320x480", "--documents",
                          dir.file("documents"), "--script", dir.file("script.txt"), "--screenshots",
                          dir.file("shots"), "--clock-start", "1700000000"},
                         watchedGame(seen));
    ASSERT_EQ(code, engine::sim::kExitOk);

    ASSERT_EQ(seen.initAtMs, 0);
    // Stops the test here if a scene is missing, as the lines below index the first two entries.
    ASSERT_GE(seen.scenes.size(), 2u);
    EXPECT_EQ(seen.scenes[0].second, "splash");
    EXPECT_EQ(seen.scenes[1].second, "menu");
    // A change is noticed only on a frame, so one frame of 1000 / 60 = 16.7 ms is allowed: 5010
    // passes, 5020 does not.
    EXPECT_NEAR(seen.scenes[1].first, 5000, 1000.0 / 60);
    ASSERT_EQ(seen.events.size(), 1u);
    EXPECT_NEAR(seen.events[0].first, 5000, 1000.0 / 60);
    EXPECT_EQ(seen.events[0].second.type, "init");
    EXPECT_EQ(seen.events[0].second.status, "ready");
    EXPECT_EQ(seen.events[0].second.error, "true");

    EXPECT_FALSE(seen.targetedAds);     // the saved switch was read
    EXPECT_EQ(seen.scoreText, "Score"); // the translation file was loaded
    // file_size throws for a missing file, so a picture that was never taken fails the test as
    // well as an empty one.
    for (const char* shot : {"shots/splash.png", "shots/menu.png"})
        EXPECT_GT(std::filesystem::file_size(dir.file(shot)), 0u) << shot;
}

TEST(HeadlessStart, TheEngineRunsWithTheGamesConfiguration) {
    struct Case {
        const char* screen;
        int contentWidth, contentHeight;
        const char* tileSheet;
    };
    // The expected content keeps the shape of the screen and covers at least 320x480. 1080x1920 at
    // 320 wide is 568.9 high, rounded to 569; 768x1024 at 480 high is 360 wide. Their scales,
    // 3.375 and 2.13, expect the @2x sheet, while a scale of 1 expects the plain one.
    for (const Case c :
         {Case{"1080x1920", 320, 569, "tileSheet@2x.png"}, Case{"768x1024", 360, 480, "tileSheet@2x.png"},
          Case{"320x480", 320, 480, "tileSheet.png"}}) {
        hubtest::TempDir dir;
        Seen seen;
        // A run of 100 ms is enough, because the fields checked below are filled when the game is
        // built, before any frame.
        ASSERT_EQ(engine::sim::run({"--headless", "--run-for", "100", "--screen", c.screen, "--device",
                                    "android", "--documents", dir.file("documents")},
                                   watchedGame(seen)),
                  engine::sim::kExitOk);
        EXPECT_EQ(seen.contentWidth, c.contentWidth) << c.screen;
        EXPECT_EQ(seen.contentHeight, c.contentHeight) << c.screen;
        EXPECT_EQ(seen.tileSheetFile, c.tileSheet) << c.screen;
        EXPECT_NEAR(seen.frameMs, 1000.0 / 60, 1e-9);
        EXPECT_EQ(seen.version, "21.04.01 210401"); // the configured version and Android's version code
    }
}
