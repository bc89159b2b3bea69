// The online services of a simulator run, set up by `main`: the `--backend` and `--signin-*` flags,
// and the hub's factories for the backend module (over the local service embedded in the process,
// a service at a URL, or none), the sign-in module, the analytics module and the attribution and
// push services, each over its platform stand-in writing to the platform log and reaching its
// remote only while the device has a network (the backend client likewise). `main` owns one for
// the whole process; it outlives the run's context, so the embedded service outlives its client.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "game/helpers/gamespark.hpp"
#include "game/helpers/serviceFactories.hpp"
#include "platform/signin/SignInBehaviour.hpp"

namespace engine::sim {
class OptionParser;
class PlatformLog;
class Session;
} // namespace engine::sim

namespace server {
class Service;
}

namespace game {

// Where the backend module connects.
struct BackendChoice {
    enum class Kind { Embedded, None, Url };
    Kind kind = Kind::Embedded;
    std::string url; // Url only: ws://... or wss://...
};

// "embedded", "none", or a ws:// or wss:// URL; nullopt for anything else.
std::optional<BackendChoice> parseBackendChoice(const std::string& text);

// Keeps a headless run's simulated clock in step with a service that answers in real time: while
// the client waits for the connection, an answer or an announced push, each frame waits (up to a
// bound of real time) until the network thread has handed something to the game thread. Without it
// a headless run, whose clock races ahead, would time out requests that a real player would see
// answered. After one wait runs out it gives up for the rest of the run.
class NetworkLockstep {
public:
    explicit NetworkLockstep(int64_t maxWaitMs = 5000) : maxWaitMs_(maxWaitMs) {}

    void notePosted(); // any thread
    // Game thread. Returns at once when something came since the last call or nothing is awaited.
    void waitForNetwork(bool awaiting);
    void expectMessages(std::size_t count);
    void messageArrived();
    bool awaitingMessages() const;
    bool gaveUp() const;

private:
    const int64_t maxWaitMs_;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    uint64_t postedCount_ = 0, seenCount_ = 0;
    std::size_t expectedMessages_ = 0;
    bool gaveUp_ = false;
};

// The local game-backend service, run inside the game process on loopback with its data in SQLite.
class EmbeddedBackend {
public:
    // Opens (or creates) the store and listens on a free loopback port; throws std::runtime_error.
    EmbeddedBackend(const std::string& dbPath, const std::string& apiKey, const std::string& apiSecret);
    ~EmbeddedBackend();
    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    std::string url() const;
    server::Service& service() { return *service_; }
    // Sends a message with a title and a body to every connected game; how many it went to.
    std::size_t pushMessage(const std::string& title, const std::string& body);
    void setLockstep(std::shared_ptr<NetworkLockstep> lockstep) { lockstep_ = std::move(lockstep); }

private:
    std::unique_ptr<server::Service> service_;
    uint16_t port_ = 0;
    std::shared_ptr<NetworkLockstep> lockstep_;
};

// A client that connects to nothing: every request is answered with the time-out error once its
// time is up, and the connection is never reported available.
std::unique_ptr<GamesparkClient> makeSilentClient(engine::Runtime& runtime, int64_t timeoutMs = 15000);

// A client over the platform's backend client, connected to `url`, with its callbacks posted to
// the engine thread and its time-outs counted on the engine clock.
std::unique_ptr<GamesparkClient> makeNetworkClient(engine::Runtime& runtime, const std::string& url,
                                                   GamesparkClientSetup setup,
                                                   std::shared_ptr<NetworkLockstep> lockstep = nullptr);

class OnlineServices {
public:
    static constexpr const char* kBackendDatabase = "backend.sqlite"; // in the documents folder

    OnlineServices();
    ~OnlineServices();
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    void registerFlags(engine::sim::OptionParser& parser);
    // Every factory but the ads' one, for a run of this session.
    ServiceFactories factories(engine::sim::Session& session);

    // Set by the flags; absent: the build settings' endpoint.
    std::optional<BackendChoice> backend;
    platform::signin::SignInBehaviour signIn;

    // The local service, once the backend module has started it (null before, and for a URL or none).
    EmbeddedBackend* embeddedBackend() const { return embedded_.get(); }

private:
    GamesparkClientFactory clientFactory(Context& ctx, engine::sim::Session& session);

    std::shared_ptr<EmbeddedBackend> embedded_;
    std::shared_ptr<NetworkLockstep> lockstep_;
};

} // namespace game
