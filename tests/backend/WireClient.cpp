/*
 * Drives a websocket connection to a service on the local host, making asynchronous operations
 * look synchronous. Connecting, upgrading, reading and writing each hand a starter to Impl::run,
 * which turns the io_context until the handler fires or the time limit passes. The JSON helpers
 * are layered on top: request goes through sendText and readJson, and signIn through handshake and
 * then request. No thread works between calls, so pushed frames wait until the next read takes
 * them.
 */
#include "WireClient.hpp"

#include <chrono>
#include <stdexcept>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "Harness.hpp"
#include "platform/backend/Protocol.hpp"

namespace backend_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace protocol = platform::backend::protocol;
using tcp = asio::ip::tcp;

namespace {
constexpr auto kReadLimit = std::chrono::seconds(10);
}

struct WireClient::Impl {
    asio::io_context io;
    websocket::stream<tcp::socket> ws{io};
    beast::flat_buffer buffer;

    // Runs one asynchronous step with a bound on real time.
    template <class Start> boost::system::error_code run(Start start) {
        boost::system::error_code result = asio::error::timed_out;
        bool done = false;
        start([&](boost::system::error_code ec, auto&&...) {
            result = ec;
            done = true;
        });
        // An io_context that has run out of work stays stopped; without the restart, run_for would
        // return at once on every call after the first.
        io.restart();
        io.run_for(kReadLimit);
        if (!done) {
            boost::system::error_code ignored;
            // Closing the socket makes the stuck operation complete with an error. The second run
            // then delivers its handler, which writes to result and done by reference and so has
            // to fire before this function returns. The connection cannot be used afterwards.
            ws.next_layer().close(ignored);
            io.restart();
            io.run();
        }
        return result;
    }
};

WireClient::WireClient(uint16_t port) : impl_(std::make_unique<Impl>()) {
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    auto ec = impl_->run([&](auto handler) { impl_->ws.next_layer().async_connect(endpoint, handler); });
    if (ec) throw std::runtime_error("connect: " + ec.message());
    impl_->ws.read_message_max(8 * 1024 * 1024);
    ec = impl_->run([&](auto handler) { impl_->ws.async_handshake("127.0.0.1", "/", handler); });
    if (ec) throw std::runtime_error("upgrade: " + ec.message());
    impl_->ws.text(true);
}

WireClient::~WireClient() {
    boost::system::error_code ignored;
    impl_->ws.next_layer().close(ignored);
}

void WireClient::sendText(const std::string& frame) {
    auto ec = impl_->run([&](auto handler) { impl_->ws.async_write(asio::buffer(frame), handler); });
    if (ec) throw std::runtime_error("write: " + ec.message());
}

void WireClient::sendBinary(const std::string& frame) {
    impl_->ws.binary(true);
    auto ec = impl_->run([&](auto handler) { impl_->ws.async_write(asio::buffer(frame), handler); });
    // Text mode is restored before the error check, so that a failed write does not leave later
    // sendText calls in binary mode.
    impl_->ws.text(true);
    if (ec) throw std::runtime_error("write: " + ec.message());
}

std::optional<std::string> WireClient::readText() {
    // async_read appends to the buffer; without this the previous frame would become the start of
    // the next one.
    impl_->buffer.consume(impl_->buffer.size());
    auto ec = impl_->run([&](auto handler) { impl_->ws.async_read(impl_->buffer, handler); });
    if (ec) return std::nullopt;
    return beast::buffers_to_string(impl_->buffer.data());
}

nlohmann::json WireClient::readJson() {
    auto text = readText();
    if (!text) throw std::runtime_error("the service sent nothing");
    return nlohmann::json::parse(*text);
}

nlohmann::json WireClient::handshake(const std::string& key, const std::string& secret,
                                     const std::optional<std::string>& authToken) {
    auto challenge = readJson();
    // Stored before the answer goes out, so lastNonce reports it even when the service refuses the
    // key.
    nonce_ = challenge.at("nonce").get<std::string>();
    nlohmann::json hello = {{"kind", "authenticate"},
                            {"apiKey", key},
                            {"hmac", protocol::hmacSha256Hex(secret, nonce_)},
                            {"live", true}};
    if (authToken) hello["authToken"] = *authToken;
    sendText(hello.dump());
    return readJson();
}

nlohmann::json WireClient::signIn(const std::string& deviceId) {
    auto verdict = handshake(kApiKey, kApiSecret);
    if (verdict.value("kind", "") != "ready") throw std::runtime_error("handshake refused");
    return request({{"kind", "deviceAuthentication"}, {"deviceId", deviceId}, {"deviceOS", "Android"}});
}

nlohmann::json WireClient::request(nlohmann::json body) {
    const std::string id = "w" + std::to_string(++nextId_);
    body["requestId"] = id;
    sendText(body.dump());
    for (;;) {
        auto frame = readJson();
        // Pushed messages may arrive ahead of the answer. The first frame of another kind ends the
        // loop, so requests are sent one at a time.
        if (frame.value("kind", "") == "message") continue;
        return frame;
    }
}

} // namespace backend_test
