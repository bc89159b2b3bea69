/*
 * Runs the backend connection on an I/O thread and hands results back to the game thread.
 * Client::send files a callback in GameSide::pending and posts the frame to Link, whose queue
 * waits until a session is ready; answers return through toGame_ to GameSide::deliver, which
 * matches them by request id. Client::update has to be called regularly, as it answers the
 * requests that have waited too long. Link::run connects, and connects again after a pause that
 * grows with repeated failures. GameSide belongs to the game thread and Link to the I/O thread, so
 * calls between them are posted.
 */
#include "platform/backend/Client.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "Link.hpp"

namespace platform::backend {

namespace detail {

std::optional<Url> parseUrl(const std::string& text) {
    Url url;
    std::string_view rest = text;
    if (rest.starts_with("wss://")) {
        url.tls = true;
        rest.remove_prefix(6);
    } else if (rest.starts_with("ws://")) {
        rest.remove_prefix(5);
    } else {
        return std::nullopt;
    }
    auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    std::string_view port;
    // An IPv6 address is full of colons, so in "[::1]:90" the port is looked for only after the
    // closing bracket.
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        url.host = std::string(authority.substr(1, close - 1));
        auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else {
        auto colon = authority.rfind(':');
        url.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    }
    if (url.host.empty() || url.host.find_first_of("@ ") != std::string::npos) return std::nullopt;
    if (port.empty()) {
        url.port = url.tls ? "443" : "80";
    } else {
        int value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc{} || end != port.data() + port.size() || value < 1 || value > 65535)
            return std::nullopt;
        url.port = std::string(port);
    }
    return url;
}

std::string kindOf(const nlohmann::json& frame) {
    auto it = frame.find("kind");
    return it != frame.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void GameSide::deliver(const std::string& idText, const nlohmann::json& answer) {
    uint64_t id = 0;
    auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    if (ec != std::errc{} || end != idText.data() + idText.size()) return;
    auto it = pending.find(id);
    if (it == pending.end()) return; // timed out already: a late answer is dropped
    // The entry leaves the map before the callback runs, because the callback may send another
    // request or destroy the client.
    auto callback = std::move(it->second.callback);
    pending.erase(it);
    if (callback) callback(answer);
}

Link::Link(const ClientOptions& options, ToGame toGame, asio::io_context& io)
    : options_(options), toGame_(std::move(toGame)), io_(io), wake_(io), retry_(io),
      tls_(ssl::context::tls_client), random_(std::random_device{}()), reachable_(options.networkReachable) {
    // An address that does not parse leaves url_ empty; run then logs that and ends without an
    // attempt.
    url_ = parseUrl(options_.url);
    if (url_ && url_->tls) {
        tls_.set_verify_mode(ssl::verify_peer);
        tls_.set_default_verify_paths();
        if (!options_.extraCaPem.empty()) {
            boost::system::error_code ec;
            tls_.add_certificate_authority(asio::buffer(options_.extraCaPem), ec);
            if (ec) log("extra certificate authority not usable: " + ec.message());
        }
    }
}

void Link::start() {
    asio::co_spawn(io_, run(), asio::detached);
}

void Link::enqueue(uint64_t id, std::string frame, bool isAuthentication) {
    // Remembered so that handleFrame can tell which answer may supply the session token.
    if (isAuthentication) authRequests_.insert(std::to_string(id));
    queue_.push_back({id, std::move(frame)});
    // Ends the writer's wait on an empty queue. With no session open, the frame stays queued for
    // the next one.
    wake_.cancel();
}

void Link::forget(uint64_t id) {
    // Without this a late answer to a timed-out authentication would still replace the stored
    // token.
    authRequests_.erase(std::to_string(id));
    auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Outgoing& o) { return o.id == id; });
    if (it != queue_.end()) queue_.erase(it);
}

void Link::stop() {
    // The coroutines test this flag when they resume from the waits that are ended below.
    stopping_ = true;
    retry_.cancel();
    wake_.cancel();
    if (abortActive_) abortActive_();
}

void Link::setReachable(bool reachable) {
    if (reachable == reachable_) return;
    reachable_ = reachable;
    if (!reachable && abortActive_) abortActive_();
    retry_.cancel(); // the loop looks again at once
}

void Link::log(std::string line) {
    toGame_([line = std::move(line)](GameSide& g) {
        if (g.logger) g.logger(line);
    });
}

// Starts from the client's own value on each connection, so an earlier announcement does not carry
// over. A missing field is silent; a zero, a string or a value above the maximum is logged and
// ignored.
void Link::adoptRequestTimeout(const nlohmann::json& verdict) {
    int64_t timeoutMs = options_.requestTimeoutMs;
    if (auto it = verdict.find("requestTimeoutMs"); it != verdict.end()) {
        if (it->is_number_integer() && *it >= 1 && *it <= protocol::kMaxRequestTimeoutMs)
            timeoutMs = it->get<int64_t>();
        else
            log("request time-out announced by the service is unusable; keeping " +
                std::to_string(timeoutMs) + " ms");
    }
    toGame_([timeoutMs](GameSide& g) { g.requestTimeoutMs = timeoutMs; });
}

void Link::report(bool available) {
    // Repeated states stop here, so onAvailability hears changes only.
    if (available == lastReported_) return;
    lastReported_ = available;
    toGame_([available](GameSide& g) {
        g.available = available;
        if (g.onAvailability) g.onAvailability(available);
    });
}

milliseconds Link::backoff(int attempt) {
    int64_t delay = std::max<int64_t>(1, options_.reconnectMinDelayMs);
    // With a minimum of 500 and a maximum of 3000, attempt 3 doubles to 4000, is capped to 3000
    // and ends between 2250 and 3000 after the jitter. Stopping at the maximum also keeps a high
    // attempt count from overflowing.
    for (int i = 0; i < attempt && delay < options_.reconnectMaxDelayMs; ++i)
        delay *= 2;
    delay = std::min(delay, std::max<int64_t>(1, options_.reconnectMaxDelayMs));
    // Up to a quarter less, so that many clients dropped together do not all return together.
    std::uniform_int_distribution<int64_t> jitter(0, delay / 4);
    return milliseconds(delay - jitter(random_));
}

awaitable<void> Link::run() {
    // Keeps the Link alive for as long as this detached coroutine runs.
    auto self = shared_from_this();
    if (!url_) {
        log("not a ws:// or wss:// address; the client stays offline");
        co_return;
    }
    int attempt = 0;
    while (!stopping_) {
        if (!reachable_) {
            log("no network: waiting for it to come back");
            // A wait with no end of its own: setReachable or stop cancels it, and ec takes the
            // cancellation instead of an exception.
            retry_.expires_at(asio::steady_timer::time_point::max());
            boost::system::error_code ec;
            co_await retry_.async_wait(asio::redirect_error(use_awaitable, ec));
            attempt = 0;
            continue;
        }
        bool wasReady = false;
        try {
            if (url_->tls)
                wasReady = co_await tlsSession();
            else
                wasReady = co_await plainSession();
        } catch (const std::exception& e) {
            if (!stopping_) log(std::string("connection failed: ") + e.what());
        }
        abortActive_ = nullptr;
        // True only if the session got past the handshake. A refused or failed handshake throws,
        // so attempt keeps growing and the pauses lengthen.
        if (wasReady) {
            report(false);
            attempt = 0;
        }
        if (stopping_) break;
        retry_.expires_after(backoff(attempt++));
        boost::system::error_code ec;
        co_await retry_.async_wait(asio::redirect_error(use_awaitable, ec));
    }
}

void Link::handleFrame(const std::string& text) {
    auto frame = protocol::parseFrame(text);
    if (!frame || !frame->is_object()) {
        // Broken, but if it names a request that request gets an error answer rather than a wait.
        if (auto id = protocol::findRequestId(text)) {
            authRequests_.erase(*id);
            answer(*id, protocol::errorAnswer(protocol::kErrMalformedAnswer));
        } else {
            log("unreadable frame from the service ignored");
        }
        return;
    }
    auto idIt = frame->find("requestId");
    if (idIt != frame->end()) {
        if (!idIt->is_string()) {
            log("frame with an unusable request id ignored");
            return;
        }
        std::string id = idIt->get<std::string>();
        // The id is erased even when the answer is an error, but only a successful one updates the
        // token, which the next handshake then presents.
        if (authRequests_.erase(id) && !protocol::isError(*frame)) {
            auto token = frame->find("authToken");
            if (token != frame->end() && token->is_string()) authToken_ = token->get<std::string>();
        }
        answer(id, std::move(*frame));
        return;
    }
    // Frames with a request id have returned above, so what is left belongs to no request.
    if (kindOf(*frame) == protocol::kMessage) {
        toGame_([message = std::move(*frame)](GameSide& g) {
            if (g.onMessage) g.onMessage(message);
        });
        return;
    }
    if (kindOf(*frame) == protocol::kError) {
        log("the service reported an error on no request: " + protocol::errorCode(*frame));
        return;
    }
    log("frame of no known kind ignored");
}

void Link::answer(const std::string& id, nlohmann::json body) {
    toGame_([id, body = std::move(body)](GameSide& g) { g.deliver(id, body); });
}

awaitable<bool> Link::plainSession() {
    return session<PlainWs>();
}

} // namespace detail

using namespace detail;

struct Client::Impl {
    ClientOptions options;
    std::shared_ptr<GameSide> game = std::make_shared<GameSide>();
    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    // Declared after io because its timers are bound to that context and must be destroyed before
    // it.
    std::shared_ptr<Link> link;
    std::thread thread;
    uint64_t nextId = 0;

    int64_t now() const {
        // An injected clock takes precedence; the default is steady, so changing the system time
        // cannot expire requests.
        if (options.nowMs) return options.nowMs();
        return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

Client::Client(ClientOptions options) : impl_(std::make_unique<Impl>()) {
    if (!options.post)
        throw std::invalid_argument("the backend client needs a way to post to the game thread");
    impl_->options = std::move(options);
    auto& o = impl_->options;
    impl_->game->requestTimeoutMs = o.requestTimeoutMs;
    impl_->game->onAvailability = o.onAvailability;
    impl_->game->onMessage = o.onMessage;
    impl_->game->logger = o.logger;

    std::weak_ptr<GameSide> weak = impl_->game;
    ToGame toGame = [post = o.post, weak](std::function<void(GameSide&)> fn) {
        // The lock is taken when the work runs, and it keeps GameSide alive through fn even if a
        // callback destroys the client.
        post([weak, fn = std::move(fn)] {
            if (auto g = weak.lock()) fn(*g);
        });
    };
    impl_->link = std::make_shared<Link>(o, std::move(toGame), impl_->io);
    // Keeps io->run() from returning when the Link has nothing to do, for example after a bad
    // address.
    impl_->work.emplace(impl_->io.get_executor());
    impl_->link->start();
    impl_->thread = std::thread([io = &impl_->io] { io->run(); });
}

Client::~Client() {
    // The order matters: releasing the game state first silences work already posted to the game
    // thread, stop then runs on the Link's own thread, and dropping the guard lets io->run()
    // return so that join can finish.
    impl_->game.reset();
    asio::post(impl_->io, [link = impl_->link] { link->stop(); });
    impl_->work.reset();
    impl_->thread.join();
}

void Client::send(Request request, AnswerCallback onAnswer) {
    const uint64_t id = ++impl_->nextId;
    nlohmann::json frame = toJson(request);
    frame["requestId"] = std::to_string(id);
    // Filed before the frame is posted, so that an answer finds its entry. The time-out counts
    // from here, including time spent queued offline.
    impl_->game->pending.emplace(id, Pending{std::move(onAnswer), impl_->now()});
    const bool isAuthentication = std::holds_alternative<DeviceAuthenticationRequest>(request);
    asio::post(impl_->io, [link = impl_->link, id, text = protocol::dump(frame), isAuthentication]() mutable {
        link->enqueue(id, std::move(text), isAuthentication);
    });
}

void Client::update() {
    auto game = impl_->game; // a callback may destroy the client: then the rest is dropped
    const int64_t now = impl_->now();
    // Ids are collected first because callbacks may add or remove entries. With a time-out of
    // 5000, a request sent at 1000 is due at 6000, not at 5999.
    std::vector<uint64_t> due;
    for (const auto& [id, pending] : game->pending)
        if (now - pending.sentAtMs >= game->requestTimeoutMs) due.push_back(id);
    for (uint64_t id : due) {
        if (game.use_count() == 1) return; // the client is gone
        auto it = game->pending.find(id);
        if (it == game->pending.end()) continue;
        auto callback = std::move(it->second.callback);
        game->pending.erase(it);
        // Posted before the callback runs, since impl_ may be gone afterwards.
        asio::post(impl_->io, [link = impl_->link, id] { link->forget(id); });
        if (callback) callback(protocol::errorAnswer(protocol::kErrTimeout));
    }
}

void Client::setNetworkReachable(bool reachable) {
    asio::post(impl_->io, [link = impl_->link, reachable] { link->setReachable(reachable); });
}

bool Client::available() const {
    // The state last delivered to the game thread, which can lag behind the connection itself.
    return impl_->game->available;
}

std::size_t Client::pendingCount() const {
    return impl_->game->pending.size();
}

} // namespace platform::backend
