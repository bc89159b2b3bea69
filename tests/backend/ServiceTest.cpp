// The local game-backend service over its wire: what each request answers, how scores and profiles
// feed the leaderboards, and what it does with requests that are unauthenticated, malformed,
// oversized or aimed at another player's records, or come from a peer that never reads; reads
// while other players post; a database file the service must not touch.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Harness.hpp"
#include "WireClient.hpp"
#include "platform/backend/Protocol.hpp"
#include "server/Store.hpp"

namespace {

using namespace backend_test;
using nlohmann::json;
namespace protocol = platform::backend::protocol;

// Builds the frame without a requestId. WireClient::request has to supply one, since the service
// answers a frame that lacks it as malformed; a test that uses sendText instead must write its
// own.
json logEvent(const std::string& key, json attributes) {
    return {{"kind", "logEvent"}, {"eventKey", key}, {"attributes", std::move(attributes)}};
}
// The event key is not always the leaderboard's code: a score posted as "high_score" is read back
// under "top_score", while "match_game" serves as both. Mixing them up gets badRequest, not an
// empty listing.
json score(const std::string& key, int64_t value) {
    return logEvent(key, {{"score", value}});
}
// The count is passed on unchecked, so tests can ask for 0 or 101 entries. A count of another JSON
// type, such as "10" or 2.5, needs a request written out by hand.
json leaderboard(const std::string& code, int64_t count) {
    return {{"kind", "leaderboardData"},
            {"leaderboardShortCode", code},
            {"entryCount", count},
            {"social", false}};
}
// Takes any JSON because the service accepts two shapes: ownEntries({"a", "b"}) sends an array of
// codes, and ownEntries("a") sends one bare text.
json ownEntries(json codes) {
    return {{"kind", "leaderboardsEntries"}, {"leaderboards", std::move(codes)}};
}
json rename(const std::string& name) {
    return {{"kind", "changeUserDetails"}, {"displayName", name}};
}
// The data is a free JSON value rather than a typed record, which lets the error cases send a
// plain text or wrongly typed fields through the same helper.
json profile(json data) {
    return logEvent("update_profile", {{"profile_data", std::move(data)}});
}
// Player's call operator takes its request by value, so every use works on a copy and this shared
// constant stays as it is.
const json kAccountDetails = {{"kind", "accountDetails"}};

// One signed-in connection together with the answer its sign-in got. It owns the socket through
// the unique_ptr, so it can be moved but not copied, and the client goes away with it. Calling it
// sends one request and hands back the answer.
struct Player {
    std::unique_ptr<WireClient> wire;
    json auth;
    // Gives an empty text when the sign-in answer has no userId, so a failed sign-in shows up as a
    // failed comparison instead of an exception.
    std::string id() const { return auth.value("userId", ""); }
    json operator()(json request) { return wire->request(std::move(request)); }
};

// Opens a new connection on every call; the same device id leads to the same account. It uses
// EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
// After a refused sign-in the test therefore goes on with a Player whose id is empty.
Player signIn(LocalService& local, const std::string& deviceId) {
    Player p{std::make_unique<WireClient>(local.port()), {}};
    p.auth = p.wire->signIn(deviceId);
    EXPECT_FALSE(protocol::isError(p.auth)) << p.auth;
    return p;
}

// Records a failure without stopping the test, and prints the whole answer so that the error code
// can be read from the log.
void expectOk(const json& answer) {
    EXPECT_FALSE(protocol::isError(answer)) << answer;
}

// Accepts lower-case digits only, and counts characters rather than bytes encoded: 64 characters
// stand for 32 bytes.
bool isHex(const std::string& s, std::size_t size) {
    return s.size() == size && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Polls what only the service's own threads can bring about, for at most ten seconds.
bool eventually(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is asked before the clock, so one that already holds passes without a sleep.
    // It may be called again every 5 ms, so it should be cheap and change nothing.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A listing is in score order and its ranks are competition ranks.
void expectRanked(const json& data) {
    // Equal scores share a rank and the next lower score takes its position in the list. For
    // scores 500, 300, 300, 100 the ranks must be 1, 2, 2, 4: entry 3 differs from the one above,
    // so its rank is 3 + 1. An empty listing passes.
    for (std::size_t i = 0; i < data.size(); ++i) {
        const int64_t rank = data[i]["rank"];
        if (i == 0) {
            EXPECT_EQ(rank, 1);
            continue;
        }
        const int64_t above = data[i - 1]["score"], here = data[i]["score"];
        // A failed ASSERT leaves this helper only; the calling test carries on with its next
        // statement.
        ASSERT_GE(above, here) << "entry " << i;
        EXPECT_EQ(rank, here == above ? data[i - 1]["rank"].get<int64_t>() : int64_t(i) + 1) << "entry " << i;
    }
}

// Returns data.size() when the player is not listed, so callers must compare the result with the
// size before using it as an index.
std::size_t indexOf(const json& data, const std::string& userId) {
    for (std::size_t i = 0; i < data.size(); ++i)
        if (data[i]["userId"] == userId) return i;
    return data.size();
}

// A file that cannot be opened reads as empty, the same as an empty file. Callers that care about
// the difference check that the file exists first.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every test gets its own fixture object, and with it a new service on an empty database in a
// temporary folder. Nothing carries over between tests, so they can reuse device names and count
// players exactly. The 25 is the balance a new account starts with.
class BackendService : public ::testing::Test {
protected:
    void SetUp() override { local.start(); }
    LocalService local{25};
};

// The second sign-in uses another connection while the first is still open. The account has to be
// found by its device id, not by anything tied to the connection.
TEST_F(BackendService, DeviceAuthenticationKeepsOneAccountPerDevice) {
    Player first = signIn(local, "device-1");
    EXPECT_TRUE(first.auth["newPlayer"].get<bool>());
    EXPECT_TRUE(isHex(first.id(), 24)) << first.auth;
    EXPECT_TRUE(isHex(first.auth.value("authToken", ""), 64)) << first.auth;
    EXPECT_EQ(first.auth["scriptData"]["userProfile"]["data"], server::Store::defaultProfile());

    Player again = signIn(local, "device-1");
    EXPECT_FALSE(again.auth["newPlayer"].get<bool>());
    EXPECT_EQ(again.id(), first.id());
    // The player id is stable, but each of the two sign-ins hands out a token of its own.
    EXPECT_NE(again.auth["authToken"], first.auth["authToken"]);

    Player other = signIn(local, "device-2");
    EXPECT_NE(other.id(), first.id());
    // Reads the store inside the running service directly, past the wire. Three sign-ins from two
    // devices must leave two accounts.
    EXPECT_EQ(local.service().store().playerCount(), 2);
}

TEST_F(BackendService, EveryRequestKindAnswersForTheSignedInPlayer) {
    Player p = signIn(local, "device-kinds");

    json details = p(kAccountDetails);
    EXPECT_EQ(details["currency1"], 25) << "the starting balance";
    EXPECT_EQ(details["userId"], p.id());

    expectOk(p(rename("Mango417")));
    EXPECT_EQ(p(kAccountDetails)["displayName"], "Mango417");

    json empty = p(leaderboard("top_score", 10));
    expectOk(empty);
    // With no scores the two lists are present and empty, not left out, so a client can loop over
    // them without a check.
    EXPECT_EQ(empty["data"], json::array());
    EXPECT_EQ(empty["scriptData"]["leaderboardExtraData"], json::array());
    json none = p(ownEntries({"top_score"}));
    expectOk(none);
    EXPECT_FALSE(none.contains("top_score")) << "no score yet, so no entry: " << none;

    expectOk(p(score("high_score", 1200)));
    json mine = p(ownEntries("top_score")); // one code given as a text
    EXPECT_EQ(mine["top_score"]["score"], 1200);
    EXPECT_EQ(mine["top_score"]["rank"], 1);
    EXPECT_EQ(mine["top_score"]["userName"], "Mango417");
    EXPECT_FALSE(mine.contains("match_game"));

    // Sent as a nested record and expected back from the store equal in every field, including the
    // empty moves list. JSON objects compare by content, so the order of the keys does not matter.
    const json timed = {{"score", 88},
                        {"gameHash2", std::string(64, 'a')},
                        {"timeStamp2", 1700000000},
                        {"data", {{"id", "g1"}, {"phase", "end"}, {"moves", json::array()}}}};
    expectOk(p(logEvent("timedGame_log", {{"timedGame", timed}})));
    EXPECT_EQ(local.service().store().timedGameLogs(p.id()), std::vector<json>{timed});

    // "extra" stands beside the usual profile fields to show that a field the service has no rule
    // for is stored with the rest instead of being dropped.
    const json stored = {
        {"avatarNum", 104}, {"gamePackId", 100}, {"gamesPlayed", 9}, {"wins", 2}, {"extra", "kept"}};
    expectOk(p(profile(stored)));
    EXPECT_EQ(local.service().store().player(p.id())->profile, stored);

    expectOk(p({{"kind", "pushRegistration"}, {"deviceOS", "FCM"}, {"pushId", "token-abc"}}));
    EXPECT_EQ(local.service().store().pushIds(p.id()), std::vector<std::string>{"token-abc"});
}

TEST_F(BackendService, OnlyTheBestScoreCountsOnEachLeaderboard) {
    Player p = signIn(local, "device-best");
    // The best value, 500, is neither the first nor the last one posted. Keeping the first score
    // would give 300, keeping the latest would give 200, and either would fail below.
    for (int64_t value : {300, 100, 500, 200})
        expectOk(p(score("high_score", value)));
    expectOk(p(score("match_game", 40)));
    expectOk(p(score("match_game", 30)));

    json mine = p(ownEntries({"top_score", "match_game"}));
    EXPECT_EQ(mine["top_score"]["score"], 500);
    EXPECT_EQ(mine["match_game"]["score"], 40);
    json top = p(leaderboard("top_score", 10));
    ASSERT_EQ(top["data"].size(), 1u) << "one entry per player, however many posts";
    EXPECT_EQ(top["data"][0]["score"], 500);
}

// The scores are a 300, b 500, c 300 and d 100, which must list as b, a, c, d with ranks 1, 2, 2,
// 4.
TEST_F(BackendService, LeaderboardsListPlayersByScoreWithSharedRanksWinsAndAvatars) {
    Player a = signIn(local, "device-a");
    Player b = signIn(local, "device-b");
    Player c = signIn(local, "device-c");
    Player d = signIn(local, "device-d");
    expectOk(a(profile({{"avatarNum", 7}, {"wins", 3}})));
    expectOk(d(profile({{"gamesPlayed", 1}}))); // no avatar chosen
    // The order of these posts matters: a reaches 300 before c does, and the listing must keep
    // that order for the tie.
    expectOk(a(score("high_score", 300)));
    expectOk(b(score("high_score", 500)));
    expectOk(c(score("high_score", 300)));
    expectOk(d(score("high_score", 100)));
    // Higher than every score on the other leaderboard. If the two were mixed, d would come first
    // below instead of last.
    expectOk(d(score("match_game", 999)));

    json top3 = a(leaderboard("top_score", 3));
    ASSERT_EQ(top3["data"].size(), 3u) << top3;
    EXPECT_EQ(top3["leaderboardShortCode"], "top_score");
    std::vector<std::string> ids;
    std::vector<int64_t> ranks;
    for (const auto& e : top3["data"]) {
        ids.push_back(e["userId"]);
        ranks.push_back(e["rank"]);
    }
    // Equal scores share a rank and stay in the order they were reached.
    EXPECT_EQ(ids, (std::vector<std::string>{b.id(), a.id(), c.id()}));
    EXPECT_EQ(ranks, (std::vector<int64_t>{1, 2, 2}));
    EXPECT_EQ(top3["data"][1]["wins"], 3);
    // b never sent a profile, so its wins come from the default one.
    EXPECT_EQ(top3["data"][0]["wins"], 0);

    const json& extra = top3["scriptData"]["leaderboardExtraData"];
    ASSERT_EQ(extra.size(), 3u);
    // The extra data runs parallel to the listing, so index 1 is a again. Of a's profile only the
    // avatar is handed to other players here; the 3 wins appear in the listing entry instead.
    EXPECT_EQ(extra[1], (json{{"userId", a.id()}, {"profile", {{"avatarNum", 7}}}}));
    EXPECT_EQ(extra[2]["profile"]["avatarNum"], 1) << "a new player's profile has avatar 1";

    json all = a(leaderboard("top_score", 10));
    ASSERT_EQ(all["data"].size(), 4u);
    EXPECT_EQ(all["data"][3]["rank"], 4);
    // d's stored profile has no avatarNum, so the entry carries the user id alone, without an
    // empty profile record.
    EXPECT_EQ(all["scriptData"]["leaderboardExtraData"][3], (json{{"userId", d.id()}}));
    EXPECT_EQ(c(ownEntries({"top_score"}))["top_score"]["rank"], 2);

    json timed = a(leaderboard("match_game", 10));
    ASSERT_EQ(timed["data"].size(), 1u) << "the two leaderboards are kept apart";
    EXPECT_EQ(timed["data"][0]["userId"], d.id());
}

TEST_F(BackendService, RepeatedLeaderboardReadsShowEachChangeAsSoonAsItIsAnswered) {
    Player reader = signIn(local, "device-reader");
    Player rival = signIn(local, "device-rival");
    expectOk(reader(score("high_score", 100)));
    // Each call of these two lambdas sends a new request and returns a copy of the part asked for,
    // so nothing refers to the answer after it is gone. Two calls in a row are two separate reads.
    auto head = [&] { return reader(leaderboard("top_score", 10))["data"]; };
    auto avatars = [&] { return reader(leaderboard("top_score", 10))["scriptData"]["leaderboardExtraData"]; };
    ASSERT_EQ(head().size(), 1u);
    ASSERT_EQ(head().size(), 1u); // read twice, so the second may come from what the first left behind

    // The rival changes things on one connection and the reader looks on another, with no wait
    // between them. The rival's answer is the only signal that the change must now be visible.
    expectOk(rival(score("high_score", 200)));
    ASSERT_EQ(head().size(), 2u);
    EXPECT_EQ(head()[0]["userId"], rival.id());
    expectOk(rival(rename("Rival")));
    EXPECT_EQ(head()[0]["userName"], "Rival");
    expectOk(rival(profile({{"avatarNum", 6}, {"wins", 4}})));
    EXPECT_EQ(head()[0]["wins"], 4);
    EXPECT_EQ(avatars()[0]["profile"]["avatarNum"], 6);
    expectOk(reader(score("high_score", 300)));
    EXPECT_EQ(head()[0]["userId"], reader.id());
    // Asked after many reads of ten entries. An answer remembered without regard to its count
    // would bring back two entries here.
    EXPECT_EQ(reader(leaderboard("top_score", 1))["data"].size(), 1u) << "each count has its own answer";
}

TEST_F(BackendService, AConnectionMayOnlyAuthenticateUntilItHasAPlayer) {
    // This connection proves the key but sends no deviceAuthentication, which leaves it connected
    // with no player behind it.
    WireClient wire(local.port());
    ASSERT_EQ(wire.handshake(kApiKey, kApiSecret)["kind"], "ready");
    for (const json& request :
         {kAccountDetails, rename("Nobody"), leaderboard("top_score", 10), ownEntries({"top_score"}),
          score("high_score", 1), json{{"kind", "pushRegistration"}, {"deviceOS", "FCM"}, {"pushId", "x"}}}) {
        json answer = wire.request(request);
        EXPECT_EQ(protocol::errorCode(answer), "notAuthenticated") << request;
        EXPECT_EQ(answer.size(), 2u) << "requestId and error only: " << answer;
    }
    // The store is checked as well as the answers: a refused rename must not have created a
    // player, nor a refused score an entry.
    EXPECT_EQ(local.service().store().playerCount(), 0);
    EXPECT_EQ(local.service().store().top("top_score", 10).size(), 0u);
}

TEST_F(BackendService, MalformedAndHostileRequestsGetErrorAnswersAndChangeNothing) {
    Player p = signIn(local, "device-hostile");
    expectOk(p(rename("Steady")));
    // The name and the score of 700 are the known state that the end of the test compares with,
    // after every bad request has been answered.
    expectOk(p(score("high_score", 700)));

    struct Case {
        json request;
        const char* code;
    };
    // These go through the Player, so each frame is sound JSON with a requestId and only its
    // content is wrong. badRequest means a known kind with an unacceptable field, unknownRequest a
    // kind the service does not have, and malformed no kind at all. Sizes count as well as types:
    // nine leaderboard codes are refused even though each one is valid.
    const std::vector<Case> cases = {
        {{{"kind", "leaderboardData"}, {"leaderboardShortCode", "top_score"}, {"entryCount", "10"}},
         "badRequest"},
        {leaderboard("top_score", 0), "badRequest"},
        {leaderboard("top_score", 101), "badRequest"},
        {{{"kind", "leaderboardData"}, {"leaderboardShortCode", "top_score"}, {"entryCount", 2.5}},
         "badRequest"},
        {leaderboard("players; --", 10), "badRequest"},
        {{{"kind", "leaderboardData"},
          {"leaderboardShortCode", "top_score"},
          {"entryCount", 5},
          {"social", "yes"}},
         "badRequest"},
        {logEvent("high_score", {{"score", "99999"}}), "badRequest"},
        {score("high_score", -1), "badRequest"},
        {score("high_score", 1'000'000'000'000), "badRequest"},
        {logEvent("high_score", {{"score", 9000.5}}), "badRequest"},
        {logEvent("high_score", json::object()), "badRequest"},
        {{{"kind", "logEvent"}, {"eventKey", "high_score"}, {"attributes", json::array({9000})}},
         "badRequest"},
        {logEvent("drop_everything", {{"score", 1}}), "badRequest"},
        {{{"kind", "logEvent"}, {"eventKey", 5}, {"attributes", json::object()}}, "badRequest"},
        {rename(std::string(65, 'x')), "badRequest"},
        {{{"kind", "changeUserDetails"}, {"displayName", 42}}, "badRequest"},
        {{{"kind", "changeUserDetails"}}, "badRequest"},
        {profile("not a record"), "badRequest"},
        {profile({{"wins", "many"}}), "badRequest"},
        {profile({{"avatarNum", -3}}), "badRequest"},
        {profile({{"blob", std::string(5000, 'z')}}), "badRequest"},
        {logEvent("timedGame_log", {{"timedGame", {{"blob", std::string(40000, 'z')}}}}), "badRequest"},
        {ownEntries(json::array()), "badRequest"},
        {ownEntries(json::array({"top_score", "top_score", "top_score", "top_score", "top_score", "top_score",
                                 "top_score", "top_score", "top_score"})),
         "badRequest"},
        {ownEntries({"nope"}), "badRequest"},
        {{{"kind", "pushRegistration"}, {"deviceOS", "FCM"}, {"pushId", std::string(600, 'p')}},
         "badRequest"},
        {{{"kind", "deviceAuthentication"}, {"deviceId", ""}}, "badRequest"},
        {{{"kind", "deviceAuthentication"}, {"deviceId", json::object()}}, "badRequest"},
        {{{"kind", "deleteEverything"}}, "unknownRequest"},
        {{{"nokind", true}}, "malformed"},
    };
    for (const Case& c : cases) {
        json answer = p(c.request);
        // Some requests hold tens of thousands of characters, so the failure message shows the
        // first 200 only.
        EXPECT_EQ(protocol::errorCode(answer), c.code) << c.request.dump().substr(0, 200) << " -> " << answer;
        EXPECT_TRUE(answer.contains("requestId")) << answer;
    }

    // Frames that are not requests at all.
    struct RawCase {
        // The frame is sent exactly as written. namesRequest says whether the service can take a
        // usable requestId from it: the number 42 does not count, nor does a text of 100
        // characters, while the frame that is cut short still names "r1".
        std::string frame;
        bool namesRequest;
    };
    // These texts are written by hand because a json object could not produce them: it holds a key
    // once and always serialises to complete JSON.
    const std::vector<RawCase> raw = {
        {R"({"requestId":"r1","kind":"accountDetails")", true}, // cut short
        {R"(["accountDetails"])", false},
        {"null", false},
        {R"({"requestId":42,"kind":"accountDetails"})", false},
        {R"({"requestId":")" + std::string(100, 'i') + R"(","kind":"accountDetails"})", false},
        {R"({"kind":"accountDetails"})", false},
        {R"({"requestId":"r2","kind":"accountDetails","x":)" + std::string(100, '[') + std::string(100, ']') +
             "}",
         true},
        // Read only up to the NUL, this would be a good request.
        {R"({"requestId":"r4","kind":"accountDetails"})" + std::string(1, '\0') +
             R"({"kind":"changeUserDetails"})",
         true},
        // Each end could take a different one of the two kinds: neither runs.
        {R"({"requestId":"r5","kind":"accountDetails","kind":"changeUserDetails","displayName":"Hijacked"})",
         true},
        {R"({"requestId":"r6","requestId":"r7","kind":"accountDetails"})", true},
    };
    for (const RawCase& c : raw) {
        // sendText adds nothing to the frame, whereas request would put in a requestId of its own
        // and spoil the cases that lack one.
        p.wire->sendText(c.frame);
        json answer = p.wire->readJson();
        EXPECT_EQ(protocol::errorCode(answer), "malformed") << c.frame << " -> " << answer;
        EXPECT_EQ(answer.contains("requestId"), c.namesRequest) << answer;
        // An error answer takes one of two shapes. With a usable id it carries requestId and no
        // "error" kind, so the client can match it to its request; without one, as for the frame
        // null, it is marked with kind "error" instead.
        EXPECT_EQ(answer.value("kind", "") == "error", !c.namesRequest) << answer;
    }
    // Sent as a binary message because WebSocket text messages must be valid UTF-8. The bytes ff
    // and fe never occur in UTF-8, so the display name cannot be decoded.
    p.wire->sendBinary("{\"requestId\":\"r3\",\"kind\":\"changeUserDetails\",\"displayName\":\"\xff\xfe\"}");
    EXPECT_EQ(protocol::errorCode(p.wire->readJson()), "malformed") << "invalid UTF-8";

    // Still serving, and nothing of the player's changed.
    EXPECT_EQ(p(kAccountDetails)["displayName"], "Steady");
    EXPECT_EQ(p(ownEntries({"top_score"}))["top_score"]["score"], 700);
    EXPECT_EQ(local.service().store().player(p.id())->profile, server::Store::defaultProfile());
    EXPECT_TRUE(local.service().store().timedGameLogs(p.id()).empty());
    EXPECT_EQ(local.service().store().playerCount(), 1);
}

// There are two limits with different results. A frame of about 70 KB is answered with tooLarge
// and the connection lives on; one of about 2 MB ends the connection.
TEST_F(BackendService, OversizedFramesAreRefusedAndTheServiceCarriesOn) {
    Player p = signIn(local, "device-big");
    json big = rename("x");
    big["padding"] = std::string(70 * 1024, 'p');
    // Set by hand because sendText does not add one. The error answer must still repeat it,
    // although the request itself is refused.
    big["requestId"] = "big1";
    p.wire->sendText(big.dump());
    json answer = p.wire->readJson();
    EXPECT_EQ(protocol::errorCode(answer), "tooLarge");
    EXPECT_EQ(answer["requestId"], "big1");
    expectOk(p(kAccountDetails));

    big["padding"] = std::string(2 * 1024 * 1024, 'p');
    try {
        p.wire->sendText(big.dump());
    } catch (const std::exception&) {
        // The service may hang up before the whole frame is written.
    }
    // An empty optional from readText means that the connection has ended, so no answer came for
    // the second frame.
    EXPECT_FALSE(p.wire->readText().has_value()) << "above the hard cap the connection is closed";

    Player next = signIn(local, "device-big");
    EXPECT_EQ(next.id(), p.id());
    // The name is still empty after two oversized renames, so neither was carried out, not even
    // the one that was answered.
    EXPECT_EQ(next(kAccountDetails)["displayName"], "");
}

TEST_F(BackendService, SqlLookingTextIsStoredAsTextAndNothingElse) {
    const std::string name = "Robert'); DROP TABLE players;--";
    // Pasted into a quoted SQL comparison, this id would close the quote and add a condition that
    // is true for every row. Any account could then match it.
    const std::string deviceId = "dev' OR '1'='1";
    Player p = signIn(local, deviceId);
    Player bystander = signIn(local, "device-bystander");
    expectOk(bystander(score("high_score", 10)));
    expectOk(p(rename(name)));
    expectOk(p(score("high_score", 20)));

    EXPECT_EQ(p(kAccountDetails)["displayName"], name);
    json top = bystander(leaderboard("top_score", 10));
    ASSERT_EQ(top["data"].size(), 2u);
    EXPECT_EQ(top["data"][0]["userName"], name);
    // The table still exists and holds exactly the two accounts, whatever the stored name looks
    // like.
    EXPECT_EQ(local.service().store().playerCount(), 2);
    EXPECT_EQ(signIn(local, deviceId).id(), p.id()) << "the quoted device id finds only its own account";
}

TEST_F(BackendService, APlayerWritesOnlyTheirOwnRecords) {
    Player victim = signIn(local, "device-victim");
    expectOk(victim(rename("Victim")));
    expectOk(victim(score("high_score", 50)));
    Player attacker = signIn(local, "device-attacker");

    // Ids of the victim planted everywhere a naive service might look for "whose record".
    json post = score("high_score", 99999);
    post["userId"] = victim.id();
    post["playerId"] = victim.id();
    // The id also goes inside the attributes, next to the score, since a handler may read from
    // that level rather than from the top of the request.
    post["attributes"]["userId"] = victim.id();
    // The request succeeds: the extra ids are ignored, not refused. The score goes to the player
    // signed in on this connection, which the checks below confirm from both sides.
    expectOk(attacker(post));
    json name = rename("Hijacked");
    name["userId"] = victim.id();
    expectOk(attacker(name));
    json prof = profile({{"avatarNum", 9}, {"userId", victim.id()}});
    prof["userId"] = victim.id();
    expectOk(attacker(prof));

    EXPECT_EQ(victim(kAccountDetails)["displayName"], "Victim");
    EXPECT_EQ(victim(ownEntries({"top_score"}))["top_score"]["score"], 50);
    EXPECT_EQ(local.service().store().player(victim.id())->profile, server::Store::defaultProfile());
    EXPECT_EQ(attacker(kAccountDetails)["displayName"], "Hijacked");
    EXPECT_EQ(attacker(ownEntries({"top_score"}))["top_score"]["score"], 99999);

    // Nor can a connection take the victim's session over without the victim's token.
    WireClient guess(local.port());
    // The third argument is where a session token goes, and here it holds a player id. The
    // handshake itself still succeeds because the key is right, but nothing is resumed and the
    // connection has no player.
    json verdict = guess.handshake(kApiKey, kApiSecret, victim.id());
    EXPECT_EQ(verdict["resumed"], false);
    EXPECT_EQ(protocol::errorCode(guess.request(kAccountDetails)), "notAuthenticated");
}

TEST_F(BackendService, DataSurvivesARestart) {
    std::string userId, token;
    const json stored = {{"avatarNum", 203}, {"gamePackId", 200}, {"gamesPlayed", 4}, {"wins", 1}};
    {
        // The player lives in an inner scope so that its connection is closed before the service
        // stops. The id and the token are copied out because they are needed after the restart.
        Player p = signIn(local, "device-lasting");
        userId = p.id();
        token = p.auth["authToken"];
        expectOk(p(rename("Lasting")));
        expectOk(p(score("high_score", 4096)));
        expectOk(p(profile(stored)));
    }
    // The port is handed back to start so that the service returns at the same address. The
    // LocalService keeps its temporary folder through the stop, so the second start opens the same
    // database file.
    const uint16_t port = local.port();
    local.stop();
    local.start(port);

    // The session token still names the player...
    WireClient resumed(local.port());
    // The token alone is enough to restore the player: the next request is answered without a
    // deviceAuthentication on this connection.
    EXPECT_EQ(resumed.handshake(kApiKey, kApiSecret, token)["resumed"], true);
    EXPECT_EQ(resumed.request(kAccountDetails)["userId"], userId);

    // ...and signing in again finds everything where it was.
    Player p = signIn(local, "device-lasting");
    EXPECT_EQ(p.id(), userId);
    EXPECT_FALSE(p.auth["newPlayer"].get<bool>());
    EXPECT_EQ(p.auth["scriptData"]["userProfile"]["data"], stored);
    EXPECT_EQ(p(kAccountDetails)["displayName"], "Lasting");
    json top = p(leaderboard("top_score", 10));
    ASSERT_EQ(top["data"].size(), 1u);
    EXPECT_EQ(top["data"][0]["score"], 4096);
    EXPECT_EQ(top["data"][0]["wins"], 1);
}

TEST_F(BackendService, TheHandshakeRefusesAnyoneWhoCannotProveTheSecret) {
    struct Case {
        const char* name;
        // A function rather than a fixed text, because a proof can be computed only after the
        // service has sent the nonce for that connection.
        std::function<std::string(const std::string& nonce)> hello;
    };
    const std::vector<Case> cases = {
        {"wrong secret",
         [](const std::string& nonce) {
             return json{{"kind", "authenticate"},
                         {"apiKey", kApiKey},
                         {"hmac", protocol::hmacSha256Hex("guess", nonce)}}
                 .dump();
         }},
        {"the secret itself instead of the proof",
         [](const std::string&) {
             return json{{"kind", "authenticate"}, {"apiKey", kApiKey}, {"hmac", kApiSecret}}.dump();
         }},
        {"wrong key",
         [](const std::string& nonce) {
             // The proof is right for the secret and only the key's name is wrong, so the service
             // has to check both.
             return json{{"kind", "authenticate"},
                         {"apiKey", "Other"},
                         {"hmac", protocol::hmacSha256Hex(kApiSecret, nonce)}}
                 .dump();
         }},
        {"a request instead of the handshake",
         [](const std::string&) {
             return json{{"kind", "accountDetails"}, {"requestId", "1"}}.dump();
         }},
        {"not JSON", [](const std::string&) { return std::string("hello?"); }},
        {"a good proof with a NUL and more after it",
         [](const std::string& nonce) {
             // The NUL is added to a std::string, which counts it as a character, so the frame
             // goes out whole with "{}" after it. A reader that stopped at the NUL would see a
             // valid handshake.
             return json{{"kind", "authenticate"},
                         {"apiKey", kApiKey},
                         {"hmac", protocol::hmacSha256Hex(kApiSecret, nonce)}}
                        .dump() +
                    '\0' + "{}";
         }},
        {"a good proof that names its kind twice",
         [](const std::string& nonce) {
             // Written as text because a json object keeps a key only once. A parser that lets the
             // second kind win would take this for a good handshake, since the key and the proof
             // are both right.
             return R"({"kind":"accountDetails","kind":"authenticate","apiKey":")" + std::string(kApiKey) +
                    R"(","hmac":")" + protocol::hmacSha256Hex(kApiSecret, nonce) + R"("})";
         }},
    };
    std::size_t refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WireClient wire(local.port());
        json challenge = wire.readJson();
        ASSERT_EQ(challenge["kind"], "challenge");
        EXPECT_TRUE(isHex(challenge.value("nonce", ""), 64));
        wire.sendText(c.hello(challenge["nonce"]));
        json verdict = wire.readJson();
        EXPECT_EQ(verdict["kind"], "refused");
        EXPECT_EQ(protocol::errorCode(verdict), "badCredentials");
        EXPECT_FALSE(wire.readText().has_value()) << "and the connection is closed";
        // The expected count is raised before the comparison, so the cases run 1, 2, 3 and so on.
        // A refusal counted twice or not at all fails at its own case.
        EXPECT_EQ(local.service().refusedCount(), ++refused);
    }
    // A proof made for one connection's nonce is worthless on the next.
    WireClient first(local.port());
    // This handshake has to succeed first, so that the proof repeated below is known to be good
    // for the nonce it was made for.
    ASSERT_EQ(first.handshake(kApiKey, kApiSecret)["kind"], "ready");
    WireClient replay(local.port());
    // Each connection begins with the service's challenge, so it must be read before the verdict
    // can be. Its nonce is left unused on purpose: the reply is made from the first connection's
    // nonce.
    ASSERT_EQ(replay.readJson()["kind"], "challenge");
    replay.sendText(json{{"kind", "authenticate"},
                         {"apiKey", kApiKey},
                         {"hmac", protocol::hmacSha256Hex(kApiSecret, first.lastNonce())}}
                        .dump());
    EXPECT_EQ(replay.readJson()["kind"], "refused");
}

TEST_F(BackendService, APushReachesEveryConnectionPastTheHandshake) {
    Player a = signIn(local, "device-push-a");
    WireClient b(local.port());
    ASSERT_EQ(b.handshake(kApiKey, kApiSecret)["kind"], "ready"); // connected, not signed in yet
    WireClient stranger(local.port());                            // never proves the key
    // Reading the challenge makes sure that this connection is already being served when the push
    // goes out, so its absence from the count is not a matter of timing.
    ASSERT_EQ(stranger.readJson()["kind"], "challenge");

    // The result is the number of connections reached: a and b count, and the stranger, still in
    // its handshake, does not.
    EXPECT_EQ(local.service().pushMessage("Maintenance", "Back in 5 minutes"), 2u);
    for (WireClient* wire : {a.wire.get(), &b}) {
        json message = wire->readJson();
        EXPECT_EQ(message["kind"], "message");
        EXPECT_EQ(message["data"], (json{{"title", "Maintenance"}, {"body", "Back in 5 minutes"}}));
    }
}

TEST(BackendStore, OwnEntryRanksAgreeWithTheListing) {
    TempDir dir;
    server::Store store((dir.path() / "ranks.db").string());
    store.addSyntheticPlayers(300, 7);
    auto top = store.top("top_score", 100);
    ASSERT_EQ(top.size(), 100u);
    for (std::size_t i = 0; i < top.size(); ++i) {
        // Asks for each player's rank singly and compares it with the listing. A tie is where the
        // two could differ: if entries 4 and 5 share a score, both ways must give them the same
        // rank.
        auto own = store.entry("top_score", top[i].userId);
        ASSERT_TRUE(own.has_value());
        EXPECT_EQ(own->rank, top[i].rank) << "entry " << i;
        EXPECT_EQ(own->score, top[i].score);
        if (i > 0) {
            EXPECT_GE(top[i - 1].score, top[i].score);
        }
    }
}

// The listing of a leaderboard's head is kept in memory; a read longer than it always goes to the
// database, so the two must agree after every change that can show in the head.
TEST(BackendStore, TheLeaderboardHeadFollowsEveryChangeThatShowsInIt) {
    TempDir dir;
    server::Store store((dir.path() / "head.db").string());
    store.addSyntheticPlayers(150, 11);
    auto fresh = [&](const std::string& device) {
        return store.signInDevice(device, "Android", device).player.id;
    };
    // Reads 100 entries and then 101, which is one more than the head in memory holds, and
    // compares the first 100 of both. The fields include the name, wins and avatar, because a
    // rename or a new profile changes the listing without touching any score.
    auto expectHeadCurrent = [&](const char* step) {
        auto head = store.top("top_score", 100);
        auto longer = store.top("top_score", 101);
        ASSERT_EQ(head.size(), 100u) << step;
        for (std::size_t i = 0; i < head.size(); ++i) {
            const auto& a = head[i];
            const auto& b = longer[i];
            ASSERT_EQ(std::tie(a.userId, a.userName, a.rank, a.score, a.wins, a.avatarNum),
                      std::tie(b.userId, b.userName, b.rank, b.score, b.wins, b.avatarNum))
                << step << ", entry " << i;
        }
    };
    expectHeadCurrent("seeded");
    // A copy taken before the first change. The steps work out their scores from it, so their
    // targets stay fixed while the real listing moves.
    const auto before = store.top("top_score", 100);
    const std::string listed = before[40].userId;
    const std::string last = before[99].userId;
    // Position 120 of 150 lies outside the 100 entries of the head, but the player does have a
    // score, unlike the newcomer.
    const std::string unlisted = store.top("top_score", 150)[120].userId;
    const std::string newcomer = fresh("newcomer");

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps run in this order on one store and build on each other. The unlisted player first
    // gains a single point and then takes the score that was at index 10. Posting 0 for the last
    // listed player checks that a lower score leaves the best one standing.
    const std::vector<Step> steps = {
        {"a listed player climbs", [&] { store.recordScore("top_score", listed, before[0].score + 1); }},
        {"a newcomer ties the last listed score",
         [&] { store.recordScore("top_score", newcomer, before[99].score); }},
        {"an unlisted player improves but stays out",
         [&] { store.recordScore("top_score", unlisted, store.entry("top_score", unlisted)->score + 1); }},
        {"an unlisted player enters", [&] { store.recordScore("top_score", unlisted, before[10].score); }},
        {"the last listed player improves by nothing", [&] { store.recordScore("top_score", last, 0); }},
        {"a listed player is renamed", [&] { store.setDisplayName(listed, "Renamed"); }},
        {"a listed player's profile changes",
         [&] {
             store.storeProfile(listed, {{"avatarNum", 9}, {"wins", 12}});
         }},
        {"a score on the other leaderboard", [&] { store.recordScore("match_game", newcomer, 999999); }},
    };
    for (const Step& step : steps) {
        step.change();
        // Checked after every step, not once at the end, because a later change could bring the
        // head up to date again and hide an earlier miss.
        expectHeadCurrent(step.name);
    }
    // The first step put this player one point above the old leader. The later steps only reach
    // the scores once held at index 99 and index 10, so the first place must not have moved.
    EXPECT_EQ(store.top("top_score", 1)[0].userId, listed);
    EXPECT_EQ(store.top("top_score", 1)[0].userName, "Renamed");
    EXPECT_EQ(store.top("top_score", 1)[0].avatarNum, 9);
}

// Posts are committed in batches by the store's writer while reads are served from the leaderboard
// head in memory: a read made once a post is answered must show it, in SQL's order, even while
// other players keep posting scores that reshuffle the head.
TEST_F(BackendService, AReadAfterAnAnsweredPostShowsItWhileOthersKeepPosting) {
    local.service().store().addSyntheticPlayers(150, 3);
    // Adding 3 to the atomic is one indivisible step that returns the new value, so no two threads
    // are given the same score: 1000003, 1000006 and so on. The only tie is the one the twin makes
    // on purpose.
    std::atomic<int64_t> nextScore = 1'000'000;
    std::atomic<bool> stop = false;
    std::atomic<int> rivalPosts = 0, rivalErrors = 0;
    std::vector<std::thread> rivals;
    for (int r = 0; r < 3; ++r)
        rivals.emplace_back([&, r] {
            // Each thread signs in on its own connection, as a player of its own. Its scores
            // always rise, so every accepted post changes the listing.
            Player rival = signIn(local, "device-rival-" + std::to_string(r));
            while (!stop) {
                if (protocol::isError(rival(score("high_score", nextScore += 3)))) ++rivalErrors;
                ++rivalPosts;
            }
        });

    Player me = signIn(local, "device-me");
    Player twin = signIn(local, "device-twin");
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The rivals are three players however often they post. Together with the twin they can
        // put at most four entries above this one, so they cannot push it out of a listing of 100.
        const int64_t mine = nextScore += 3;
        expectOk(me(score("high_score", mine)));
        json top = twin(leaderboard("top_score", 100))["data"];
        ASSERT_EQ(top.size(), 100u);
        expectRanked(top);
        const std::size_t at = indexOf(top, me.id());
        ASSERT_LT(at, top.size()) << "my answered post is not listed";
        EXPECT_EQ(top[at]["score"], mine);

        // The same score reached later lists after it, at the same rank.
        expectOk(twin(score("high_score", mine)));
        top = me(leaderboard("top_score", 100))["data"];
        expectRanked(top);
        const std::size_t first = indexOf(top, me.id()), second = indexOf(top, twin.id());
        ASSERT_LT(second, top.size());
        // No other player ever holds this score, so nothing can stand between the two. The twin
        // reached it second and must come directly after, even if rivals have moved both further
        // down by now.
        EXPECT_EQ(second, first + 1);
        EXPECT_EQ(top[second]["rank"], top[first]["rank"]);
    }
    // The rivals must have ended before the final comparison. A post that landed between its two
    // reads would make them differ for no fault of the head.
    stop = true;
    for (auto& t : rivals)
        t.join();
    // Shows that the rivals did post, since without them the rounds above would prove nothing
    // about reads during writes.
    EXPECT_GT(rivalPosts.load(), 0);
    EXPECT_EQ(rivalErrors.load(), 0);

    // What the head in memory lists is what SQL lists.
    auto& store = local.service().store();
    auto head = store.top("top_score", 100);
    auto longer = store.top("top_score", 101);
    ASSERT_EQ(head.size(), 100u);
    for (std::size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(std::tie(head[i].userId, head[i].rank, head[i].score),
                  std::tie(longer[i].userId, longer[i].rank, longer[i].score))
            << "entry " << i;
}

// Every answer of a peer that never reads waits in the service's memory; the peer is dropped well
// before that grows large, and what was queued for it goes with it.
TEST_F(BackendService, APeerThatNeverReadsIsDroppedAndItsQueuedAnswersFreed) {
    auto& store = local.service().store();
    store.addSyntheticPlayers(100, 5);
    for (const auto& e : store.top("top_score", 100)) // long names: answers of about 20 KB
        store.setDisplayName(e.userId, std::string(60, 'n') + e.userId.substr(0, 4));
    Player steady = signIn(local, "device-steady");
    Player sink = signIn(local, "device-sink");
    // Both connections are counted before the flood, so that a count of 1 later on can only mean
    // that one was dropped.
    ASSERT_EQ(local.service().connectionCount(), 2u);

    // Fewer answers than the cap on unread frames, but megabytes of them.
    json read = leaderboard("top_score", 100);
    // The answers are read by nobody. At more than 16000 bytes each, 240 of them come to over 3.8
    // million bytes.
    for (int i = 0; i < 240; ++i) {
        read["requestId"] = "sink" + std::to_string(i);
        try {
            sink.wire->sendText(read.dump());
        } catch (const std::exception&) {
            break; // already dropped
        }
    }
    // The client's end of the sink is still open at this point, so it is the service that must
    // have hung up. It does so on its own threads, hence the polling.
    EXPECT_TRUE(eventually([&] { return local.service().connectionCount() == 1; }))
        << "the sink is still served";
    // The steady player has no request open, so whatever is still queued belongs to the dropped
    // peer. The total must return to exactly zero.
    EXPECT_TRUE(eventually([&] { return local.service().queuedBytes() == 0; }))
        << local.service().queuedBytes() << " bytes still queued";

    // The other player is served as before. The size of this answer also confirms the premise of
    // the test, because the sink asked for the same listing.
    json answer = steady(leaderboard("top_score", 100));
    expectOk(answer);
    EXPECT_EQ(answer["data"].size(), 100u);
    EXPECT_GT(answer.dump().size(), 16000u) << "each answer the sink left unread is this large";
}

// A file of a newer version is refused as it is: not even its journal mode changes, and a log not
// yet checked into the file stays as it was, with its index.
TEST(BackendStore, AFileOfANewerVersionIsRefusedWithoutATouch) {
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged ? "with a write-ahead log" : "with a rollback journal");
        TempDir dir;
        const auto path = dir.path() / "newer.db";
        {
            // Made with SQLite directly, since the store writes files of its own version. The
            // inner scope closes the database before its bytes are recorded.
            SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            if (logged) {
                // As a newer service leaves it when it stops without a checkpoint: every change
                // since the log began, the version included, is in the log alone.
                db.exec("PRAGMA journal_mode = WAL");
                // SQLite normally copies the log into the file and deletes the log when the last
                // connection closes. This setting turns that off, so the log and its index remain
                // on disk.
                ASSERT_EQ(sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr),
                          SQLITE_OK);
            }
            db.exec("CREATE TABLE players(id TEXT PRIMARY KEY, future TEXT)");
            for (int i = 0; i < 20; ++i)
                db.exec("INSERT INTO players VALUES('p" + std::to_string(i) + "', '" + std::string(1000, 'x') +
                        "')");
            db.exec("PRAGMA user_version = 2");
        }
        // Maps each suffix to the bytes of that file, with the empty suffix for the database
        // itself. A file that does not exist gets no entry, and that absence is checked later too.
        std::map<std::string, std::string> before;
        for (const char* side : {"", "-wal", "-shm"})
            if (std::filesystem::exists(path.string() + side)) before[side] = fileBytes(path.string() + side);
        ASSERT_FALSE(before[""].empty());
        if (logged) {
            ASSERT_EQ(before.size(), 3u) << "the log and its index are there";
            // One page of 4096 bytes cannot hold 20 rows of 1000 characters each, so this size
            // proves that the rows have not reached the main file.
            ASSERT_EQ(before[""].size(), 4096u) << "the rows are in the log only";
        }

        EXPECT_THROW(server::Store store(path.string()), std::runtime_error);
        // "-journal" was never recorded, so it must not appear in either run. Without a log,
        // "-wal" and "-shm" must not appear either: even a file left behind by a mere look would
        // count as a touch.
        for (const char* side : {"", "-wal", "-shm", "-journal"}) {
            const std::string file = path.string() + side;
            // Uses count because operator[] would add an empty entry for a missing file and make
            // it look recorded.
            if (!before.count(side)) {
                EXPECT_FALSE(std::filesystem::exists(file)) << file;
                continue;
            }
            ASSERT_TRUE(std::filesystem::exists(file)) << file;
            // Compared inside EXPECT_TRUE so that a failure prints the file's name and not
            // thousands of bytes of binary data.
            EXPECT_TRUE(fileBytes(file) == before[side]) << file << " was changed";
        }
    }
}

// The files a killed service leaves, its log not yet checked in, open with everything the log holds.
TEST(BackendStore, AFileLeftWithItsLogByAKilledServiceOpensWhole) {
    TempDir dir;
    const std::string live = (dir.path() / "live.db").string(), left = (dir.path() / "left.db").string();
    {
        // The files are copied while the store is still open, which is the state a killed process
        // leaves. Copying after the scope would miss it, because an orderly close may check the
        // log in and remove it.
        server::Store store(live);
        store.addSyntheticPlayers(50, 7);
        for (const char* side : {"", "-wal", "-shm"})
            std::filesystem::copy_file(live + side, left + side);
    }
    // With an empty log the test would pass without showing anything, so the log must hold data
    // before the copy is opened.
    ASSERT_GT(std::filesystem::file_size(left + "-wal"), 0u);
    server::Store store(left);
    EXPECT_EQ(store.playerCount(), 50);
}

// Writes are committed together; one that cannot be kept is reported failed and takes no other
// write of its batch with it.
TEST(BackendStore, AWriteThatCannotBeKeptFailsAloneAndIsNeverReportedKept) {
    TempDir dir;
    server::Store store((dir.path() / "batch.db").string());
    const std::string player = store.signInDevice("device-batch", "Android", "Before").player.id;

    // There is one promise for each write, created up front because the callbacks refer to the
    // elements in place. A promise takes a value once, so a write reported twice would raise an
    // error instead of passing unseen.
    std::vector<std::promise<bool>> outcomes(4);
    // The returned callback holds its own copy of i and a reference to the vector, so it stays
    // usable after report has returned.
    auto report = [&](std::size_t i) { return [&outcomes, i](bool kept) { outcomes[i].set_value(kept); }; };
    // The four writes are handed over without waiting for any outcome, which lets them fall into
    // one batch. The failing one comes second, so there are good writes on both sides of it.
    store.recordScore("top_score", player, 10, report(0));
    store.recordScore("top_score", "no-such-player", 20, report(1)); // no player: the foreign key refuses it
    store.setDisplayName(player, "After", report(2));
    store.recordScore("match_game", player, 30, report(3));
    std::vector<bool> kept;
    // Waits for every outcome in turn. Results are matched to writes by index, so it does not
    // matter which callback runs first.
    for (auto& o : outcomes)
        kept.push_back(o.get_future().get());
    EXPECT_EQ(kept, (std::vector<bool>{true, false, true, true}));

    // Checks the data against what was reported: the failed write left no entry, and the score,
    // the rename and the later match_game score are all there.
    auto top = store.top("top_score", 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].userId, player);
    EXPECT_EQ(top[0].userName, "After");
    EXPECT_FALSE(store.entry("top_score", "no-such-player").has_value());
    EXPECT_EQ(store.entry("match_game", player)->score, 30);
    // Without a callback the same failure is thrown to the caller, so a refused write is not lost
    // in this form either.
    EXPECT_THROW(store.recordScore("top_score", "no-such-player", 5), std::runtime_error);
}

} // namespace
