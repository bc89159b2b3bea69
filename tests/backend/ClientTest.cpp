// The backend client against the real local service over loopback (and against a scripted service
// for what the real one never does). Time-outs run on the hand-stepped game clock.
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeService.hpp"
#include "Harness.hpp"
#include "platform/backend/Client.hpp"
#include "platform/backend/Protocol.hpp"

namespace {

using namespace backend_test;
using nlohmann::json;
using platform::backend::AccountDetailsRequest;
using platform::backend::ChangeUserDetailsRequest;
using platform::backend::Client;
using platform::backend::DeviceAuthenticationRequest;
using platform::backend::LogEventRequest;
namespace protocol = platform::backend::protocol;
using ::testing::ElementsAre;

// Records every callback the client makes, and that each ran on the game thread.
struct Recorder {
    // The client's callbacks hold this recorder, so it has to outlive the client; tests declare it
    // first.
    explicit Recorder(GameLoop& l) : loop(l) {}
    GameLoop& loop;
    // Each change the client reports, in order, so an announcement made twice shows up as an extra
    // element.
    std::vector<bool> availability;
    std::vector<json> messages;
    std::vector<std::string> log;
    // Stays true once set, so one call on a wrong thread is still visible at the end of the test.
    bool offThread = false;

    // Adds the recording callbacks to a copy of the options, which must happen before the client
    // is built from them. The logger only stores its lines and does not check the thread.
    platform::backend::ClientOptions wire(platform::backend::ClientOptions o) {
        o.onAvailability = [this](bool up) {
            offThread |= !loop.onGameThread();
            availability.push_back(up);
        };
        o.onMessage = [this](const json& m) {
            offThread |= !loop.onGameThread();
            messages.push_back(m);
        };
        o.logger = [this](const std::string& line) { log.push_back(line); };
        return o;
    }

    // A callback that keeps every answer it is given, in order.
    platform::backend::AnswerCallback keep(std::vector<json>& answers) {
        // The vector is held by reference and must last until the request is settled. Answers are
        // appended, so a second answer to one request shows as a size of 2.
        return [this, &answers](const json& a) {
            offThread |= !loop.onGameThread();
            answers.push_back(a);
        };
    }
};

DeviceAuthenticationRequest device(const std::string& id) {
    return {id, "Android", std::nullopt};
}

TEST(BackendClient, RequestsSentBeforeTheServiceIsUpLeaveInOrderOnceItIs) {
    GameLoop loop;
    Recorder rec{loop};
    LocalService local;
    // The client needs an address before anything listens there, so the port is picked first and
    // the service started on it later.
    const uint16_t port = local.reservePort();
    Client client(rec.wire(loop.clientOptions("ws://127.0.0.1:" + std::to_string(port))));

    std::vector<json> auth, rename, details;
    client.send(device("queued-device"), rec.keep(auth));
    client.send(ChangeUserDetailsRequest{"Queued Name"}, rec.keep(rename));
    client.send(AccountDetailsRequest{}, rec.keep(details));
    loop.drain();
    // Being unable to connect neither fails nor drops a request; all three wait.
    EXPECT_EQ(client.pendingCount(), 3u);

    local.start(port);
    // The last request is the one to wait for, as the answers to the earlier two are then expected
    // to be in.
    ASSERT_TRUE(loop.pumpUntil([&] { return details.size() == 1; }));
    ASSERT_EQ(auth.size(), 1u);
    ASSERT_EQ(rename.size(), 1u);
    EXPECT_FALSE(protocol::isError(auth[0])) << auth[0];
    EXPECT_FALSE(protocol::isError(rename[0])) << rename[0];
    // Only had they left in the order sent would the account know its new name already.
    EXPECT_EQ(details[0].value("displayName", ""), "Queued Name") << details[0];
    // The two defaults differ, so a userId missing from both answers does not pass as a match.
    EXPECT_EQ(details[0].value("userId", ""), auth[0].value("userId", "?"));
    // Failed attempts before the first connection are not announced as false; the first report is
    // the change to true.
    EXPECT_THAT(rec.availability, ElementsAre(true));
    EXPECT_TRUE(client.available());
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_FALSE(rec.offThread);
}

// Each request has its own deadline. Sent at 0 and 5000 ms, they end at 15000 and 20000 ms, and
// each is checked one millisecond before and then at its deadline.
TEST(BackendClient, WithNoServiceEachRequestTimesOutFifteenSecondsAfterItsOwnSend) {
    GameLoop loop;
    Recorder rec{loop};
    LocalService local;
    const uint16_t port = local.reservePort();
    auto options = rec.wire(loop.clientOptions("ws://127.0.0.1:" + std::to_string(port)));
    EXPECT_EQ(options.requestTimeoutMs, 15000);
    Client client(options);

    std::vector<json> first, second;
    client.send(device("lonely"), rec.keep(first));
    loop.advance(5000);
    client.send(AccountDetailsRequest{}, rec.keep(second));

    loop.advance(9999); // 14999 ms after the first send
    // Deadlines are examined in update(), so advancing the clock alone ends no request.
    client.update();
    loop.drain();
    EXPECT_TRUE(first.empty());

    loop.advance(1);
    client.update();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], protocol::errorAnswer(protocol::kErrTimeout)); // an error and nothing else
    EXPECT_TRUE(second.empty());

    loop.advance(4999);
    client.update();
    EXPECT_TRUE(second.empty());
    loop.advance(1);
    client.update();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(protocol::errorCode(second[0]), "timeout");

    // A further minute shows that a timed-out request is forgotten and not answered again.
    loop.advance(60000);
    client.update();
    loop.drain();
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);
    // Never having connected, the client has no change to report.
    EXPECT_TRUE(rec.availability.empty());
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST(BackendClient, ALostConnectionIsReportedOnceAndTheRegainedOneKeepsThePlayer) {
    GameLoop loop;
    Recorder rec{loop};
    LocalService local;
    local.start();
    Client client(rec.wire(loop.clientOptions(local.url())));
    std::vector<json> auth;
    client.send(device("reconnecting"), rec.keep(auth));
    ASSERT_TRUE(loop.pumpUntil([&] { return auth.size() == 1; }));
    const std::string userId = auth[0].value("userId", "");
    ASSERT_FALSE(userId.empty()) << auth[0];

    // Read before the stop, because the client keeps its address and the service must come back on
    // the same port.
    const uint16_t port = local.port();
    local.stop();
    // The first report was the connection and the second is its loss, with no repeats while the
    // service is away.
    ASSERT_TRUE(loop.pumpUntil([&] { return rec.availability.size() == 2; }));
    EXPECT_FALSE(client.available());
    local.start(port);
    ASSERT_TRUE(loop.pumpUntil([&] { return rec.availability.size() == 3; }));
    EXPECT_THAT(rec.availability, ElementsAre(true, false, true));

    // The new connection carries the player's session on, so no new device authentication is needed.
    std::vector<json> details;
    client.send(AccountDetailsRequest{}, rec.keep(details));
    ASSERT_TRUE(loop.pumpUntil([&] { return details.size() == 1; }));
    EXPECT_FALSE(protocol::isError(details[0])) << details[0];
    // The same userId without a second authentication shows that the session was resumed.
    EXPECT_EQ(details[0].value("userId", ""), userId);
    EXPECT_THAT(rec.availability, ElementsAre(true, false, true));
    EXPECT_FALSE(rec.offThread);
}

TEST(BackendClient, WithoutANetworkItMakesNoAttemptAndConnectsAsSoonAsTheNetworkIsBack) {
    GameLoop loop;
    Recorder rec{loop};
    LocalService local;
    local.start();
    auto options = rec.wire(loop.clientOptions(local.url()));
    // Set before construction, so even the first connection attempt is held back.
    options.networkReachable = false;
    options.reconnectMinDelayMs = options.reconnectMaxDelayMs =
        60000; // only the network's return can hurry it
    Client client(options);

    std::vector<json> queued, lost;
    client.send(device("in-flight-mode"), rec.keep(queued));
    // Proves a negative by waiting, so it always takes the full 300 ms.
    EXPECT_FALSE(loop.pumpUntil([&] { return client.available(); }, std::chrono::milliseconds(300)));
    EXPECT_EQ(local.service().connectionCount(), 0u);

    client.setNetworkReachable(true);
    // The request sent while offline was kept and leaves on the first connection.
    ASSERT_TRUE(loop.pumpUntil([&] { return queued.size() == 1; }));
    EXPECT_FALSE(protocol::isError(queued[0])) << queued[0];

    // The network goes: the connection goes with it, and nothing comes back while it is away.
    client.setNetworkReachable(false);
    ASSERT_TRUE(loop.pumpUntil([&] { return rec.availability.size() == 2; }));
    client.send(AccountDetailsRequest{}, rec.keep(lost));
    EXPECT_FALSE(loop.pumpUntil([&] { return client.available(); }, std::chrono::milliseconds(300)));
    // Requests sent while there is no network age like any others; waiting for the network does
    // not extend their deadline.
    loop.advance(15000);
    client.update();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(protocol::errorCode(lost[0]), "timeout");

    client.setNetworkReachable(true);
    ASSERT_TRUE(loop.pumpUntil([&] { return client.available(); }));
    EXPECT_THAT(rec.availability, ElementsAre(true, false, true));
    EXPECT_FALSE(rec.offThread);
}

TEST(BackendClient, AnAnswerArrivingAfterItsTimeOutIsDropped) {
    GameLoop loop;
    Recorder rec{loop};
    LocalService local;
    local.start();
    Client client(rec.wire(loop.clientOptions(local.url())));
    // Waiting for the connection first gets its own notices out of the queue, so that what is
    // queued later is the answer.
    ASSERT_TRUE(loop.pumpUntil([&] { return client.available(); }));

    std::vector<json> auth, details;
    client.send(device("slow-reader"), rec.keep(auth));
    ASSERT_TRUE(loop.waitQueued(1)); // the answer is in, but the game thread has not run it yet
    loop.advance(15000);
    // The time-out wins although the answer has already arrived, because the answer counts only
    // when the game thread runs it.
    client.update();
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_EQ(protocol::errorCode(auth[0]), "timeout");

    // Answers reach the game thread in order, so once this one is in, the late one has been seen.
    client.send(AccountDetailsRequest{}, rec.keep(details));
    ASSERT_TRUE(loop.pumpUntil([&] { return details.size() == 1; }));
    EXPECT_FALSE(protocol::isError(details[0])) << "the authentication did reach the service: " << details[0];
    // Still one entry: the late answer found no request waiting for it.
    EXPECT_EQ(auth.size(), 1u);
}

TEST(BackendClient, ATimeOutTheServiceAnnouncesReplacesTheClientsOwn) {
    for (const std::optional<int64_t> announced : {std::optional<int64_t>(2000), std::optional<int64_t>()}) {
        SCOPED_TRACE(announced ? "announced 2000 ms" : "announced none");
        // The deadline to expect: 2000 ms when the service names one, otherwise the client's own
        // 15000.
        const int64_t timeoutMs = announced.value_or(15000);
        GameLoop loop;
        Recorder rec{loop};
        LocalService local;
        // Has to be set before start(), so that it is part of what the service tells a client on
        // connecting.
        local.requestTimeoutMs = announced;
        local.start();
        Client client(rec.wire(loop.clientOptions(local.url())));
        ASSERT_TRUE(loop.pumpUntil([&] { return client.available(); }));

        std::vector<json> auth;
        client.send(device("impatient"), rec.keep(auth));
        // Leaving the answer in the queue keeps the request open, so the deadline can be measured
        // even though the service replied.
        ASSERT_TRUE(loop.waitQueued(1)); // answered, but the answer has not run on the game thread
        loop.advance(timeoutMs - 1);
        client.update();
        EXPECT_TRUE(auth.empty());
        loop.advance(1);
        client.update();
        ASSERT_EQ(auth.size(), 1u);
        EXPECT_EQ(protocol::errorCode(auth[0]), "timeout");
        loop.drain();
        EXPECT_EQ(auth.size(), 1u); // the late answer is dropped
    }
}

TEST(BackendClient, AnUnusableAnnouncedTimeOutIsLoggedAndTheClientKeepsItsOwn) {
    // A string, zero, a negative, a fraction, one millisecond over an hour, a number too large for
    // int64_t, and null. Each is written as raw JSON, hence the quotes inside the first.
    for (const char* value : {"\"soon\"", "0", "-5", "2000.5", "3600001", "18446744073709551615", "null"}) {
        SCOPED_TRACE(value);
        FakeServiceOptions o;
        // The value is spliced in as text, so it reaches the client with exactly the JSON type
        // written in the list.
        o.ready = std::string(R"({"kind":"ready","resumed":false,"requestTimeoutMs":)") + value + "}";
        FakeService fake(o); // answers nothing
        GameLoop loop;
        Recorder rec{loop};
        Client client(rec.wire(loop.clientOptions("ws://127.0.0.1:" + std::to_string(fake.port()))));
        ASSERT_TRUE(loop.pumpUntil([&] { return client.available(); }));
        std::vector<json> details;
        client.send(AccountDetailsRequest{}, rec.keep(details));
        // Still unanswered after 14999 ms, so neither a zero nor a short value such as 2000.5 was
        // taken over.
        loop.advance(14999);
        client.update();
        EXPECT_TRUE(details.empty());
        loop.advance(1);
        client.update();
        EXPECT_EQ(details.size(), 1u);
        // The value is refused but the connection is kept, so the log line is the only sign of it.
        EXPECT_THAT(rec.log, ::testing::Contains(::testing::HasSubstr("time-out announced by the service")));
    }
}

TEST(BackendClient, AnAnswerOverTheSizeBoundIsRefusedAndTheConnectionMadeAgain) {
    const std::size_t bound = platform::backend::ClientOptions{}.maxFrameBytes;
    // Builds a JSON frame of the given length: the head, a run of x, and 2 characters to close the
    // string and the object. The length must be at least the head plus 2, or the unsigned
    // subtraction wraps round.
    auto answerOf = [](std::size_t bytes) {
        const std::string head = R"({"requestId":"$ID","pad":")";
        return head + std::string(bytes - head.size() - 2, 'x') + "\"}";
    };
    FakeService fake({false, {}, [&](const json& request) {
                          const bool big = request.value("eventKey", "") == "big";
                          // The service puts the real id in place of $ID, which shifts the length
                          // a little; 64 bytes either way keep each frame on its own side of the
                          // bound.
                          return std::vector<std::string>{answerOf(big ? bound + 64 : bound - 64)};
                      }});
    GameLoop loop;
    Recorder rec{loop};
    Client client(rec.wire(loop.clientOptions("ws://127.0.0.1:" + std::to_string(fake.port()))));
    std::vector<json> fits, big, after;
    client.send(LogEventRequest{"fits", json::object()}, rec.keep(fits));
    ASSERT_TRUE(loop.pumpUntil([&] { return fits.size() == 1; }));
    EXPECT_FALSE(protocol::isError(fits[0]));

    client.send(LogEventRequest{"big", json::object()}, rec.keep(big));
    // Three reports mean connected, lost, and connected again.
    ASSERT_TRUE(loop.pumpUntil([&] { return rec.availability.size() == 3; }));
    EXPECT_THAT(rec.availability, ElementsAre(true, false, true));
    EXPECT_THAT(rec.log, ::testing::Contains(::testing::HasSubstr("refused")));
    // Refusing the frame does not settle the request, as its answer was never read; it ends by its
    // time-out.
    EXPECT_TRUE(big.empty());
    loop.advance(15000);
    client.update();
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(protocol::errorCode(big[0]), "timeout");

    client.send(LogEventRequest{"fits", json::object()}, rec.keep(after));
    ASSERT_TRUE(loop.pumpUntil([&] { return after.size() == 1; }));
    EXPECT_FALSE(protocol::isError(after[0]));
    // Exactly two: had the big request been sent again on the new connection, its answer would
    // have been refused again and forced a third.
    EXPECT_EQ(fake.handshakes(), 2);
}

TEST(BackendClient, APushedMessageReachesTheMessageCallback) {
    GameLoop loop;
    Recorder rec{loop};
    LocalService local;
    local.start();
    Client client(rec.wire(loop.clientOptions(local.url())));
    ASSERT_TRUE(loop.pumpUntil([&] { return client.available(); }));

    // The result is 1 with this one client connected.
    EXPECT_EQ(local.service().pushMessage("Hello", "Tiles are on sale"), 1u);
    ASSERT_TRUE(loop.pumpUntil([&] { return !rec.messages.empty(); }));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0]["data"], (json{{"title", "Hello"}, {"body", "Tiles are on sale"}}));
    // A pushed message belongs to no request, so none is opened or settled by it.
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_FALSE(rec.offThread);
}

TEST(BackendClient, WrongCredentialsNeverMakeTheClientAvailable) {
    struct Case {
        const char* name;
        std::string key, secret;
    };
    // Each case has one right and one wrong half, so neither the key nor the secret is enough
    // alone.
    for (const Case& c : {Case{"wrong secret", kApiKey, "0123456789abcdefghijABCDEFGHIJ02"},
                          Case{"wrong key", "TestKey00000", kApiSecret}}) {
        SCOPED_TRACE(c.name);
        GameLoop loop;
        Recorder rec{loop};
        LocalService local;
        local.start();
        Client client(rec.wire(loop.clientOptions(local.url(), c.key, c.secret)));
        std::vector<json> auth;
        client.send(device("intruder"), rec.keep(auth));
        // Refused more than once: it keeps trying, and keeps being refused.
        ASSERT_TRUE(loop.pumpUntil([&] { return local.service().refusedCount() >= 2; }));
        loop.drain();
        // Not even a false is reported, because availability never changed.
        EXPECT_TRUE(rec.availability.empty());
        // A refusal does not fail the request. It keeps waiting, since a later attempt might still
        // succeed, until its time-out.
        EXPECT_TRUE(auth.empty());
        loop.advance(15000);
        client.update();
        ASSERT_EQ(auth.size(), 1u);
        EXPECT_EQ(protocol::errorCode(auth[0]), "timeout");
        // The authentication never got as far as creating a player.
        EXPECT_EQ(local.service().store().playerCount(), 0);
    }
}

TEST(BackendClient, MalformedFramesFromTheServiceAreErrorsForTheRequestTheyNameOrIgnored) {
    // Each request is answered with the frame of its event key.
    const std::map<std::string, std::string> script = {
        {"broken-naming", R"({"requestId":"$ID", "oops)"},
        {"array", R"(["$ID"])"},
        {"numeric-id", R"({"requestId":$ID})"},
        {"nameless-error", R"({"kind":"error","error":{"code":"malformed"}})"},
        {"deep", std::string(200, '[') + std::string(200, ']')},
        {"good", R"({"requestId":"$ID","fine":true})"},
        {"nul-tail", R"({"requestId":"$ID","fine":true})" + std::string(1, '\0') + "{}"},
        {"twice", R"({"requestId":"$ID","fine":false,"fine":true})"},
    };
    FakeService fake({false, {}, [&](const json& request) {
                          auto it = script.find(request.value("eventKey", ""));
                          return std::vector<std::string>{it == script.end() ? "" : it->second};
                      }});
    GameLoop loop;
    Recorder rec{loop};
    Client client(rec.wire(loop.clientOptions("ws://127.0.0.1:" + std::to_string(fake.port()))));
    std::map<std::string, std::vector<json>> answers;
    for (const auto& [key, frame] : script)
        client.send(LogEventRequest{key, json::object()}, rec.keep(answers[key]));

    ASSERT_TRUE(loop.pumpUntil([&] {
        return answers["good"].size() == 1 && answers["broken-naming"].size() == 1 &&
               answers["nul-tail"].size() == 1 && answers["twice"].size() == 1;
    }));
    for (const char* key : {"broken-naming", "nul-tail", "twice"})
        EXPECT_EQ(protocol::errorCode(answers[key][0]), "malformedAnswer") << key;
    EXPECT_EQ(answers["good"][0].value("fine", false), true);
    loop.advance(15000);
    client.update();
    for (const char* key : {"array", "numeric-id", "nameless-error", "deep"}) {
        ASSERT_EQ(answers[key].size(), 1u) << key;
        EXPECT_EQ(protocol::errorCode(answers[key][0]), "timeout") << key;
    }
    EXPECT_THAT(rec.availability, ElementsAre(true)); // and the connection lived through all of it
    EXPECT_EQ(fake.handshakes(), 1);
}

// Needs both a trusted issuer and a matching name, and the cases take away one at a time.
TEST(BackendClient, WssTrustsOnlyAVerifiedCertificateForTheRightName) {
    const TestCertificate certificate = makeSelfSignedCertificate("localhost");
    struct Case {
        const char* name;
        std::string host;
        bool trustTestCertificate;
        bool connects;
    };
    // The last case reaches the same machine by its number, but the certificate is made out to
    // "localhost", so the name check fails.
    for (const Case& c : {Case{"unknown issuer", "localhost", false, false},
                          Case{"trusted issuer, right name", "localhost", true, true},
                          Case{"trusted issuer, other name", "127.0.0.1", true, false}}) {
        SCOPED_TRACE(c.name);
        FakeService fake({true, certificate,
                          [](const json&) { return std::vector<std::string>{R"({"requestId":"$ID"})"}; }});
        GameLoop loop;
        Recorder rec{loop};
        auto options =
            rec.wire(loop.clientOptions("wss://" + c.host + ":" + std::to_string(fake.port()) + "/"));
        // The certificate signed itself, so it serves as its own issuer here.
        if (c.trustTestCertificate) options.extraCaPem = certificate.certPem;
        Client client(options);
        std::vector<json> answer;
        client.send(AccountDetailsRequest{}, rec.keep(answer));
        if (c.connects) {
            ASSERT_TRUE(loop.pumpUntil([&] { return answer.size() == 1; }));
            EXPECT_FALSE(protocol::isError(answer[0]));
            EXPECT_THAT(rec.availability, ElementsAre(true));
        } else {
            // At least one failure, because the client may try again before the test looks.
            ASSERT_TRUE(loop.pumpUntil([&] { return fake.tlsFailures() >= 1; }));
            loop.drain();
            EXPECT_TRUE(rec.availability.empty());
            // The WebSocket handshake comes after TLS, so none may be seen when the certificate is
            // rejected.
            EXPECT_EQ(fake.handshakes(), 0);
            EXPECT_TRUE(answer.empty());
        }
    }
}

TEST(BackendClient, DestroyingTheClientDropsPendingCallbacksAndLateWork) {
    GameLoop loop;
    Recorder rec{loop};
    LocalService local;
    local.start();
    // Outside the inner scope, so it can still be read, and would still be counted up, after the
    // client is gone.
    int called = 0;
    {
        Client client(rec.wire(loop.clientOptions(local.url())));
        ASSERT_TRUE(loop.pumpUntil([&] { return client.available(); }));
        client.send(device("short-lived"), [&](const json&) { ++called; });
        // Makes sure that the answer is queued before the scope ends, which is the case this test
        // is about.
        ASSERT_TRUE(loop.waitQueued(1));
    }
    loop.drain(); // the answer was already posted: it must find nothing to call
    EXPECT_EQ(called, 0);
}

TEST(BackendClient, AnAddressThatIsNotAWebsocketLeavesTheClientOfflineWithTimeOuts) {
    // A wrong scheme, no host, a port above 65535, and a port that is not a number.
    for (const char* url : {"http://127.0.0.1:1/", "ws://", "ws://host:99999/", "ws://host:12ab/"}) {
        SCOPED_TRACE(url);
        GameLoop loop;
        Recorder rec{loop};
        Client client(rec.wire(loop.clientOptions(url)));
        std::vector<json> answer;
        client.send(AccountDetailsRequest{}, rec.keep(answer));
        // The complaint in the log is the only immediate sign; neither construction nor send()
        // fails.
        ASSERT_TRUE(loop.pumpUntil([&] { return !rec.log.empty(); }));
        loop.advance(15000);
        client.update();
        // Requests are accepted and time out as with an unreachable service, so callers need no
        // separate path for a bad address.
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(protocol::errorCode(answer[0]), "timeout");
        EXPECT_TRUE(rec.availability.empty());
    }
}

} // namespace
