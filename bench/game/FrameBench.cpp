// One animated frame of the game scene, update and render, on a 1080 x 1920 phone screen drawn by
// SDL's software renderer offscreen: tiles gliding and merging on a well-filled board, with the
// bars and boxes around it. The counter frame_budget is the frame's time as a share of the
// 16.7 ms a frame has at 60 frames per second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "PhoneRuntime.hpp"
#include "engine/Runtime.hpp"
#include "game/game.hpp"
#include "game/helpers/context.hpp"
#include "game/menu.hpp"

namespace {

void BM_AnimatedGameFrame(benchmark::State& state) {
    auto display = bench::openPhoneDisplay(state);
    if (!display) return;
    {
        bench::PhoneRuntime phone(*display, "game-bench");
        engine::Runtime& rt = phone.runtime();
        {
            game::Context ctx(rt);
            ctx.utils.init(nullptr, {});
            game::registerMenuScene(ctx);
            game::registerGameScene(ctx);
            rt.gotoScene("menu");
            rt.gotoScene("game", {.params = {{"gameType", "original"}}});
            auto* scene = dynamic_cast<game::GameScene*>(rt.scenes().getScene("game"));
            game::GameLoop& loop = scene->loop();
            const auto& l = scene->layout();
            // A fresh board whose move left slides and merges in every row, then the drag that moves it.
            auto deal = [&] {
                loop.startGame();
                while (!loop.tileSprites.empty()) {
                    loop.tileSprites.back()->group->removeSelf();
                    loop.tileSprites.pop_back();
                }
                loop.tiles.clear();
                const int rows[4][4] = {{0, 2, 2, 4}, {8, 8, 16, 16}, {0, 32, 0, 32}, {64, 128, 128, 256}};
                for (int r = 1; r <= 4; ++r)
                    for (int c = 1; c <= 4; ++c)
                        if (int v = rows[r - 1][c - 1]) {
                            loop.tiles.set(r, c, v);
                            loop.createTile(c, r, v, false)->group->setScale(1, 1);
                        }
                rt.runFor(150);
                auto touch = [&](engine::TouchPhase p, float x) {
                    engine::TouchEvent e;
                    e.phase = p;
                    e.x = x;
                    e.y = l.centreY;
                    rt.touch(e);
                };
                touch(engine::TouchPhase::Began, l.centreX);
                touch(engine::TouchPhase::Moved, l.centreX - 100);
                touch(engine::TouchPhase::Ended, l.centreX - 100);
            };
            deal();
            double steppingMs = 0;
            for (auto _ : state) {
                if (!loop.isSomethingMoving && loop.dragEnabled && loop.tileSprites.size() > 2) {
                    state.PauseTiming();
                    deal();
                    state.ResumeTiming();
                }
                const auto start = std::chrono::steady_clock::now();
                rt.step();
                steppingMs +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count();
                if (!rt.renderedLastStep()) state.SkipWithError("a frame of the animation was not drawn");
            }
            if (state.iterations() > 0)
                state.counters["frame_budget"] = steppingMs / double(state.iterations()) / rt.frameMs();
        }
    }
}
BENCHMARK(BM_AnimatedGameFrame)->Unit(benchmark::kMillisecond);

} // namespace
