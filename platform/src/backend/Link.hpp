// The client's connection machinery, private to platform/src/backend: the game-thread side
// (pending requests, callbacks) and the Link that lives on the I/O thread. The per-stream session
// code is a template instantiated once for ws:// (Client.cpp) and once for wss:// (ClientTls.cpp), so
// the two heavy instantiations compile in parallel.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/backend/Client.hpp"
#include "platform/backend/Protocol.hpp"

namespace platform::backend::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using std::chrono::milliseconds;

struct Url {
    bool tls = false;
    std::string host;
    std::string port;
    std::string path;
};

std::optional<Url> parseUrl(const std::string& text);

std::string kindOf(const nlohmann::json& frame);

struct Pending {
    AnswerCallback callback;
    int64_t sentAtMs = 0;
};

// Game-thread state. Work posted from the I/O thread holds it weakly, so whatever is still queued
// when the client goes away does nothing.
struct GameSide {
    std::map<uint64_t, Pending> pending; // by id, so in send order
    bool available = false;
    int64_t requestTimeoutMs = 0; // the one in force
    std::function<void(bool)> onAvailability;
    std::function<void(const nlohmann::json&)> onMessage;
    std::function<void(const std::string&)> logger;

    void deliver(const std::string& idText, const nlohmann::json& answer);
};

using ToGame = std::function<void(std::function<void(GameSide&)>)>;

// The connection, living on the I/O thread: every member is touched only there.
class Link : public std::enable_shared_from_this<Link> {
public:
    Link(const ClientOptions& options, ToGame toGame, asio::io_context& io);

    void start();
    void enqueue(uint64_t id, std::string frame, bool isAuthentication);
    // A request whose callback has run: if it has not left yet, it never will.
    void forget(uint64_t id);
    void stop();
    // Without a network the connection goes and no attempt is made; with it back, one starts at once.
    void setReachable(bool reachable);

private:
    struct Outgoing {
        uint64_t id;
        std::string frame;
    };
    using PlainWs = websocket::stream<beast::tcp_stream>;
    using TlsWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

    void log(std::string line);
    void report(bool available);
    // The time-out for this connection: the one the service's verdict announces, else the client's own.
    void adoptRequestTimeout(const nlohmann::json& verdict);
    milliseconds backoff(int attempt);
    awaitable<void> run();
    awaitable<bool> plainSession(); // Client.cpp
    awaitable<bool> tlsSession();   // ClientTls.cpp
    void handleFrame(const std::string& text);
    void answer(const std::string& id, nlohmann::json body);

    template <class Ws> std::shared_ptr<Ws> makeStream() {
        if constexpr (std::is_same_v<Ws, TlsWs>) {
            auto ws = std::make_shared<Ws>(io_, tls_);
            if (!SSL_set_tlsext_host_name(ws->next_layer().native_handle(), url_->host.c_str()))
                throw std::runtime_error("cannot set the TLS server name");
            ws->next_layer().set_verify_callback(ssl::host_name_verification(url_->host));
            return ws;
        } else {
            return std::make_shared<Ws>(io_);
        }
    }

    // Ends the attempt when a step failed, or when the client is closing (a connect that had not
    // begun when the socket was closed would otherwise open it again).
    void fail(const boost::system::error_code& ec, const char* step) const {
        if (ec) throw boost::system::system_error(ec, step);
        if (stopping_) throw std::runtime_error("closing");
    }

    // One connection from connect to loss. Returns whether it got past the handshake.
    template <class Ws> awaitable<bool> session() {
        auto ws = makeStream<Ws>();
        std::weak_ptr<Ws> weak = ws;
        abortActive_ = [weak] {
            if (auto s = weak.lock()) beast::get_lowest_layer(*s).close();
        };
        // One deadline for connect, TLS, upgrade and the key handshake together.
        asio::steady_timer deadline(io_);
        deadline.expires_after(milliseconds(options_.handshakeTimeoutMs));
        deadline.async_wait([weak](boost::system::error_code ec) {
            if (ec) return;
            if (auto s = weak.lock()) beast::get_lowest_layer(*s).close();
        });

        // Every wait below uses this one completion token: each operation is then compiled once.
        boost::system::error_code ec;
        auto token = asio::redirect_error(use_awaitable, ec);
        tcp::resolver resolver(io_);
        auto endpoints = co_await resolver.async_resolve(url_->host, url_->port, token);
        fail(ec, "resolve");
        co_await beast::get_lowest_layer(*ws).async_connect(endpoints, token);
        fail(ec, "connect");
        beast::get_lowest_layer(*ws).socket().set_option(tcp::no_delay(true), ec);
        if constexpr (std::is_same_v<Ws, TlsWs>) {
            co_await ws->next_layer().async_handshake(ssl::stream_base::client, token);
            fail(ec, "TLS handshake");
        }

        websocket::stream_base::timeout timeouts;
        timeouts.handshake_timeout = milliseconds(options_.handshakeTimeoutMs);
        timeouts.idle_timeout = milliseconds(options_.idleTimeoutMs);
        timeouts.keep_alive_pings = true;
        ws->set_option(timeouts);
        ws->read_message_max(options_.maxFrameBytes);
        std::string hostHeader = url_->host + ":" + url_->port;
        co_await ws->async_handshake(hostHeader, url_->path, token);
        fail(ec, "websocket upgrade");
        ws->text(true);

        beast::flat_buffer buffer;
        co_await ws->async_read(buffer, token);
        fail(ec, "challenge");
        auto challenge = protocol::parseFrame(beast::buffers_to_string(buffer.data()));
        buffer.consume(buffer.size());
        if (!challenge || !challenge->is_object() || kindOf(*challenge) != protocol::kChallenge ||
            !(*challenge)["nonce"].is_string())
            throw std::runtime_error("the service sent no challenge");
        const std::string nonce = (*challenge)["nonce"].get<std::string>();
        nlohmann::json hello = {{"kind", protocol::kAuthenticate},
                                {"apiKey", options_.apiKey},
                                {"hmac", protocol::hmacSha256Hex(options_.apiSecret, nonce)},
                                {"live", options_.live}};
        if (authToken_) hello["authToken"] = *authToken_;
        const std::string helloText = protocol::dump(hello);
        co_await ws->async_write(asio::buffer(helloText), token);
        fail(ec, "handshake");

        co_await ws->async_read(buffer, token);
        fail(ec, "handshake");
        auto verdict = protocol::parseFrame(beast::buffers_to_string(buffer.data()));
        buffer.consume(buffer.size());
        if (!verdict || !verdict->is_object() || kindOf(*verdict) != protocol::kReady) {
            std::string code = verdict ? protocol::errorCode(*verdict) : std::string();
            throw std::runtime_error("refused by the service" + (code.empty() ? std::string() : ": " + code));
        }
        deadline.cancel();
        adoptRequestTimeout(*verdict);
        report(true);

        auto closed = std::make_shared<bool>(false);
        asio::co_spawn(io_, writer(ws, closed), asio::detached);
        for (;;) {
            co_await ws->async_read(buffer, token);
            if (ec == websocket::error::message_too_big) {
                log("answer longer than " + std::to_string(options_.maxFrameBytes) +
                    " bytes refused; connecting again");
                break;
            }
            if (ec) {
                if (!stopping_) log("connection lost: " + ec.message());
                break;
            }
            try {
                handleFrame(beast::buffers_to_string(buffer.data()));
            } catch (const std::exception& e) {
                log(std::string("frame from the service ignored: ") + e.what());
            }
            buffer.consume(buffer.size());
        }
        *closed = true;
        wake_.cancel();
        beast::get_lowest_layer(*ws).close();
        co_return true;
    }

    template <class Ws> awaitable<void> writer(std::shared_ptr<Ws> ws, std::shared_ptr<bool> closed) {
        auto self = shared_from_this();
        while (!stopping_ && !*closed) {
            if (queue_.empty()) {
                wake_.expires_at(asio::steady_timer::time_point::max());
                boost::system::error_code ec;
                co_await wake_.async_wait(asio::redirect_error(use_awaitable, ec));
                continue;
            }
            const Outgoing item = std::move(queue_.front());
            queue_.pop_front();
            boost::system::error_code ec;
            co_await ws->async_write(asio::buffer(item.frame), asio::redirect_error(use_awaitable, ec));
            if (ec) {
                // The request is lost with the connection; its callback gets the time-out answer.
                beast::get_lowest_layer(*ws).close();
                break;
            }
        }
    }

    ClientOptions options_;
    ToGame toGame_;
    asio::io_context& io_;
    std::optional<Url> url_;
    std::deque<Outgoing> queue_;
    std::set<std::string> authRequests_;   // device authentications awaiting their answer
    std::optional<std::string> authToken_; // resumes the player session after a reconnection
    asio::steady_timer wake_;              // the writer waits on it while the queue is empty
    asio::steady_timer retry_;
    ssl::context tls_;
    std::function<void()> abortActive_;
    std::minstd_rand random_;
    bool stopping_ = false;
    bool lastReported_ = false;
    bool reachable_ = true;
};

} // namespace platform::backend::detail
