// Storing the script data of a sign-in answer in the hub's data: time, and the heap it keeps, for N
// keys of 100 bytes each (goal: memory that grows with N, not with N squared).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

#include "engine/Runtime.hpp"
#include "game/helpers/gamespark.hpp"
#include "game/helpers/hubData.hpp"

namespace {

nlohmann::json scriptData(int64_t keys) {
    nlohmann::json script = {{"@class", ".AuthenticationResponse"}, {"requestId", "r1"}};
    for (int64_t i = 0; i < keys; ++i)
        script["k" + std::to_string(i)] = std::string(100, 'x');
    return script;
}

void BM_processScriptData(benchmark::State& state) {
    engine::Runtime runtime{engine::RuntimeConfig{}};
    const nlohmann::json script = scriptData(state.range(0));
    double keptBytes = 0;
    for (auto _ : state) {
        game::HubData data;
        game::Gamespark module(runtime, data, nullptr, "key", "secret");
        const size_t before = mallinfo2().uordblks;
        module.processScriptData(script);
        keptBytes = double(mallinfo2().uordblks - before);
        benchmark::DoNotOptimize(data);
    }
    state.counters["keptBytes"] = keptBytes;
    state.SetLabel("keptBytes = heap held by the hub's data after one answer");
}
BENCHMARK(BM_processScriptData)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
