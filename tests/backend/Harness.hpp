// Test scaffolding for the backend: a hand-driven stand-in for the game thread (posted work waits
// until the test pumps it; the clock moves only when told), a temporary folder, and a local service
// on loopback with the test credentials. Each test owns its own and drops them at its end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/backend/Client.hpp"
#include "server/Service.hpp"

namespace backend_test {

inline constexpr const char* kApiKey = "TestKey12345";
inline constexpr const char* kApiSecret = "0123456789abcdefghijABCDEFGHIJ01";

class GameLoop {
public:
    void post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
        cv_.notify_all();
    }

    int64_t now() const { return nowMs_; }
    void advance(int64_t ms) { nowMs_ += ms; }

    // Runs what is queued now.
    void drain() {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) return;
                fn = std::move(queue_.front());
                queue_.pop_front();
            }
            fn();
        }
    }

    // Runs posted work until `done` holds, waiting for the I/O threads for at most `limit` of real time.
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            drain();
            if (done()) return true;
            std::unique_lock lock(mutex_);
            if (std::chrono::steady_clock::now() >= end) return false;
            // Woken by the next post; the short bound also lets `done` watch state outside this loop.
            cv_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !queue_.empty(); });
        }
    }

    // Waits, without running anything, until at least `count` tasks are queued.
    bool waitQueued(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [&] { return queue_.size() >= count; });
    }

    bool onGameThread() const { return std::this_thread::get_id() == thread_; }

    platform::backend::ClientOptions clientOptions(const std::string& url, const std::string& key = kApiKey,
                                                   const std::string& secret = kApiSecret) {
        platform::backend::ClientOptions o;
        o.url = url;
        o.apiKey = key;
        o.apiSecret = secret;
        o.post = [this](std::function<void()> fn) { post(std::move(fn)); };
        o.nowMs = [this] { return now(); };
        o.reconnectMinDelayMs = 5;
        o.reconnectMaxDelayMs = 40;
        o.handshakeTimeoutMs = 5000;
        return o;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    int64_t nowMs_ = 0;
    std::thread::id thread_ = std::this_thread::get_id();
};

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plinkora-backend-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class LocalService {
public:
    explicit LocalService(int64_t startingBalance = 0) : startingBalance_(startingBalance) {}

    uint16_t start(uint16_t port = 0) {
        server::ServiceOptions o;
        o.dbPath = (dir_.path() / "backend.db").string();
        o.port = port;
        o.apiKey = kApiKey;
        o.apiSecret = kApiSecret;
        o.startingBalance = startingBalance_;
        o.threads = 2;
        o.requestTimeoutMs = requestTimeoutMs;
        port_ = service_.start(o);
        return port_;
    }
    void stop() { service_.stop(); }

    // A port that was free a moment ago and has nothing listening on it now.
    uint16_t reservePort() {
        uint16_t port = start();
        stop();
        return port;
    }

    server::Service& service() { return service_; }
    uint16_t port() const { return port_; }
    std::optional<int64_t> requestTimeoutMs; // announced from the next start on
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    TempDir dir_;
    int64_t startingBalance_;
    server::Service service_;
    uint16_t port_ = 0;
};

} // namespace backend_test
