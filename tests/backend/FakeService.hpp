// A scripted stand-in for the game-backend service, for the client behaviours the real service never
// shows: frames that are broken or name no request, and a wss:// endpoint with a certificate made
// for the test. It accepts any key and secret, then answers each request with the frames `respond`
// gives ("$ID" in them becomes the request's id). Runs on a thread of its own until destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend_test {

struct TestCertificate {
    std::string certPem;
    std::string keyPem;
};

// Self-signed, valid for an hour around now, for the given DNS name only.
TestCertificate makeSelfSignedCertificate(const std::string& dnsName);

struct FakeServiceOptions {
    bool tls = false;
    TestCertificate certificate;
    std::function<std::vector<std::string>(const nlohmann::json& request)> respond;
    std::string ready = R"({"kind":"ready","resumed":false})"; // the handshake's verdict
};

class FakeService {
public:
    explicit FakeService(FakeServiceOptions options);
    ~FakeService();

    uint16_t port() const;
    int handshakes() const;       // key handshakes completed
    int tlsFailures() const;      // TLS handshakes the client broke off
    int requestsReceived() const; // request frames read after the handshake

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace backend_test
