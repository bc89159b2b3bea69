// The menu left alone, as the simulator runs it headless on a 1080 x 1920 phone screen: the game
// starts, the splash gives way to the menu after its 5000 ms, and then 12 s (720 frames) pass with
// no touch. The counters give how many of those frames were drawn (redraw_share: drawn / frames);
// an idle screen should draw none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/Runtime.hpp"
#include "engine/sim/Runner.hpp"
#include "game/config.hpp"
#include "game/startup.hpp"

namespace {

constexpr double kMenuSettledMs = 6000; // the splash's start-up timer has run out, the menu is up
constexpr int kIdleFrames = 720;

void BM_IdleMenuRedraws(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (auto _ : state) {
        uint64_t drawnAtStart = 0, drawnAtEnd = 0;
        int idleFrames = -1;
        bool sawMenu = false;
        engine::sim::GameEntry entry;
        entry.name = "plinkora-bench";
        entry.config = game::appConfig;
        entry.main = [&](engine::sim::Session& session) {
            auto main = std::make_shared<game::Main>(session.runtime, game::StartupOptions{});
            auto& rt = session.runtime;
            auto watch = std::make_shared<engine::ScopedConnection>(
                rt.addFrameListener([&](const engine::FrameEvent& e) {
                    if (e.timeMs < kMenuSettledMs) return;
                    if (idleFrames < 0) {
                        sawMenu = rt.scenes().getSceneName() == "menu";
                        drawnAtStart = rt.stage().framesDrawn();
                    } else if (idleFrames == kIdleFrames) {
                        drawnAtEnd = rt.stage().framesDrawn();
                    }
                    ++idleFrames;
                }));
            session.keep(main);
            session.keep(watch);
        };
        const double runFor = kMenuSettledMs + (kIdleFrames + 2) * game::appConfig(1080, 1920).frameMs();
        const int code = engine::sim::run({"--headless", "--run-for", std::to_string(int(runFor) + 1), "--screen",
                                           "1080x1920", "--clock-start", "1700000000"},
                                          entry);
        if (code != engine::sim::kExitOk || !sawMenu || idleFrames < kIdleFrames) {
            state.SkipWithError("the run did not reach an idle menu");
            return;
        }
        const double drawn = double(drawnAtEnd - drawnAtStart);
        state.counters["frames"] = kIdleFrames;
        state.counters["redraws"] = drawn;
        state.counters["redraw_share"] = drawn / kIdleFrames;
    }
}
BENCHMARK(BM_IdleMenuRedraws)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
