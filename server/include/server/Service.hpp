// The local game-backend service: a websocket listener that makes each connection prove the API key
// and secret, then answers its requests from a SQLite store, and can push a message to every
// connected game. Run embedded in the game process (on loopback) or by the plinkora-backend
// program. The owner starts it once and stops it (or destroys it, which stops it); stop() returns
// after every connection is closed and every service thread has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/Store.hpp"

namespace server {

struct ServiceOptions {
    std::string dbPath;
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 0; // 0: any free port, see start()'s result
    std::string apiKey;
    std::string apiSecret;
    int64_t startingBalance = 0;
    unsigned threads = 0; // 0: up to 4, by the machine's cores
    int64_t handshakeTimeoutMs = 10000;
    int64_t idleTimeoutMs = 60000;
    std::size_t maxConnections = 10000;
    // Announced to each game in the handshake, which then waits that long for an answer; when absent
    // nothing is announced and the game keeps its own.
    std::optional<int64_t> requestTimeoutMs;
    std::function<void(const std::string&)> logger; // called from service threads; never given the secret
};

class Service {
public:
    Service();
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Opens the store and listens; returns the bound port. Throws std::runtime_error when the store
    // cannot be opened or the address cannot be bound.
    uint16_t start(const ServiceOptions& options);
    void stop();
    bool running() const;

    // Sends {"kind":"message","data":{"title","body"}} to every connection past the key handshake;
    // returns how many it went to.
    std::size_t pushMessage(const std::string& title, const std::string& body);
    std::size_t connectionCount() const;
    // Handshakes refused so far (wrong key or secret, or no proof at all).
    std::size_t refusedCount() const;
    // Answers and pushes written for peers but not yet taken by them, in bytes, over all connections.
    std::size_t queuedBytes() const;

    Store& store(); // only while running

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
