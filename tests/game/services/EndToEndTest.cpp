// The whole game run headless through the simulator's entry, as `main` runs it, with the local
// game-backend service embedded in the process: the way from the splash through the sign-in and
// the device authentication to a posted score on the leaderboard, the timed game, and a message
// pushed by the service.
#include <filesystem>
#include <fstream>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../hub/TempDir.hpp"
#include "engine/Runtime.hpp"
#include "engine/Sprite.hpp"
#include "engine/Text.hpp"
#include "engine/sim/Runner.hpp"
#include "game/game.hpp"
#include "game/gameLoop.hpp"
#include "game/helpers/context.hpp"
#include "game/helpers/onlineServices.hpp"
#include "game/helpers/overlay.hpp"
#include "game/menu.hpp"
#include "game/startup.hpp"
#include "server/Service.hpp"

using nlohmann::json;

namespace {

struct Step {
    double atMs;
    std::function<void(game::Context&)> act;
};

// What a run saw, written down as it went.
struct Seen {
    std::vector<std::pair<double, std::string>> scenes; // each change of the current scene
    std::vector<std::pair<double, game::UtilEvent>> events;
    std::string userId;
    json data;
    std::optional<server::Player> player; // the service's record of the run's player
    std::optional<int64_t> topScore;      // the player's best on "top_score", as the service keeps it
    int64_t players = 0;
};

struct GameRun {
    game::OnlineServices services;
    std::vector<Step> steps;
    Seen seen;

    engine::sim::GameEntry entry() {
        engine::sim::GameEntry e;
        e.name = "plinkora-e2e";
        e.addFlags = [this](engine::sim::OptionParser& p) { services.registerFlags(p); };
        e.main = [this](engine::sim::Session& session) {
            game::StartupOptions options;
            options.factories = services.factories(session);
            auto main = std::make_shared<game::Main>(session.runtime, std::move(options));
            game::Context& ctx = main->context();
            auto& rt = session.runtime;
            auto watch = std::make_shared<std::vector<engine::ScopedConnection>>();
            auto next = std::make_shared<size_t>(0);
            watch->emplace_back(rt.addFrameListener([this, &rt, &ctx, next](const engine::FrameEvent& f) {
                const auto name = rt.scenes().getSceneName();
                if (seen.scenes.empty() || seen.scenes.back().second != name)
                    seen.scenes.emplace_back(f.timeMs, name);
                while (*next < steps.size() && steps[*next].atMs <= f.timeMs)
                    steps[(*next)++].act(ctx);
            }));
            watch->emplace_back(ctx.utils.eventDispatcher.connect(
                [this, &rt](const game::UtilEvent& u) { seen.events.emplace_back(rt.now(), u); }));
            watch->emplace_back(rt.addSystemListener([this, &ctx](const engine::SystemEvent& s) {
                if (s.type != engine::SystemEventType::ApplicationExit) return;
                seen.userId = ctx.utils.userId;
                seen.data = ctx.utils.data.toJson();
                if (auto* embedded = services.embeddedBackend()) {
                    auto& store = embedded->service().store();
                    seen.players = store.playerCount();
                    seen.player = store.player(seen.userId);
                    if (auto entry = store.entry("top_score", seen.userId)) seen.topScore = entry->score;
                }
            }));
            session.keep(main);
            session.keep(watch);
        };
        return e;
    }

    int play(std::vector<std::string> flags, int64_t runForMs, const hubtest::TempDir& dir) {
        std::vector<std::string> args = {
            "--headless",  "--run-for",           std::to_string(runForMs), "--screen",  "320x480",
            "--documents", dir.file("documents"), "--clock-start",          "1700000000"};
        args.insert(args.end(), flags.begin(), flags.end());
        return engine::sim::run(args, entry());
    }

    double menuAt() const {
        for (const auto& [at, name] : seen.scenes)
            if (name == "menu") return at;
        return -1;
    }
    size_t initErrors() const {
        size_t n = 0;
        for (const auto& [at, e] : seen.events)
            n += e.type == "init" && e.error == "true";
        return n;
    }
};

game::GameScene* gameScene(game::Context& ctx) {
    return dynamic_cast<game::GameScene*>(ctx.runtime.scenes().getScene("game"));
}

bool dialogWithHeader(game::Context& ctx, const std::string& header) {
    auto& overlay = *ctx.overlay;
    if (!overlay.isShowing() || !overlay.panel()) return false;
    for (auto& child : overlay.panel()->children())
        if (auto t = std::dynamic_pointer_cast<engine::Text>(child); t && t->text() == header) return true;
    return false;
}

// A finger down and up in the middle of a display object.
void tap(engine::Runtime& rt, const engine::DisplayObject& object) {
    const auto b = object.contentBounds();
    engine::TouchEvent e;
    e.x = e.xStart = (b.xMin + b.xMax) / 2;
    e.y = e.yStart = (b.yMin + b.yMax) / 2;
    e.phase = engine::TouchPhase::Began;
    rt.touch(e);
    e.phase = engine::TouchPhase::Ended;
    rt.touch(e);
}

} // namespace

TEST(EndToEnd, AGooglePlayPlayerSignsInPostsAScoreOpensTheTimedGameAndGetsAMessage) {
    hubtest::TempDir dir;
    GameRun run;
    bool timedGameOpened = false, messageShown = false, listsBeforeTheScore = false;
    json topScoreAfterTheGame;
    run.steps = {
        {2000,
         [&](game::Context& ctx) {
             listsBeforeTheScore = ctx.utils.data.contains("leaderboard");
             ctx.utils.changeScene("game", json{{"gameType", "original"}});
         }},
        {3000,
         [&](game::Context& ctx) {
             auto* game = gameScene(ctx);
             ASSERT_NE(game, nullptr);
             game->loop().currentScore = 1234;
             game->loop().gameOver(false);
         }},
        {4000,
         [&](game::Context& ctx) {
             topScoreAfterTheGame = ctx.utils.data["leaderboard"]["top_score"];
             ctx.overlay->CloseOverGroup();
             ctx.utils.changeScene("menu");
         }},
        {5000,
         [&](game::Context& ctx) {
             auto* menu = dynamic_cast<game::Menu*>(ctx.runtime.scenes().getScene("menu"));
             ASSERT_NE(menu, nullptr);
             ASSERT_NE(menu->control("matchGame"), nullptr);
             tap(ctx.runtime, *menu->control("matchGame"));
         }},
        {6000,
         [&](game::Context& ctx) {
             auto* game = gameScene(ctx);
             timedGameOpened = ctx.runtime.scenes().getSceneName() == "game" && game &&
                               game->loop().gameMatchGame && !ctx.overlay->isShowing();
             ASSERT_NE(run.services.embeddedBackend(), nullptr);
             EXPECT_EQ(run.services.embeddedBackend()->pushMessage("News", "Double stars tonight"), 1u);
         }},
        {6900, [&](game::Context& ctx) { messageShown = dialogWithHeader(ctx, "News"); }},
    };
    ASSERT_EQ(run.play({"--device", "android"}, 7000, dir), engine::sim::kExitOk);

    // The splash gave way on the backend's "init", well before the start-up timer.
    EXPECT_GT(run.menuAt(), 0);
    EXPECT_LT(run.menuAt(), 1000);
    EXPECT_EQ(run.initErrors(), 0u);

    // The device is known to the service under the name Google Play gave.
    EXPECT_EQ(run.seen.players, 1);
    ASSERT_TRUE(run.seen.player);
    EXPECT_EQ(run.seen.player->displayName, "Alex Kim");
    EXPECT_FALSE(run.seen.userId.empty());
    EXPECT_TRUE(listsBeforeTheScore);

    // The classic game's final score reached "top_score", and the list came back into `data`.
    EXPECT_EQ(run.seen.topScore, 1234);
    ASSERT_TRUE(topScoreAfterTheGame.is_array());
    ASSERT_FALSE(topScoreAfterTheGame.empty());
    EXPECT_EQ(topScoreAfterTheGame[0]["data"]["score"], 1234);
    EXPECT_EQ(topScoreAfterTheGame[0]["data"]["userName"], "Alex Kim");
    EXPECT_EQ(topScoreAfterTheGame[0]["data"]["userId"], run.seen.userId);
    // The profile came with the authentication and was counted and posted at the game's end.
    EXPECT_EQ(run.seen.data["userProfile"]["userProfile"]["data"]["gamesPlayed"], 1);
    ASSERT_TRUE(run.seen.player->profile.is_object());
    EXPECT_EQ(run.seen.player->profile["gamesPlayed"], 1);

    EXPECT_TRUE(timedGameOpened);
    EXPECT_TRUE(messageShown);
}

TEST(EndToEnd, ASideloadedInstallIsAuthenticatedUnderAGeneratedNameThatLastsAcrossRuns) {
    hubtest::TempDir dir;
    GameRun first;
    ASSERT_EQ(first.play({"--device", "android", "--installer", ""}, 1500, dir), engine::sim::kExitOk);
    EXPECT_LT(first.menuAt(), 1000);
    ASSERT_TRUE(first.seen.player);
    const std::string name = first.seen.player->displayName;
    EXPECT_THAT(name, testing::MatchesRegex("[^0-9]+[1-9][0-9]{0,2}")) << name;
    EXPECT_TRUE(std::filesystem::exists(
        dir.file("documents/" + std::string(game::OnlineServices::kBackendDatabase))));

    // The same device on the next start: the same account, known by the saved user id.
    GameRun second;
    ASSERT_EQ(second.play({"--device", "android", "--installer", ""}, 1500, dir), engine::sim::kExitOk);
    EXPECT_EQ(second.seen.userId, first.seen.userId);
    EXPECT_EQ(second.seen.players, 1);
}

TEST(EndToEnd, TheSimulatorProfileNeverAuthenticatesAndNoneNeverAnswers) {
    {
        hubtest::TempDir dir;
        GameRun run; // the plain simulator: no sign-in, so no authentication, but the service is there
        ASSERT_EQ(run.play({}, 1500, dir), engine::sim::kExitOk);
        EXPECT_LT(run.menuAt(), 1000);
        EXPECT_EQ(run.seen.players, 0);
        EXPECT_TRUE(run.seen.userId.empty());
    }
    {
        hubtest::TempDir dir;
        GameRun run;
        ASSERT_EQ(run.play({"--device", "android", "--backend", "none"}, 21000, dir), engine::sim::kExitOk);
        EXPECT_EQ(run.services.embeddedBackend(), nullptr);
        EXPECT_NEAR(run.menuAt(), 5000, 20);
        // The timer's announcement, then the authentication's time-out 15000 ms after it was sent.
        ASSERT_EQ(run.initErrors(), 2u);
        EXPECT_NEAR(run.seen.events[1].first, 15800, 50); // three sign-in answers of 250 ms, each on a frame
        EXPECT_TRUE(run.seen.userId.empty());
    }
}

TEST(EndToEnd, TheBackendFlagTakesEmbeddedNoneOrAWebsocketAddress) {
    const struct {
        const char* value;
        bool accepted;
    } cases[] = {{"embedded", true},
                 {"none", true},
                 {"ws://127.0.0.1:9000", true},
                 {"wss://games.example/ws", true},
                 {"http://x", false},
                 {"ws://", false},
                 {"", false}};
    for (const auto& c : cases) {
        const auto choice = game::parseBackendChoice(c.value);
        EXPECT_EQ(choice.has_value(), c.accepted) << c.value;
        GameRun run;
        engine::sim::OptionParser parser;
        run.services.registerFlags(parser);
        const auto parsed = parser.parse(std::vector<std::string>{"--backend", c.value});
        EXPECT_EQ(!parsed.error, c.accepted) << c.value;
    }
}

TEST(EndToEnd, OfflineTheSplashWaitsForTheTimerAndTheNetworksReturnBringsTheAuthenticationAndLists) {
    hubtest::TempDir dir;
    GameRun run;
    std::string userIdWhileOffline = "unset";
    bool listsWhileOffline = true;
    run.steps = {{7900, [&](game::Context& ctx) {
                      userIdWhileOffline = ctx.utils.userId;
                      listsWhileOffline = ctx.utils.data.contains("leaderboard");
                  }}};
    ASSERT_EQ(
        run.play({"--device", "android", "--online-at", "8000", "--platform-log", dir.file("platform.log")},
                 12000, dir),
        engine::sim::kExitOk);

    // Nothing answered: the start-up timer took the splash to the menu, with its announcement.
    EXPECT_NEAR(run.menuAt(), 5000, 20);
    ASSERT_EQ(run.initErrors(), 1u);
    EXPECT_NEAR(run.seen.events[0].first, 5000, 20);
    EXPECT_TRUE(userIdWhileOffline.empty());
    EXPECT_FALSE(listsWhileOffline);

    // Google Play could not sign in offline, so the device waited to be known under a made-up name,
    // and was once the network came back; the leaderboards followed.
    ASSERT_TRUE(run.seen.player);
    EXPECT_THAT(run.seen.player->displayName, testing::MatchesRegex("[^0-9]+[1-9][0-9]{0,2}"));
    EXPECT_FALSE(run.seen.userId.empty());
    ASSERT_TRUE(run.seen.data.contains("leaderboard"));
    EXPECT_TRUE(run.seen.data["leaderboard"].contains("top_score"));
    EXPECT_TRUE(run.seen.data["leaderboard"].contains("match_game"));
    EXPECT_EQ(run.initErrors(), 1u); // the authentication did not time out

    std::ifstream in(dir.file("platform.log"));
    std::vector<json> signIn;
    for (std::string line; std::getline(in, line);)
        if (auto e = json::parse(line); e["source"] == "googlePlayGames" && e["call"] == "answer")
            signIn.push_back(e);
    ASSERT_EQ(signIn.size(), 2u); // the start, then the sign-in's network error
    EXPECT_EQ(signIn[1]["details"]["name"], "login");
    EXPECT_EQ(signIn[1]["details"]["errorCode"], 7);
}

TEST(EndToEnd, ANetworkBackAfterTheAuthenticationTimedOutStillSignsTheDeviceIn) {
    for (const int64_t onlineAt : {16000, 20000, 30000}) {
        hubtest::TempDir dir;
        GameRun run;
        ASSERT_EQ(run.play({"--device", "android", "--installer", "com.android.vending", "--online-at",
                            std::to_string(onlineAt)},
                           onlineAt + 10000, dir),
                  engine::sim::kExitOk)
            << onlineAt;
        // The start-up timer's announcement, then the time-out of the authentication sent offline.
        EXPECT_EQ(run.initErrors(), 2u) << onlineAt;
        // Once the connection came, the device was authenticated once more and the lists followed.
        EXPECT_EQ(run.seen.players, 1) << onlineAt;
        ASSERT_TRUE(run.seen.player) << onlineAt;
        EXPECT_THAT(run.seen.player->displayName, testing::MatchesRegex("[^0-9]+[1-9][0-9]{0,2}"));
        ASSERT_TRUE(run.seen.data.contains("leaderboard")) << onlineAt;
        EXPECT_TRUE(run.seen.data["leaderboard"].contains("top_score")) << onlineAt;
        EXPECT_TRUE(run.seen.data["leaderboard"].contains("match_game")) << onlineAt;
    }
}
