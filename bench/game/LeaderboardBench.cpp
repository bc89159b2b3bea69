// A hostile leaderboard answer on the game thread: N entries and N extra-data items that name none
// of the entries' players, in a frame of 1,000,101 bytes (just under the client's 1 MiB bound). The
// time is the module's handling of the parsed answer (the avatar merge and the "leaderboard" record)
// plus the hub's storing of the list, as a listener that copies it like the hub does (goal: under
// 100 ms for N = 25 000). The frame is parsed once, outside the timing, as the network thread would.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Runtime.hpp"
#include "game/helpers/gamespark.hpp"
#include "game/helpers/hubData.hpp"

namespace {

constexpr std::size_t kFrameBytes = 1000101;

std::string id(char prefix, int64_t i) {
    std::string digits = std::to_string(i);
    return prefix + std::string(5 - digits.size(), '0') + digits;
}

// {"requestId":"r1","data":[{"userId":"p00000"},...],"scriptData":{"leaderboardExtraData":
// [{"userId":"x00000"},...]},"pad":"...."}, padded to exactly kFrameBytes.
std::string hostileFrame(int64_t count) {
    std::string text = R"({"requestId":"r1","data":[)";
    for (int64_t i = 0; i < count; ++i)
        text += (i ? "," : "") + std::string(R"({"userId":")") + id('p', i) + "\"}";
    text += R"(],"scriptData":{"leaderboardExtraData":[)";
    for (int64_t i = 0; i < count; ++i)
        text += (i ? "," : "") + std::string(R"({"userId":")") + id('x', i) + "\"}";
    text += R"(]},"pad":")";
    const std::size_t tail = 2; // the closing quote and brace
    if (text.size() + tail < kFrameBytes) text += std::string(kFrameBytes - text.size() - tail, ' ');
    text += "\"}";
    return text;
}

// Keeps the module's one request and hands it the answer.
struct OneRequest : game::GamesparkClient {
    platform::backend::AnswerCallback* slot;
    explicit OneRequest(platform::backend::AnswerCallback* s) : slot(s) {}
    void send(platform::backend::Request, platform::backend::AnswerCallback onAnswer) override {
        *slot = std::move(onAnswer);
    }
    void update() override {}
};

void BM_hostileLeaderboardAnswer(benchmark::State& state) {
    const std::string text = hostileFrame(state.range(0));
    const nlohmann::json answer = nlohmann::json::parse(text);
    engine::Runtime runtime{engine::RuntimeConfig{}};
    game::HubData data;
    platform::backend::AnswerCallback pending;
    game::Gamespark module(
        runtime, data,
        [&pending](game::GamesparkClientSetup) { return std::make_unique<OneRequest>(&pending); }, "key",
        "secret");
    module.init("Android", false, false);
    size_t stored = 0;
    engine::ScopedConnection listener = module.eventDispatcher().connect([&](const game::BackendEvent& e) {
        auto& byType = data[e.type];
        if (!byType.is_object()) byType = nlohmann::json::object();
        byType[*e.subType] = e.data;
        stored = e.data.size();
    });
    for (auto _ : state) {
        module.retrieveLeaderboard("top_score", 10);
        auto callback = std::move(pending);
        callback(answer);
    }
    state.counters["frameBytes"] = double(text.size());
    state.counters["entriesStored"] = double(stored);
}
BENCHMARK(BM_hostileLeaderboardAnswer)->Arg(10000)->Arg(25000)->Unit(benchmark::kMillisecond);

} // namespace
