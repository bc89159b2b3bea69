// Throughput and latency of the local game-backend service with 200 concurrent clients on loopback
// and 100 000 stored players. Each client holds one websocket connection and sends its requests one
// after the other; a request's latency runs from the write of its frame to the read of its answer.
// Latencies are kept apart for reads and for writes (score posts), so that a mixed load shows what
// the posts do to the reads. A last phase measures the memory held for peers that never read.
// PLINKORA_BENCH_SERVICE_THREADS sets the service's thread count (default: the service's own).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "platform/backend/Protocol.hpp"
#include "server/Service.hpp"
#include "server/Store.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace protocol = platform::backend::protocol;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 200;
constexpr int kSlowPeers = 200;
constexpr int64_t kStoredPlayers = 100000;
constexpr const char* kKey = "BenchKey1234";
constexpr const char* kSecret = "BenchSecret0123456789abcdefghijk";

struct Connection {
    explicit Connection(asio::io_context& io) : strand(asio::make_strand(io)), ws(strand) {}
    asio::strand<asio::io_context::executor_type> strand;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    int nextId = 0;
    std::mt19937 random{std::random_device{}()};
    std::vector<double> readLatenciesMs, writeLatenciesMs;

    // Returns whether the answer is free of errors. The answer is not parsed: the load generator runs
    // on the same machine as the service and should take as little of it as it can.
    awaitable<bool> roundTrip(json request) {
        request["requestId"] = std::to_string(++nextId);
        auto& latencies = request["kind"] == "logEvent" ? writeLatenciesMs : readLatenciesMs;
        const std::string text = request.dump();
        const auto start = Clock::now();
        co_await ws.async_write(asio::buffer(text), use_awaitable);
        buffer.consume(buffer.size());
        co_await ws.async_read(buffer, use_awaitable);
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        co_return beast::buffers_to_string(buffer.data()).find("\"error\"") == std::string::npos;
    }
};

struct Latencies {
    std::size_t requests = 0;
    double p50 = 0, p99 = 0, max = 0;

    explicit Latencies(std::vector<double> all = {}) {
        std::sort(all.begin(), all.end());
        requests = all.size();
        if (all.empty()) return;
        p50 = all[all.size() / 2];
        p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        max = all.back();
    }
};

json deviceAuthentication(Connection& c) {
    // The same device each time: the first creates the account, the others sign it in again.
    return {{"kind", "deviceAuthentication"},
            {"deviceId", "bench-" + std::to_string(uintptr_t(&c))},
            {"deviceOS", "Android"}};
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

struct SlowReadersResult {
    double seconds = 0; // until the service has dropped every one of them
    std::size_t peakQueuedBytes = 0;
    long startKb = 0, peakKb = 0, afterKb = 0;
};

struct PhaseResult {
    double seconds = 0;
    std::size_t errors = 0;
    Latencies all, reads, writes;
};

// The service with its seeded store, and the load generator's connections; made once for the run.
class Rig {
public:
    static Rig& get() {
        static Rig rig;
        return rig;
    }

    using MakeRequest = std::function<json(Connection&, int index)>;

    // Each client sends its next request when its answer is in (intervalMs 0: saturation), or on a
    // fixed beat of intervalMs, starting at a random point of the first beat.
    PhaseResult run(std::size_t clients, int perClient, const MakeRequest& make, int intervalMs = 0) {
        std::atomic<std::size_t> errors = 0;
        std::atomic<std::size_t> remaining = clients;
        std::promise<void> done;
        for (std::size_t i = 0; i < clients; ++i) {
            connections_[i]->readLatenciesMs.clear();
            connections_[i]->writeLatenciesMs.clear();
        }
        const auto start = Clock::now();
        for (std::size_t i = 0; i < clients; ++i) {
            Connection& c = *connections_[i];
            asio::co_spawn(
                c.strand,
                [&c, perClient, &make, &errors, intervalMs, start]() -> awaitable<void> {
                    asio::steady_timer beat(c.strand);
                    auto next = start + std::chrono::milliseconds(std::uniform_int_distribution<int>(
                                            0, std::max(0, intervalMs - 1))(c.random));
                    for (int n = 0; n < perClient; ++n) {
                        if (intervalMs > 0) {
                            beat.expires_at(next);
                            co_await beat.async_wait(use_awaitable);
                            next += std::chrono::milliseconds(intervalMs);
                        }
                        if (!co_await c.roundTrip(make(c, n))) ++errors;
                    }
                },
                [&](std::exception_ptr e) {
                    if (e) ++errors;
                    if (--remaining == 0) done.set_value();
                });
        }
        done.get_future().wait();
        PhaseResult r;
        r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::vector<double> reads, writes;
        for (std::size_t i = 0; i < clients; ++i) {
            const Connection& c = *connections_[i];
            reads.insert(reads.end(), c.readLatenciesMs.begin(), c.readLatenciesMs.end());
            writes.insert(writes.end(), c.writeLatenciesMs.begin(), c.writeLatenciesMs.end());
        }
        std::vector<double> all = reads;
        all.insert(all.end(), writes.begin(), writes.end());
        r.all = Latencies(std::move(all));
        r.reads = Latencies(std::move(reads));
        r.writes = Latencies(std::move(writes));
        r.errors = errors;
        return r;
    }

    // Peers that each ask for `requests` top-100 listings and never read an answer: what the service
    // holds for them at most, and what the process keeps once the service has dropped them all.
    SlowReadersResult slowReaders(int peers, int requests) {
        SlowReadersResult r;
        std::vector<std::unique_ptr<Connection>> sinks;
        for (int i = 0; i < peers; ++i)
            sinks.push_back(std::make_unique<Connection>(io_));
        std::atomic<int> remaining = peers;
        for (auto& sink : sinks) {
            Connection& c = *sink;
            asio::co_spawn(
                c.strand,
                [&c, port = port_, requests]() -> awaitable<void> {
                    co_await open(c, port);
                    co_await c.roundTrip(deviceAuthentication(c));
                    const std::string read = json{
                        {"kind", "leaderboardData"},
                        {"leaderboardShortCode", "top_score"},
                        {"entryCount", 100},
                        {"requestId", "unread"}}.dump();
                    for (int n = 0; n < requests; ++n)
                        co_await c.ws.async_write(asio::buffer(read), use_awaitable);
                },
                [&remaining](std::exception_ptr) { --remaining; }); // ends when the service drops it
        }
        r.startKb = residentKb();
        const auto start = Clock::now();
        while (remaining > 0 || service_.connectionCount() > std::size_t(kClients)) {
            r.peakQueuedBytes = std::max(r.peakQueuedBytes, service_.queuedBytes());
            r.peakKb = std::max(r.peakKb, residentKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        for (auto& sink : sinks)
            asio::post(sink->strand, [&c = *sink] {
                beast::error_code ec;
                beast::get_lowest_layer(c.ws).socket().close(ec);
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sinks.clear();
        r.afterKb = residentKb();
        return r;
    }

    ~Rig() {
        work_.reset();
        for (auto& c : connections_) {
            beast::error_code ec;
            beast::get_lowest_layer(c->ws).socket().close(ec);
        }
        for (auto& t : threads_)
            t.join();
        connections_.clear();
        service_.stop();
        std::filesystem::remove_all(dir_);
    }

private:
    Rig() {
        dir_ =
            std::filesystem::temp_directory_path() / ("plinkora-backend-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        const std::string db = (dir_ / "bench.db").string();
        {
            const auto start = Clock::now();
            server::Store store(db);
            store.addSyntheticPlayers(kStoredPlayers, 2048);
            std::printf("seeded %lld players in %.2f s (one transaction)\n", (long long)kStoredPlayers,
                        std::chrono::duration<double>(Clock::now() - start).count());
        }
        server::ServiceOptions options;
        options.dbPath = db;
        options.apiKey = kKey;
        options.apiSecret = kSecret;
        options.maxConnections = kClients + kSlowPeers + 10;
        if (const char* threads = std::getenv("PLINKORA_BENCH_SERVICE_THREADS"))
            options.threads = unsigned(std::atoi(threads));
        port_ = service_.start(options);

        for (int i = 0; i < kClients; ++i)
            connections_.push_back(std::make_unique<Connection>(io_));
        for (unsigned i = 0; i < 4; ++i)
            threads_.emplace_back([this] { io_.run(); });
        std::atomic<int> remaining = kClients;
        std::promise<void> done;
        for (int i = 0; i < kClients; ++i) {
            Connection& c = *connections_[i];
            asio::co_spawn(c.strand, open(c, port_), [&](std::exception_ptr e) {
                if (e) std::rethrow_exception(e);
                if (--remaining == 0) done.set_value();
            });
        }
        done.get_future().wait();
    }

    static awaitable<void> open(Connection& c, uint16_t port) {
        tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
        co_await beast::get_lowest_layer(c.ws).async_connect(endpoint, use_awaitable);
        beast::get_lowest_layer(c.ws).socket().set_option(tcp::no_delay(true));
        co_await c.ws.async_handshake("127.0.0.1", "/", use_awaitable);
        c.ws.text(true);
        co_await c.ws.async_read(c.buffer, use_awaitable);
        const std::string nonce = json::parse(beast::buffers_to_string(c.buffer.data()))["nonce"];
        c.buffer.consume(c.buffer.size());
        std::string hello = json{{"kind", "authenticate"},
                                 {"apiKey", kKey},
                                 {"hmac", protocol::hmacSha256Hex(kSecret, nonce)}}
                                .dump();
        co_await c.ws.async_write(asio::buffer(hello), use_awaitable);
        co_await c.ws.async_read(c.buffer, use_awaitable);
        c.buffer.consume(c.buffer.size());
    }

    std::filesystem::path dir_;
    server::Service service_;
    uint16_t port_ = 0;
    asio::io_context io_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{io_.get_executor()};
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<std::thread> threads_;
};

void printLine(const char* name, std::size_t clients, double seconds, const Latencies& l,
               std::size_t errors) {
    std::printf("%-28s %4zu clients %7zu requests %9.0f req/s   p50 %6.3f ms   p99 %6.3f ms   max %7.3f ms"
                "   errors %zu\n",
                name, clients, l.requests, double(l.requests) / seconds, l.p50, l.p99, l.max, errors);
}

void report(benchmark::State& state, const char* name, std::size_t clients, const PhaseResult& r) {
    state.SetIterationTime(r.seconds);
    state.counters["requests/s"] = double(r.all.requests) / r.seconds;
    state.counters["p50_ms"] = r.all.p50;
    state.counters["p99_ms"] = r.all.p99;
    state.counters["max_ms"] = r.all.max;
    state.counters["errors"] = double(r.errors);
    printLine(name, clients, r.seconds, r.all, r.errors);
}

void BM_Authentication(benchmark::State& state) {
    auto& rig = Rig::get();
    for (auto _ : state) {
        auto r = rig.run(kClients, 20, [](Connection& c, int) { return deviceAuthentication(c); });
        report(state, "device authentication", kClients, r);
    }
}

void BM_PostScore(benchmark::State& state) {
    auto& rig = Rig::get();
    rig.run(kClients, 1, [](Connection& c, int) { return deviceAuthentication(c); });
    for (auto _ : state) {
        auto r = rig.run(kClients, 50, [](Connection& c, int) {
            std::uniform_int_distribution<int64_t> score(0, 250000);
            return json{{"kind", "logEvent"},
                        {"eventKey", "high_score"},
                        {"attributes", {{"score", score(c.random)}}}};
        });
        report(state, "post high_score", kClients, r);
    }
}

json top10(Connection&, int) {
    return {{"kind", "leaderboardData"},
            {"leaderboardShortCode", "top_score"},
            {"entryCount", 10},
            {"social", false}};
}

void BM_Top10(benchmark::State& state) {
    auto& rig = Rig::get();
    const auto clients = std::size_t(state.range(0));
    rig.run(clients, 1, [](Connection& c, int) { return deviceAuthentication(c); });
    for (auto _ : state) {
        auto r = rig.run(clients, clients == 1 ? 2000 : 50, top10);
        report(state, clients == 1 ? "top-10 read, one client" : "top-10 read, saturated", clients, r);
    }
}

// 200 players each reading the leaderboard 20 times a second: far above what a game asks for, and
// below saturation, so the figures are the service's own latency rather than the queue in front of it.
void BM_Top10Paced(benchmark::State& state) {
    auto& rig = Rig::get();
    rig.run(kClients, 1, [](Connection& c, int) { return deviceAuthentication(c); });
    for (auto _ : state) {
        auto r = rig.run(kClients, 60, top10, 50);
        report(state, "top-10 read, 20/s each", kClients, r);
    }
}

// The same paced top-10 readers, while one request in four is a score post that enters the head of
// the leaderboard they read: each post's score is above every score posted a hundred posts before it,
// so it lands among the first hundred and the listing they read keeps changing.
void BM_MixedReadsAndPosts(benchmark::State& state) {
    auto& rig = Rig::get();
    rig.run(kClients, 1, [](Connection& c, int) { return deviceAuthentication(c); });
    static std::atomic<int64_t> posts = 0;
    auto make = [](Connection& c, int) {
        if (std::bernoulli_distribution(0.25)(c.random)) {
            const int64_t score =
                300000 + 2 * posts.fetch_add(1) + std::uniform_int_distribution<int64_t>(0, 199)(c.random);
            return json{{"kind", "logEvent"}, {"eventKey", "high_score"}, {"attributes", {{"score", score}}}};
        }
        return top10(c, 0);
    };
    for (auto _ : state) {
        auto r = rig.run(kClients, 100, make, 50);
        report(state, "mixed, 20/s each", kClients, r);
        state.counters["read_p99_ms"] = r.reads.p99;
        state.counters["post_p99_ms"] = r.writes.p99;
        printLine("  of which top-10 reads", kClients, r.seconds, r.reads, 0);
        printLine("  of which score posts", kClients, r.seconds, r.writes, 0);
    }
}

void BM_SlowReaders(benchmark::State& state) {
    auto& rig = Rig::get();
    for (auto _ : state) {
        auto r = rig.slowReaders(kSlowPeers, 300);
        state.SetIterationTime(r.seconds);
        state.counters["peak_queued_MB"] = double(r.peakQueuedBytes) / 1e6;
        state.counters["peak_rss_MB"] = double(r.peakKb) / 1e3;
        state.counters["rss_after_MB"] = double(r.afterKb) / 1e3;
        std::printf(
            "%-28s %4d peers    queued at most %7.1f MB   resident %6.1f MB before, %6.1f MB at most, "
            "%6.1f MB once they are dropped\n",
            "slow readers, 300 top-100", kSlowPeers, double(r.peakQueuedBytes) / 1e6, double(r.startKb) / 1e3,
            double(r.peakKb) / 1e3, double(r.afterKb) / 1e3);
    }
}

} // namespace

BENCHMARK(BM_Authentication)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostScore)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Top10)->Arg(kClients)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Top10Paced)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedReadsAndPosts)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowReaders)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
