// The game's client of the game-backend service: one websocket connection (ws:// or wss://, the
// latter verified against the system's certificate store) that proves the API key and secret in its
// handshake, reconnects by itself with backoff, queues requests while down and answers each request
// exactly once. While the device reports no network it makes no attempt (and drops a connection it
// has); when the network comes back it connects at once. Network I/O runs on a thread the client owns; every
// callback (availability, pushed messages, answers, log lines) is handed to the game thread through `post`
// and runs there. Owned by the game-side backend module for the run; destroying it closes the connection and
// drops the callbacks of requests still unanswered, uncalled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/backend/Requests.hpp"

namespace platform::backend {

// Runs with the service's answer as it was sent, or with an error-only answer
// ({"error":{"code":"timeout"}} when none came in time; see protocol::isError).
using AnswerCallback = std::function<void(const nlohmann::json& answer)>;

struct ClientOptions {
    std::string url; // ws://host[:port][/path] or wss://host[:port][/path]
    std::string apiKey;
    std::string apiSecret; // used only to answer the service's challenge; never sent, never logged
    bool live = true;      // the service's live environment rather than its preview one

    // Thread-safe hand-over to the game thread (the engine's Runtime::post), and the game thread's clock.
    std::function<void(std::function<void()>)> post;
    std::function<int64_t()> nowMs;

    std::function<void(bool available)> onAvailability; // at each change only, starting from "not available"
    std::function<void(const nlohmann::json& message)> onMessage;
    std::function<void(const std::string& line)> logger;

    bool networkReachable = true; // at the start; later changes come through setNetworkReachable
    // From send, queue time included. A time-out that the service announces in its handshake takes
    // its place; every new connection's handshake decides again.
    int64_t requestTimeoutMs = 15000;
    int64_t reconnectMinDelayMs = 500;
    int64_t reconnectMaxDelayMs = 30000;
    int64_t handshakeTimeoutMs = 10000; // connect + websocket upgrade + key handshake
    int64_t idleTimeoutMs = 30000;      // a silent connection is pinged, then given up
    // A longer answer drops the connection unread; the service's answers are tens of kilobytes.
    std::size_t maxFrameBytes = 1024 * 1024;
    std::string extraCaPem; // further trust anchors for wss:// (PEM), besides the system's
};

class Client {
public:
    explicit Client(ClientOptions options); // starts connecting at once
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Game thread. Queues the request; it leaves once the connection is up, after those sent before it.
    void send(Request request, AnswerCallback onAnswer);

    // Game thread, each frame: answers the requests whose time-out has passed.
    void update();

    // Game thread: the device's network went away or came back.
    void setNetworkReachable(bool reachable);

    bool available() const;           // as last reported to onAvailability
    std::size_t pendingCount() const; // requests whose callback has not run yet

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::backend
