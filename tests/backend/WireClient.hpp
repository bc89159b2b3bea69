// A bare websocket peer of the local service for the tests that speak the wire directly: hostile
// frames, handshakes gone wrong, several players at once. Every read is bounded in real time.
// Owned by one test; closes its connection when destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace backend_test {

class WireClient {
public:
    explicit WireClient(uint16_t port); // connects and upgrades to a websocket; throws on failure
    ~WireClient();

    // The key handshake: reads the challenge and answers it. Returns the service's verdict frame.
    nlohmann::json handshake(const std::string& key, const std::string& secret,
                             const std::optional<std::string>& authToken = std::nullopt);
    // A proper handshake then a device authentication; returns its answer.
    nlohmann::json signIn(const std::string& deviceId);

    void sendText(const std::string& frame);
    void sendBinary(const std::string& frame); // websocket text frames must be UTF-8; binary ones need not
    // The next frame, or nullopt when the service closed the connection (or sent nothing in time).
    std::optional<std::string> readText();
    nlohmann::json readJson(); // throws when nothing readable came

    // Sends the request with a fresh requestId and returns the frame answering it (pushed messages
    // that come first are skipped).
    nlohmann::json request(nlohmann::json body);

    std::string lastNonce() const { return nonce_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string nonce_;
    int nextId_ = 0;
};

} // namespace backend_test
