/*
 * Runs a one-thread WebSocket server on loopback that plays a fixed handshake and then scripted
 * replies. The constructor loads any certificate, starts listening and hands the io_context to a
 * thread; acceptLoop then gives each connection a coroutine of its own, which passes through
 * serveTls first when TLS is on and then through converse. The counters are the state shared
 * between that thread and the test. The destructor stops the io_context and joins the thread
 * before the state goes away.
 */
#include "FakeService.hpp"

#include <stdexcept>
#include <thread>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace backend_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;

namespace {

// The memory belongs to the BIO and has no terminating zero, so the text is copied by length and
// the BIO must still be alive here.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return std::string(data, size_t(size));
}

void addExtension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate stands as both issuer and subject, which fits a self-signed one.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("certificate extension");
    // X509_add_ext stores a copy, so ext is still ours to free; -1 appends it at the end.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

std::string replaceId(std::string frame, const std::string& id) {
    // The search resumes after the inserted id, so an id that itself contains "$ID" cannot loop
    // forever. With id "42", "a$IDb" is matched at 1, becomes "a42b", and the search goes on from
    // 3.
    for (auto pos = frame.find("$ID"); pos != std::string::npos; pos = frame.find("$ID", pos + id.size()))
        frame.replace(pos, 3, id);
    return frame;
}

} // namespace

TestCertificate makeSelfSignedCertificate(const std::string& dnsName) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(dnsName.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, NID_subject_alt_name, "DNS:" + dnsName);
    // The signature covers the fields and extensions set above, so it has to come after them.
    X509_sign(cert, key, EVP_sha256());

    TestCertificate out;
    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, cert);
    out.certPem = bioText(certBio);
    BIO_free(certBio);
    BIO* keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    out.keyPem = bioText(keyBio);
    BIO_free(keyBio);
    X509_free(cert);
    // X509_set_pubkey took its own reference, so certificate and key are each released once.
    EVP_PKEY_free(key);
    return out;
}

struct FakeService::Impl {
    FakeServiceOptions options;
    asio::io_context io;
    ssl::context tls{ssl::context::tls_server};
    tcp::acceptor acceptor{io};
    std::thread thread;
    // Written on the service thread and read from the test's, hence atomic.
    std::atomic<int> handshakes = 0;
    std::atomic<int> tlsFailures = 0;
    std::atomic<int> requests = 0;

    awaitable<void> acceptLoop() {
        for (;;) {
            tcp::socket socket(io);
            boost::system::error_code ec;
            co_await acceptor.async_accept(socket, asio::redirect_error(use_awaitable, ec));
            if (ec) co_return;
            if (options.tls) {
                auto ws = std::make_shared<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>(
                    beast::tcp_stream(std::move(socket)), tls);
                // The coroutine holds its own shared_ptr, which keeps the stream alive after this
                // iteration's ws is gone.
                asio::co_spawn(io, serveTls(ws), asio::detached);
            } else {
                auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(std::move(socket));
                asio::co_spawn(io, converse(ws), asio::detached);
            }
        }
    }

    template <class Ws> awaitable<void> serveTls(std::shared_ptr<Ws> ws) {
        boost::system::error_code ec;
        co_await ws->next_layer().async_handshake(ssl::stream_base::server,
                                                  asio::redirect_error(use_awaitable, ec));
        if (ec) {
            ++tlsFailures;
            co_return;
        }
        co_await converse(ws);
    }

    template <class Ws> awaitable<void> converse(std::shared_ptr<Ws> ws) {
        try {
            co_await ws->async_accept(use_awaitable);
            ws->text(true);
            std::string challenge = R"({"kind":"challenge","nonce":"00ff","protocol":1})";
            co_await ws->async_write(asio::buffer(challenge), use_awaitable);
            beast::flat_buffer buffer;
            // The client's answer to the challenge is read but not examined, so any key passes.
            co_await ws->async_read(buffer, use_awaitable);
            co_await ws->async_write(asio::buffer(options.ready), use_awaitable);
            // Counted once the ready frame is written, whatever verdict options.ready holds.
            ++handshakes;
            for (;;) {
                // async_read appends to the buffer, so the previous frame must be emptied out
                // first.
                buffer.consume(buffer.size());
                co_await ws->async_read(buffer, use_awaitable);
                // Counted before parsing: a frame that is not JSON still counts, then the
                // exception ends this connection alone.
                ++requests;
                auto request = nlohmann::json::parse(beast::buffers_to_string(buffer.data()));
                const std::string id = request.value("requestId", "");
                // With no respond function the request gets no answer and the loop reads on.
                for (const auto& frame :
                     options.respond ? options.respond(request) : std::vector<std::string>{}) {
                    std::string text = replaceId(frame, id);
                    co_await ws->async_write(asio::buffer(text), use_awaitable);
                }
            }
        } catch (const std::exception&) {
        }
    }
};

FakeService::FakeService(FakeServiceOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    if (impl_->options.tls) {
        impl_->tls.use_certificate_chain(asio::buffer(impl_->options.certificate.certPem));
        impl_->tls.use_private_key(asio::buffer(impl_->options.certificate.keyPem), ssl::context::pem);
    }
    // Port 0 lets the system choose a free port, which port() reads back from the bound acceptor.
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    // Queued before the thread starts, since run() returns at once when it has no work.
    asio::co_spawn(impl_->io, impl_->acceptLoop(), asio::detached);
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

FakeService::~FakeService() {
    // stop() makes run() return even with connections open; without it the join would wait on the
    // accept loop.
    impl_->io.stop();
    impl_->thread.join();
}

uint16_t FakeService::port() const {
    return impl_->acceptor.local_endpoint().port();
}
int FakeService::handshakes() const {
    return impl_->handshakes;
}
int FakeService::tlsFailures() const {
    return impl_->tlsFailures;
}
int FakeService::requestsReceived() const {
    return impl_->requests;
}

} // namespace backend_test
