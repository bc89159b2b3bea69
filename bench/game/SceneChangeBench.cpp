// The heaviest frame of each scene change, once start-up is over, on a 1080 x 1920 phone screen drawn
// by SDL's software renderer offscreen: the whole game starts as it does on a device (splash, the
// hub's start-up, the menu), settles on the menu, then goes to a scene and back with the game's own
// fade. Every iteration is a fresh start, so a scene is always entered for the first time. The time
// of an iteration is its heaviest frame; the counters to_ms and back_ms are the heaviest frame
// going there and coming back, over all iterations, and budget_share the larger of them as a share
// of the 16.7 ms a frame has at 60 frames per second.
// Also: a frame of the menu drawn too faint to be seen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "PhoneRuntime.hpp"
#include "engine/Runtime.hpp"
#include "game/helpers/context.hpp"
#include "game/startup.hpp"

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

nlohmann::json tenPlayers() {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 10; ++i)
        list.push_back({{"data",
                         {{"userId", "u" + std::to_string(i)},
                          {"userName", "player" + std::to_string(i)},
                          {"rank", i + 1},
                          {"score", 20480 - 1500 * i},
                          {"wins", 9 - i},
                          {"avatarNum", i + 1}}}});
    return list;
}

// The heaviest step while the runtime plays `frames` frames.
double heaviestStep(engine::Runtime& rt, int frames) {
    double heaviest = 0;
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        rt.step();
        heaviest = std::max(heaviest, msSince(start));
    }
    return heaviest;
}

// Starts the app as a device does and plays on until the menu shows (20 s at the most); true when it did.
bool startToMenu(engine::Runtime& rt) {
    rt.systemEvent(engine::SystemEvent{engine::SystemEventType::ApplicationStart});
    for (int i = 0; i < 60 * 20 && rt.scenes().getSceneName() != "menu"; ++i)
        rt.step();
    return rt.scenes().getSceneName() == "menu";
}

void BM_SceneChange(benchmark::State& state, std::string scene, nlohmann::json params) {
    auto display = bench::openPhoneDisplay(state);
    if (!display) return;
    double to = 0, back = 0;
    for (auto _ : state) {
        double there = 0, home = 0;
        {
            bench::PhoneRuntime phone(*display, "scene-bench");
            engine::Runtime& rt = phone.runtime();
            {
                game::Main main(rt, {});
                game::Context& ctx = main.context();
                if (!startToMenu(rt)) {
                    state.SkipWithError("the menu never showed");
                    break;
                }
                ctx.utils.data["leaderboard"]["top_score"] = tenPlayers();
                ctx.utils.data["leaderboard"]["match_game"] = tenPlayers();
                rt.runFor(2000); // start-up is over: the menu has settled
                ctx.utils.changeScene(scene, params);
                there = heaviestStep(rt, 60);
                if (rt.scenes().getSceneName() != scene)
                    state.SkipWithError(("no change to " + scene).c_str());
                ctx.utils.changeScene("menu");
                home = heaviestStep(rt, 60);
                if (rt.scenes().getSceneName() != "menu") state.SkipWithError("no change back to the menu");
            }
        }
        to = std::max(to, there);
        back = std::max(back, home);
        state.SetIterationTime(std::max(there, home) / 1000.0);
    }
    state.counters["to_ms"] = to;
    state.counters["back_ms"] = back;
    state.counters["budget_share"] = std::max(to, back) / kBudgetMs;
}

// A frame of the menu drawn at an alpha too faint to change a pixel, as a fade's first or last frame
// may be: the counter faint_share is its time against the same frame drawn at full alpha.
void BM_FaintMenuFrame(benchmark::State& state) {
    auto display = bench::openPhoneDisplay(state);
    if (!display) return;
    {
        bench::PhoneRuntime phone(*display, "faint-bench");
        engine::Runtime& rt = phone.runtime();
        {
            game::Main main(rt, {});
            if (!startToMenu(rt)) {
                state.SkipWithError("the menu never showed");
                return;
            }
            rt.runFor(1000);
            engine::Group& view = rt.scenes().getScene("menu")->view();
            auto frameMs = [&](int frames) {
                const auto start = Clock::now();
                for (int i = 0; i < frames; ++i)
                    rt.stage().renderNow();
                return msSince(start) / frames;
            };
            const double full = frameMs(20);
            view.setAlpha(0.001f);
            double faint = 0;
            int64_t frames = 0;
            for (auto _ : state) {
                const auto start = Clock::now();
                rt.stage().renderNow();
                const double ms = msSince(start);
                faint += ms;
                ++frames;
                state.SetIterationTime(ms / 1000.0);
            }
            view.setAlpha(1);
            state.counters["full_ms"] = full;
            state.counters["faint_share"] = frames ? faint / double(frames) / full : 0;
        }
    }
}
BENCHMARK(BM_FaintMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each scene change, entered from the menu and left back to it.
const struct SceneChange {
    const char* name;
    const char* scene;
    const char* paramKey;
    const char* paramValue;
} kSceneChanges[] = {
    {"game", "game", "gameType", "original"},
    {"settings", "subPage", "pageType", "settings"},
    {"privacy", "subPage", "pageType", "privacy"},
    {"profile", "subPage", "pageType", "info"},
    {"leaderboard", "subPage", "pageType", "leaderboard"},
    {"timedLeaderboard", "subPage", "pageType", "timedLeaderboard"},
    {"levels", "subPage", "pageType", "levels"},
};

const bool kSceneChangesRegistered = [] {
    for (const SceneChange& c : kSceneChanges)
        benchmark::RegisterBenchmark((std::string("BM_SceneChange/") + c.name).c_str(), BM_SceneChange,
                                     std::string(c.scene), nlohmann::json{{c.paramKey, c.paramValue}})
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
