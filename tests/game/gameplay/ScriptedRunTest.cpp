// The whole game run headless through the simulator's entry with an input script, as a player
// would play it: from the menu into the classic game, drags until the lose dialog, its button, and a
// new game. A second run lays boards out to catch a merge in mid-animation and each end dialog.
// Every run leaves its pictures in gameplay-shots/ under the test's working folder, to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <unistd.h>

#include "engine/Text.hpp"
#include "engine/sim/Runner.hpp"
#include "game/game.hpp"
#include "game/helpers/context.hpp"
#include "game/helpers/overlay.hpp"
#include "game/menu.hpp"
#include "game/startup.hpp"
#include "platform/storeReview/StoreReview.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;

fs::path shotsDir() {
    fs::path dir = fs::current_path() / "gameplay-shots";
    fs::create_directories(dir);
    return dir;
}

// The game's main with the gameplay scenes, plus a watcher called on every frame.
using Watch = std::function<void(engine::Runtime&, Context&)>;

engine::sim::GameEntry gameWith(Watch watch) {
    engine::sim::GameEntry entry;
    entry.name = "plinkora-gameplay-test";
    entry.main = [watch](engine::sim::Session& session) {
        auto main = std::make_shared<Main>(session.runtime, StartupOptions{});
        Context& ctx = main->context();
        registerMenuScene(ctx);
        registerGameScene(ctx, [&session] {
            return std::make_unique<platform::storeReview::SimulatedStoreReview>(session.runtime,
                                                                                 &session.platformLog, false);
        });
        auto& rt = session.runtime;
        auto frames = std::make_shared<engine::ScopedConnection>(
            rt.addFrameListener([watch, &rt, &ctx](const engine::FrameEvent&) { watch(rt, ctx); }));
        session.keep(main);
        session.keep(frames);
    };
    return entry;
}

struct TempFiles {
    fs::path dir = fs::temp_directory_path() / ("gameplay-run-" + std::to_string(::getpid()));
    TempFiles() { fs::create_directories(dir / "documents"); }
    ~TempFiles() { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
};

int run(const std::string& script, int64_t runForMs, Watch watch, TempFiles& files) {
    return engine::sim::run({"--headless", "--run-for", std::to_string(runForMs), "--screen", "320x480",
                             "--documents", (files.dir / "documents").string(), "--script",
                             files.write("script.txt", script), "--screenshots", shotsDir().string(),
                             "--clock-start", "1700000000"},
                            gameWith(std::move(watch)));
}

GameScene* gameScene(engine::Runtime& rt) {
    return dynamic_cast<GameScene*>(rt.scenes().getScene("game"));
}

bool dialogOpen(Context& ctx, const std::string& header) {
    Overlay& o = *ctx.overlay;
    if (!o.isShowing() || !o.touchEnabled()) return false;
    for (auto& c : o.panel()->children())
        if (auto t = std::dynamic_pointer_cast<engine::Text>(c); t && t->text() == header) return true;
    return false;
}

TEST(ScriptedRun, ClassicGamePlayedByDragsToTheLoseDialogThenANewGame) {
    // The start-up timer brings the menu at 5000 ms; the classic button is at (140, 256).
    std::ostringstream script;
    script << "5100 shot menu\n5200 tap 140 256\n";
    // Drags round the four directions, each followed by a tap where the lose dialog's button will
    // be (on the board, a tap makes no move).
    const char* drags[] = {"160 250 160 350", "160 250 60 250", "160 250 160 150", "160 250 260 250"};
    double t = 6000;
    // A move is over (slide, new tile grown) within 60 + 211 + 17 + 100 ms of the drag's start.
    for (int i = 0; i < 200; ++i, t += 400) {
        script << int64_t(t) << " drag " << drags[i % 4] << " 60\n";
        script << int64_t(t + 360) << " tap 160 277\n"; // lifted a frame later, before the next drag
        if (i == 6) script << int64_t(t + 420) << " shot game_in_progress\n";
    }
    struct Seen {
        double loseAt = -1, newGameAt = -1;
        int64_t finalScore = -1;
    } seen;
    TempFiles files;
    const int code = run(
        script.str(), int64_t(t),
        [&seen](engine::Runtime& rt, Context& ctx) {
            GameScene* g = gameScene(rt);
            if (!g || rt.scenes().getSceneName() != "game") return;
            if (seen.loseAt < 0 && dialogOpen(ctx, "game over")) {
                seen.loseAt = rt.now();
                seen.finalScore = g->loop().currentScore;
                rt.saveStagePng((shotsDir() / "lose_dialog.png").string());
            }
            if (seen.loseAt >= 0 && seen.newGameAt < 0 && !g->loop().endOfGame &&
                g->loop().tileSprites.size() == 2 && g->loop().currentScore == 0) {
                seen.newGameAt = rt.now();
                rt.saveStagePng((shotsDir() / "new_game.png").string());
            }
        },
        files);
    ASSERT_EQ(code, engine::sim::kExitOk);
    ASSERT_GT(seen.loseAt, 0) << "the drags never ended the game";
    EXPECT_GT(seen.finalScore, 0);
    ASSERT_GT(seen.newGameAt, seen.loseAt);
    // The button is released at most one drag cycle after the dialog has arrived; the new game
    // comes 500 ms after the release.
    EXPECT_LT(seen.newGameAt - seen.loseAt, 400 + 500 + 50);
    EXPECT_GE(seen.newGameAt - seen.loseAt, 500);
}

// Steps of a run that lay the board out or change the hub's data at a given time.
struct Schedule {
    std::vector<std::pair<double, std::function<void(engine::Runtime&, Context&)>>> steps;
    size_t next = 0;
    void operator()(engine::Runtime& rt, Context& ctx) {
        while (next < steps.size() && rt.now() >= steps[next].first)
            steps[next++].second(rt, ctx);
    }
};

void layBoard(engine::Runtime& rt, const std::vector<std::vector<int>>& rows) {
    GameLoop& loop = gameScene(rt)->loop();
    while (!loop.tileSprites.empty()) {
        loop.tileSprites.back()->group->removeSelf();
        loop.tileSprites.pop_back();
    }
    loop.tiles.clear();
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            if (int v = rows[size_t(r - 1)][size_t(c - 1)]) {
                loop.tiles.set(r, c, v);
                loop.createTile(c, r, v, false)->group->setScale(1, 1);
            }
}

std::vector<std::string> dialogTexts(Context& ctx) {
    std::vector<std::string> out;
    if (!ctx.overlay->panel()) return out;
    for (auto& c : ctx.overlay->panel()->children())
        if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) out.push_back(t->text());
    return out;
}

TEST(ScriptedRun, MergeInMidAnimationHelpAndEveryEndDialog) {
    // Bar buttons at y 35: home 120, reset 160, help 200. A 0.3 dialog's button is at y 277, a 0.5
    // dialog's at 325.
    const std::string script = R"(5200 tap 140 256
6100 drag 160 250 60 250 60
6240 shot merge_mid_animation
7000 tap 200 35
7400 shot help_dialog
7500 tap 160 325
8600 drag 160 250 60 250 60
9100 shot win_dialog
9200 tap 160 277
10500 tap 120 35
11200 tap 140 192
12100 drag 160 250 60 250 60
12700 shot end_match_dialog
)";
    std::map<std::string, std::vector<std::string>> texts;
    bool mergeMoving = false;
    Schedule schedule;
    schedule.steps = {
        {6000,
         [](engine::Runtime& rt, Context&) {
             layBoard(rt, {{2, 2, 4, 4}, {8, 8, 16, 0}, {0, 32, 0, 32}, {64, 0, 128, 128}});
         }},
        {6240,
         [&](engine::Runtime& rt, Context&) {
             for (auto& r : gameScene(rt)->loop().tileSprites)
                 mergeMoving |= r->offsetX > 0 && r->deleteAfterTransition;
         }},
        {7400, [&](engine::Runtime&, Context& ctx) { texts["help"] = dialogTexts(ctx); }},
        {8500,
         [](engine::Runtime& rt, Context&) {
             layBoard(rt, {{1024, 1024, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}});
         }},
        {9100,
         [&](engine::Runtime& rt, Context& ctx) {
             texts["win"] = dialogTexts(ctx);
             const int64_t score = gameScene(rt)->loop().currentScore;
             texts["winExpected"] = {ctx.utils.returnLocalString("wonScore", std::nullopt, score)};
             texts["winScoreHasBonus"] = {score >= 3048 ? "yes" : "no"};
         }},
        {10000,
         [](engine::Runtime&, Context& ctx) {
             ctx.utils.data["leaderboard"] = {{"top_score", nlohmann::json::array()}};
         }},
        {12000,
         [](engine::Runtime& rt, Context&) {
             gameScene(rt)->loop().numberOfPlays = 1;
             layBoard(rt, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {4, 4, 0, 0}});
         }},
        {12700,
         [&](engine::Runtime& rt, Context& ctx) {
             texts["endMatch"] = dialogTexts(ctx);
             texts["scene"] = {rt.scenes().getSceneName(),
                               gameScene(rt)->loop().gameMatchGame ? "timed" : "classic"};
         }},
    };
    TempFiles files;
    const int code = run(script, 12800, std::ref(schedule), files);
    ASSERT_EQ(code, engine::sim::kExitOk);
    EXPECT_TRUE(mergeMoving) << "the shot caught merging tiles on their way";
    ASSERT_EQ(texts["help"].size(), 3u);
    EXPECT_EQ(texts["help"][1], "ok");
    ASSERT_EQ(texts["win"].size(), 3u);
    EXPECT_EQ(texts["win"][0], "game over");
    EXPECT_EQ(texts["win"][2], texts["winExpected"][0]);
    EXPECT_EQ(texts["winScoreHasBonus"][0], "yes");
    EXPECT_EQ(texts["scene"], (std::vector<std::string>{"game", "timed"}));
    ASSERT_EQ(texts["endMatch"].size(), 3u);
    EXPECT_NE(texts["endMatch"][2].find("8"), std::string::npos) << texts["endMatch"][2];
}

} // namespace
} // namespace game
