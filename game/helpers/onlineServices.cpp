/*
 * Chooses the game backend for a run and builds the clients and service objects the hub asks for.
 * factories hands out closures; when the backend one runs, clientFactory settles on the embedded
 * service, a URL or none, and falls back to the silent client when settings are lacking or the
 * local service fails to start. The network client posts its callbacks to the engine thread, and
 * its update first lets NetworkLockstep wait for real-time work. One lockstep is shared by the
 * embedded service, which announces pushes, and the client, which counts them off.
 */
#include "game/helpers/onlineServices.hpp"

#include <chrono>
#include <deque>
#include <iostream>
#include <stdexcept>

#include "engine/Runtime.hpp"
#include "engine/sim/Options.hpp"
#include "engine/sim/Runner.hpp"
#include "game/helpers/analytics.hpp"
#include "game/helpers/context.hpp"
#include "game/helpers/gameServices.hpp"
#include "platform/analytics/AnalyticsSdk.hpp"
#include "platform/attribution/Attribution.hpp"
#include "platform/backend/Protocol.hpp"
#include "platform/push/PushNotifications.hpp"
#include "server/Service.hpp"

namespace game {

using nlohmann::json;
namespace backend = platform::backend;

// ---------------------------------------------------------------- the choice of service

std::optional<BackendChoice> parseBackendChoice(const std::string& text) {
    if (text == "embedded") return BackendChoice{BackendChoice::Kind::Embedded, {}};
    if (text == "none") return BackendChoice{BackendChoice::Kind::None, {}};
    for (const char* scheme : {"ws://", "wss://"}) {
        const std::string s = scheme;
        if (text.size() > s.size() && text.compare(0, s.size(), s) == 0)
            return BackendChoice{BackendChoice::Kind::Url, text};
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- lockstep

void NetworkLockstep::notePosted() {
    {
        // The count changes under the mutex that waitForNetwork holds while testing it, so a post
        // cannot slip in between that test and the sleep and go unnoticed.
        std::lock_guard lock(mutex_);
        ++postedCount_;
    }
    posted_.notify_all();
}

// Compares the running count of posts with the count at the end of the last call. With posted 7
// and seen 7 it sleeps until a post makes it 8 or maxWaitMs_ runs out. With posted 9 and seen 7 it
// returns at once and sets seen to 9, so several posts count as one reason to go on.
void NetworkLockstep::waitForNetwork(bool awaiting) {
    std::unique_lock lock(mutex_);
    // Announced pushes count as awaited even when the caller itself waits for nothing.
    awaiting = awaiting || expectedMessages_ > 0;
    if (postedCount_ == seenCount_ && awaiting && !gaveUp_) {
        const bool came = posted_.wait_for(lock, std::chrono::milliseconds(maxWaitMs_),
                                           [this] { return postedCount_ != seenCount_; });
        // The flag is never cleared, so a service that has gone quiet costs one full wait (5000 ms
        // by default) and not one per frame.
        if (!came) gaveUp_ = true;
    }
    seenCount_ = postedCount_;
}

void NetworkLockstep::expectMessages(std::size_t count) {
    std::lock_guard lock(mutex_);
    expectedMessages_ += count;
}

void NetworkLockstep::messageArrived() {
    std::lock_guard lock(mutex_);
    // A message nobody announced leaves the count at zero. The count is unsigned, and going below
    // zero would wrap it to a huge number of messages still awaited.
    if (expectedMessages_ > 0) --expectedMessages_;
}

bool NetworkLockstep::awaitingMessages() const {
    std::lock_guard lock(mutex_);
    return expectedMessages_ > 0;
}

bool NetworkLockstep::gaveUp() const {
    std::lock_guard lock(mutex_);
    return gaveUp_;
}

// ---------------------------------------------------------------- the embedded service

EmbeddedBackend::EmbeddedBackend(const std::string& dbPath, const std::string& apiKey,
                                 const std::string& apiSecret)
    : service_(std::make_unique<server::Service>()) {
    server::ServiceOptions options;
    options.dbPath = dbPath;
    options.bindAddress = "127.0.0.1";
    // Port 0 lets the system pick the port, so the address is known only from what start returns.
    options.port = 0;
    options.apiKey = apiKey;
    options.apiSecret = apiSecret;
    options.threads = 1; // one player
    port_ = service_->start(options);
}

EmbeddedBackend::~EmbeddedBackend() {
    service_->stop();
}

std::string EmbeddedBackend::url() const {
    return "ws://127.0.0.1:" + std::to_string(port_);
}

std::size_t EmbeddedBackend::pushMessage(const std::string& title, const std::string& body) {
    const std::size_t count = service_->pushMessage(title, body);
    // From here frames may wait for the network until the client has counted off this many
    // messages in its onMessage callback. With no lockstep set the push is simply sent.
    if (lockstep_) lockstep_->expectMessages(count);
    return count;
}

// ---------------------------------------------------------------- clients

namespace {

// send drops the request and queues its callback with the engine time; update answers those that
// are due. With a time-out of 15000 ms, a request sent at 2000 is answered by the first update at
// or after 17000.
class SilentClient : public GamesparkClient {
public:
    SilentClient(engine::Runtime& runtime, int64_t timeoutMs) : runtime_(runtime), timeoutMs_(timeoutMs) {}

    void send(backend::Request, backend::AnswerCallback onAnswer) override {
        waiting_.push_back({runtime_.now(), std::move(onAnswer)});
    }

    void update() override {
        const double now = runtime_.now();
        while (!waiting_.empty() && now - waiting_.front().sentAtMs >= double(timeoutMs_)) {
            // The entry leaves the queue before its callback runs, so a callback that sends again
            // or calls update cannot have it answered twice.
            auto callback = std::move(waiting_.front().callback);
            waiting_.pop_front();
            if (callback) callback(backend::protocol::errorAnswer(backend::protocol::kErrTimeout));
        }
    }

private:
    struct Waiting {
        double sentAtMs;
        backend::AnswerCallback callback;
    };
    engine::Runtime& runtime_;
    const int64_t timeoutMs_;
    std::deque<Waiting> waiting_; // in the order sent, so in the order due
};

// Wraps the platform client and keeps the three facts that tell update whether waiting makes
// sense: network reachable, connection available, requests in flight. The callbacks capture this,
// so the platform client must not outlive the object.
class NetworkClient : public GamesparkClient {
public:
    NetworkClient(engine::Runtime& runtime, const std::string& url, GamesparkClientSetup setup,
                  std::shared_ptr<NetworkLockstep> lockstep)
        : lockstep_(std::move(lockstep)) {
        backend::ClientOptions options;
        options.url = url;
        options.apiKey = setup.apiKey;
        options.apiSecret = setup.apiSecret;
        options.live = setup.live;
        options.logger = std::move(setup.logger);
        options.post = [&runtime, lockstep = lockstep_](std::function<void()> fn) {
            // The task is queued before it is counted, so when the count wakes waitForNetwork the
            // runtime already has the task.
            runtime.post(std::move(fn));
            if (lockstep) lockstep->notePosted();
        };
        options.nowMs = [&runtime] { return int64_t(runtime.now()); };
        // Read before the client is built, so that it starts from the current state; the listener
        // below carries later changes.
        reachable_ = runtime.network().reachable();
        options.networkReachable = reachable_;
        options.onAvailability = [this, onAvailability = std::move(setup.onAvailability)](bool available) {
            available_ = available;
            if (onAvailability) onAvailability(available);
        };
        options.onMessage = [this, onMessage = std::move(setup.onMessage)](const json& message) {
            if (lockstep_) lockstep_->messageArrived();
            if (onMessage) onMessage(message);
        };
        client_ = std::make_unique<backend::Client>(std::move(options));
        // Added after client_ exists, because the listener uses it without a null check. The value
        // it is passed is ignored and the state read afresh.
        network_ = runtime.network().addListener([this, &runtime](std::optional<bool>) {
            reachable_ = runtime.network().reachable();
            client_->setNetworkReachable(reachable_);
        });
    }

    ~NetworkClient() override {
        // The subscription ends first, since its listener calls into client_.
        network_.reset();
        client_.reset();
    }

    void send(backend::Request request, backend::AnswerCallback onAnswer) override {
        // Counted before the send, so an answer given inside the call brings the count back to
        // zero and not below.
        ++inFlight_;
        client_->send(std::move(request), [this, onAnswer = std::move(onAnswer)](const json& answer) {
            // Taken off before onAnswer, which may send the next request and raise the count
            // again.
            --inFlight_;
            if (onAnswer) onAnswer(answer);
        });
    }

    void update() override {
        // Offline there is nothing to wait for: no answer can come.
        if (lockstep_) lockstep_->waitForNetwork(reachable_ && (!available_ || inFlight_ > 0));
        client_->update();
    }

private:
    std::shared_ptr<NetworkLockstep> lockstep_;
    bool available_ = false;
    bool reachable_ = true;
    int64_t inFlight_ = 0;
    engine::ScopedConnection network_;
    std::unique_ptr<backend::Client> client_; // last: it goes first, with the callbacks that use this
};

// The hub's outside services over their stand-ins.
class AttributionStandIn : public AttributionService {
public:
    AttributionStandIn(engine::sim::PlatformLog& log, const engine::NetworkReachability& network)
        : sdk_(log, &network) {}
    void init(Listener listener, const std::optional<std::string>& apiKey, bool userConsent) override {
        sdk_.init(std::move(listener), apiKey, userConsent);
    }

private:
    platform::attribution::Attribution sdk_;
};

class PushStandIn : public PushService {
public:
    PushStandIn(engine::sim::PlatformLog& log, const engine::NetworkReachability& network)
        : sdk_(log, &network) {}
    void init(const std::string& appId, const std::string& senderId, Callback callback) override {
        sdk_.init(appId, senderId, std::move(callback));
    }

private:
    platform::push::PushNotifications sdk_;
};

} // namespace

std::unique_ptr<GamesparkClient> makeSilentClient(engine::Runtime& runtime, int64_t timeoutMs) {
    return std::make_unique<SilentClient>(runtime, timeoutMs);
}

std::unique_ptr<GamesparkClient> makeNetworkClient(engine::Runtime& runtime, const std::string& url,
                                                   GamesparkClientSetup setup,
                                                   std::shared_ptr<NetworkLockstep> lockstep) {
    return std::make_unique<NetworkClient>(runtime, url, std::move(setup), std::move(lockstep));
}

// ---------------------------------------------------------------- the run's services

OnlineServices::OnlineServices() = default;
OnlineServices::~OnlineServices() = default;

// The parser keeps a closure that writes to this object, so this object must live as long as the
// flags can be parsed. Text returned by the closure is the error and leaves backend as it was;
// nullopt means the value was accepted.
void OnlineServices::registerFlags(engine::sim::OptionParser& parser) {
    parser.addFlag({"--backend", "embedded|none|URL",
                    "the game backend: the local service in this process (default), none, or a ws:// or "
                    "wss:// address",
                    [this](const std::string& value) -> std::optional<std::string> {
                        auto choice = parseBackendChoice(value);
                        if (!choice) return "expected embedded, none, or a ws:// or wss:// URL";
                        backend = *choice;
                        return std::nullopt;
                    }});
    platform::signin::registerSignInFlags(parser, signIn);
}

GamesparkClientFactory OnlineServices::clientFactory(Context& ctx, engine::sim::Session& session) {
    engine::Runtime& runtime = ctx.runtime;
    const bool debug = ctx.utils.isDebugMode;
    auto note = [debug](const std::string& line) {
        if (debug) std::cerr << "backend: " << line << "\n";
    };
    const auto& settings = ctx.settings;
    std::optional<BackendChoice> choice = backend;
    if (!choice) choice = parseBackendChoice(settings.backendEndpoint);
    if (!choice) {
        note("the build settings name no usable endpoint; no service");
        choice = BackendChoice{BackendChoice::Kind::None, {}};
    }
    // The embedded service needs the key and secret as much as a URL does, since it is started
    // with the same pair that the client uses.
    if (choice->kind != BackendChoice::Kind::None &&
        (settings.backendApiKey.empty() || settings.backendApiSecret.empty())) {
        note("the build settings lack the API key or secret; no service");
        choice = BackendChoice{BackendChoice::Kind::None, {}};
    }

    std::string url = choice->url;
    if (choice->kind == BackendChoice::Kind::Embedded) {
        try {
            // A service already running is used again, so a second client reaches the same port
            // and store.
            if (!embedded_)
                embedded_ = std::make_shared<EmbeddedBackend>(
                    runtime.pathForFile(kBackendDatabase, engine::Directory::Documents),
                    settings.backendApiKey, settings.backendApiSecret);
            url = embedded_->url();
            // A headless run's clock races ahead of real time; only the local service is sure to keep up.
            if (session.options.headless && !lockstep_) lockstep_ = std::make_shared<NetworkLockstep>();
            embedded_->setLockstep(lockstep_);
        } catch (const std::exception& e) {
            note(std::string("the local service could not start: ") + e.what());
            choice = BackendChoice{BackendChoice::Kind::None, {}};
        }
    }
    // Tested after the start attempt, because a failed start has just turned the choice into none.
    if (choice->kind == BackendChoice::Kind::None)
        return [&runtime](GamesparkClientSetup) { return makeSilentClient(runtime); };
    // The URL and the lockstep are copied into the closure, so it does not depend on this object.
    // The runtime is held by reference and must outlive it.
    return [&runtime, url, lockstep = lockstep_](GamesparkClientSetup setup) {
        return makeNetworkClient(runtime, url, std::move(setup), lockstep);
    };
}

ServiceFactories OnlineServices::factories(engine::sim::Session& session) {
    // Ends the local service with the session, after everything kept later (the game) has gone.
    struct StopAtEnd {
        OnlineServices* self = nullptr;
        ~StopAtEnd() {
            // Dropping the pointer destroys the service, which stops it, and lets a later session
            // start a fresh one. A pointer taken from embeddedBackend is invalid from here on.
            self->embedded_.reset();
            self->lockstep_.reset();
        }
    };
    // The session keeps a plain pointer back to this object, so this object must still exist when
    // the session lets go of what it keeps.
    auto stop = std::make_shared<StopAtEnd>();
    stop->self = this;
    session.keep(std::move(stop));

    engine::sim::PlatformLog& log = session.platformLog;
    ServiceFactories f;
    // These closures run later, when the hub has a context. The backend choice and signIn are read
    // then, so flags parsed after factories was called still count, but the session and its log
    // must still be alive.
    f.backend = [this, &session](Context& ctx) -> std::unique_ptr<BackendModule> {
        return std::make_unique<Gamespark>(ctx.runtime, ctx.utils.data, clientFactory(ctx, session),
                                           ctx.settings.backendApiKey, ctx.settings.backendApiSecret);
    };
    f.gameServices = [this, &log](Context& ctx) -> std::unique_ptr<GameServicesModule> {
        return std::make_unique<GameServices>(ctx.runtime, log, signIn);
    };
    f.analytics = [&log](Context& ctx) -> std::unique_ptr<AnalyticsModule> {
        return std::make_unique<Analytics>(std::make_unique<platform::analytics::AnalyticsSdk>(
            log, ctx.runtime.appConfig().appVersion, &ctx.runtime.network()));
    };
    f.attribution = [&log](Context& ctx) -> std::unique_ptr<AttributionService> {
        return std::make_unique<AttributionStandIn>(log, ctx.runtime.network());
    };
    f.push = [&log](Context& ctx) -> std::unique_ptr<PushService> {
        return std::make_unique<PushStandIn>(log, ctx.runtime.network());
    };
    return f;
}

} // namespace game
