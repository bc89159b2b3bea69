#include "server/Service.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/backend/Protocol.hpp"
#include "server/RequestHandler.hpp"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace protocol = platform::backend::protocol;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using std::chrono::milliseconds;

namespace {

// Answers and pushes waiting for a peer that does not read, in frames and in bytes (a leaderboard
// answer is up to ~20 KB); a peer past either is dropped.
constexpr std::size_t kMaxQueuedFrames = 256;
constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;

std::string kindOf(const nlohmann::json& frame) {
    auto it = frame.find("kind");
    return it != frame.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string textField(const nlohmann::json& frame, const char* name, std::size_t maxBytes) {
    auto it = frame.find(name);
    if (it == frame.end() || !it->is_string() || it->get_ref<const std::string&>().size() > maxBytes)
        return {};
    return it->get<std::string>();
}

// One connection; everything in it runs on its own strand.
struct Connection {
    websocket::stream<beast::tcp_stream> ws;
    asio::steady_timer wake;      // the writer waits on it while nothing is queued
    asio::steady_timer deadline;  // ends a connection that does not finish its handshake in time
    asio::steady_timer committed; // the reader waits on it for the answer of a write
    std::optional<std::string> writeAnswer;
    std::deque<std::string> out;
    std::size_t outBytes = 0; // of `out` and of the frame being written
    std::size_t peakOutBytes = 0;
    std::atomic<std::size_t>& serviceOutBytes;
    Session session;
    std::atomic<bool> ready = false;
    bool closed = false;

    Connection(tcp::socket socket, std::atomic<std::size_t>& totalOutBytes)
        : ws(std::move(socket)), wake(ws.get_executor()), deadline(ws.get_executor()),
          committed(ws.get_executor()), serviceOutBytes(totalOutBytes) {}
    ~Connection() { serviceOutBytes -= outBytes; }

    void send(std::string frame) {
        if (closed) return;
        if (out.size() >= kMaxQueuedFrames || outBytes + frame.size() > kMaxQueuedBytes) {
            close();
            return;
        }
        outBytes += frame.size();
        peakOutBytes = std::max(peakOutBytes, outBytes);
        serviceOutBytes += frame.size();
        out.push_back(std::move(frame));
        wake.cancel();
    }

    void written(std::size_t bytes) {
        outBytes -= bytes;
        serviceOutBytes -= bytes;
    }

    // The queue goes at once, not when the last coroutine of the connection lets go of it.
    void close() {
        closed = true;
        wake.cancel();
        deadline.cancel();
        beast::error_code ec;
        beast::get_lowest_layer(ws).socket().close(ec);
        for (const auto& frame : out)
            written(frame.size());
        std::deque<std::string>().swap(out);
    }
};

} // namespace

struct Service::Impl {
    ServiceOptions options;
    std::unique_ptr<Store> store;
    std::unique_ptr<RequestHandler> handler;
    std::unique_ptr<asio::io_context> io;
    std::optional<tcp::acceptor> acceptor;
    std::vector<std::thread> threads;
    mutable std::mutex mutex;
    std::set<std::shared_ptr<Connection>> connections;
    std::atomic<bool> running = false;
    std::atomic<bool> stopping = false;
    std::atomic<std::size_t> refused = 0;
    std::atomic<std::size_t> outBytes = 0; // queued for every connection's peer
    std::atomic<bool> trimDue = false;

    void log(const std::string& line) const {
        if (options.logger) options.logger(line);
    }

    awaitable<void> acceptLoop() {
        for (;;) {
            tcp::socket socket(asio::make_strand(*io));
            boost::system::error_code ec;
            co_await acceptor->async_accept(socket, asio::redirect_error(use_awaitable, ec));
            if (stopping) co_return;
            if (ec) {
                // Out of descriptors, say: wait a little rather than spin.
                log("accept failed: " + ec.message());
                asio::steady_timer pause(acceptor->get_executor(), milliseconds(50));
                co_await pause.async_wait(asio::redirect_error(use_awaitable, ec));
                continue;
            }
            socket.set_option(tcp::no_delay(true), ec); // answers are small and awaited one by one
            auto connection = std::make_shared<Connection>(std::move(socket), outBytes);
            {
                std::lock_guard lock(mutex);
                if (stopping || connections.size() >= options.maxConnections) continue;
                connections.insert(connection);
            }
            asio::co_spawn(connection->ws.get_executor(), serve(connection), asio::detached);
        }
    }

    awaitable<void> serve(std::shared_ptr<Connection> c) {
        try {
            co_await converse(c);
        } catch (const std::exception&) {
            // A peer that vanished or broke the protocol: its connection just ends.
        }
        c->close();
        {
            std::lock_guard lock(mutex);
            connections.erase(c);
        }
        if (c->peakOutBytes >= kMaxQueuedBytes / 4) releaseMemory();
    }

    // The allocator keeps what a connection's queue freed for its own later use; slow peers dropped
    // together could leave gigabytes held that way. A trim gives it back to the system, one for a
    // burst of drops.
    void releaseMemory() {
#ifdef __GLIBC__
        if (trimDue.exchange(true)) return;
        asio::post(*io, [this] {
            trimDue = false;
            malloc_trim(0);
        });
#endif
    }

    awaitable<void> converse(std::shared_ptr<Connection> c) {
        auto& ws = c->ws;
        std::weak_ptr<Connection> weak = c;
        c->deadline.expires_after(milliseconds(options.handshakeTimeoutMs));
        c->deadline.async_wait([weak](boost::system::error_code ec) {
            if (ec) return;
            if (auto s = weak.lock()) s->close();
        });
        websocket::stream_base::timeout timeouts;
        timeouts.handshake_timeout = milliseconds(options.handshakeTimeoutMs);
        timeouts.idle_timeout = milliseconds(options.idleTimeoutMs);
        timeouts.keep_alive_pings = true;
        ws.set_option(timeouts);
        ws.read_message_max(Limits::kHardFrameBytes);
        // Every wait below uses this one completion token and const buffers: each operation is then
        // compiled once.
        boost::system::error_code ec;
        auto token = asio::redirect_error(use_awaitable, ec);
        co_await ws.async_accept(token);
        if (ec) co_return;
        ws.text(true);

        const std::string nonce = protocol::randomHex(protocol::kNonceBytes);
        const std::string challenge = protocol::dump(
            {{"kind", protocol::kChallenge}, {"nonce", nonce}, {"protocol", protocol::kVersion}});
        co_await ws.async_write(asio::buffer(challenge), token);
        if (ec) co_return;

        beast::flat_buffer buffer;
        co_await ws.async_read(buffer, token);
        if (ec) co_return;
        auto hello = protocol::parseFrame(beast::buffers_to_string(buffer.data()));
        buffer.consume(buffer.size());
        const bool proven = hello && hello->is_object() && kindOf(*hello) == protocol::kAuthenticate &&
                            protocol::constantTimeEquals(textField(*hello, "apiKey", 256), options.apiKey) &&
                            protocol::constantTimeEquals(textField(*hello, "hmac", 128),
                                                         protocol::hmacSha256Hex(options.apiSecret, nonce));
        if (!proven) {
            ++refused;
            const std::string verdict = protocol::dump(
                {{"kind", protocol::kRefused}, {"error", protocol::errorBody(protocol::kErrBadCredentials)}});
            co_await ws.async_write(asio::buffer(verdict), token);
            if (!ec) co_await ws.async_close(websocket::close_code::policy_error, token);
            co_return;
        }
        bool resumed = false;
        if (auto authToken = textField(*hello, "authToken", 128); !authToken.empty()) {
            c->session.playerId = store->playerForToken(authToken);
            resumed = c->session.playerId.has_value();
        }
        // Ready before the peer can know it, so that a push made once it knows reaches it; pushes
        // wait in the queue until the writer starts after the verdict.
        c->ready = true;
        nlohmann::json ready = {{"kind", protocol::kReady}, {"resumed", resumed}};
        if (options.requestTimeoutMs) ready["requestTimeoutMs"] = *options.requestTimeoutMs;
        const std::string verdict = protocol::dump(ready);
        co_await ws.async_write(asio::buffer(verdict), token);
        if (ec) co_return;
        c->deadline.cancel();

        asio::co_spawn(ws.get_executor(), writer(c), asio::detached);
        while (!c->closed) {
            co_await ws.async_read(buffer, token);
            if (ec) break; // closed, broken, silent too long, or a frame above the hard cap
            const std::string frame = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            auto answer = handler->handle(c->session, frame, [c](std::string later) {
                asio::post(c->ws.get_executor(), [c, later = std::move(later)]() mutable {
                    c->writeAnswer = std::move(later);
                    c->committed.cancel();
                });
            });
            // A write is answered once committed. The next request waits for that, so that it sees the
            // write, and so that a peer has one write in the queue at a time.
            while (!answer) {
                if (c->writeAnswer) {
                    answer = std::move(c->writeAnswer);
                    c->writeAnswer.reset();
                    break;
                }
                c->committed.expires_at(asio::steady_timer::time_point::max());
                co_await c->committed.async_wait(token);
            }
            c->send(std::move(*answer));
        }
    }

    awaitable<void> writer(std::shared_ptr<Connection> c) {
        while (!c->closed) {
            if (c->out.empty()) {
                c->wake.expires_at(asio::steady_timer::time_point::max());
                boost::system::error_code ec;
                co_await c->wake.async_wait(asio::redirect_error(use_awaitable, ec));
                continue;
            }
            const std::string frame = std::move(c->out.front());
            c->out.pop_front();
            boost::system::error_code ec;
            co_await c->ws.async_write(asio::buffer(frame), asio::redirect_error(use_awaitable, ec));
            c->written(frame.size());
            if (ec) c->close();
        }
    }
};

Service::Service() : impl_(std::make_unique<Impl>()) {}

Service::~Service() {
    stop();
}

uint16_t Service::start(const ServiceOptions& options) {
    if (impl_->running) throw std::runtime_error("the service is already running");
    auto& d = *impl_;
    d.options = options;
    d.stopping = false;
    d.store = std::make_unique<Store>(options.dbPath, StoreOptions{options.startingBalance, options.logger});
    d.handler = std::make_unique<RequestHandler>(*d.store, options.logger);
    unsigned threads = options.threads;
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    d.io = std::make_unique<asio::io_context>(int(threads));
    try {
        d.acceptor.emplace(asio::make_strand(*d.io));
        tcp::endpoint endpoint(asio::ip::make_address(options.bindAddress), options.port);
        d.acceptor->open(endpoint.protocol());
        d.acceptor->set_option(asio::socket_base::reuse_address(true));
        d.acceptor->bind(endpoint);
        d.acceptor->listen();
    } catch (const std::exception& e) {
        d.acceptor.reset();
        d.handler.reset();
        d.store.reset();
        throw std::runtime_error("cannot listen on " + options.bindAddress + ":" +
                                 std::to_string(options.port) + ": " + e.what());
    }
    const uint16_t port = d.acceptor->local_endpoint().port();
    asio::co_spawn(d.acceptor->get_executor(), d.acceptLoop(), asio::detached);
    for (unsigned i = 0; i < threads; ++i)
        d.threads.emplace_back([io = d.io.get()] { io->run(); });
    d.running = true;
    d.log("listening on " + options.bindAddress + ":" + std::to_string(port));
    return port;
}

void Service::stop() {
    auto& d = *impl_;
    if (!d.running.exchange(false)) return;
    d.stopping = true;
    asio::post(d.acceptor->get_executor(), [&d] {
        boost::system::error_code ec;
        d.acceptor->close(ec);
    });
    {
        std::lock_guard lock(d.mutex);
        for (const auto& c : d.connections)
            asio::post(c->ws.get_executor(), [c] { c->close(); });
    }
    for (auto& t : d.threads)
        t.join();
    d.threads.clear();
    d.connections.clear();
    d.acceptor.reset();
    // The store's writer ends before the I/O objects its last answers were posted to.
    d.handler.reset();
    d.store.reset();
    d.io.reset();
}

bool Service::running() const {
    return impl_->running;
}

std::size_t Service::pushMessage(const std::string& title, const std::string& body) {
    auto& d = *impl_;
    const std::string frame = protocol::dump({{"kind", protocol::kMessage},
                                              {"messageId", protocol::randomHex(8)},
                                              {"data", {{"title", title}, {"body", body}}}});
    std::size_t count = 0;
    std::lock_guard lock(d.mutex);
    for (const auto& c : d.connections) {
        if (!c->ready) continue;
        ++count;
        asio::post(c->ws.get_executor(), [c, frame] { c->send(frame); });
    }
    return count;
}

std::size_t Service::connectionCount() const {
    std::lock_guard lock(impl_->mutex);
    std::size_t count = 0;
    for (const auto& c : impl_->connections)
        count += c->ready ? 1 : 0;
    return count;
}

std::size_t Service::refusedCount() const {
    return impl_->refused;
}

std::size_t Service::queuedBytes() const {
    return impl_->outBytes;
}

Store& Service::store() {
    if (!impl_->store) throw std::logic_error("the service is not running");
    return *impl_->store;
}

} // namespace server
