// The backend module over a hand-driven client: what each request carries, what each answer
// changes, and which answers start which further requests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeBackendClient.hpp"
#include "engine/Runtime.hpp"
#include "game/helpers/gamespark.hpp"
#include "game/helpers/onlineServices.hpp"

using namespace servicestest;
using testing::ElementsAre;

namespace {

// Fixed device values let the tests compare whole request frames: `device-77` must come back as
// `deviceId` in the authentication frame.
engine::RuntimeConfig deviceConfig() {
    engine::RuntimeConfig config;
    config.device.platformName = "android";
    config.device.environment = "device";
    config.device.deviceId = "device-77";
    return config;
}

// The module over its own runtime, hub data and client, with each dispatched record kept in
// `events`. Member order matters: `service`, `runtime` and `data` are declared before `module`,
// which is built from them, and `records` comes last, so it is destroyed first, while the `events`
// it fills and the module it listens to still exist. The factories and the listener capture
// addresses inside this object, so it must stay where it was built.
struct Module {
    // `silent`: over the client that connects to nothing, instead of the hand-driven one.
    explicit Module(bool silent = false)
        : runtime(deviceConfig()),
          module(runtime, data,
                 silent ? game::GamesparkClientFactory(
                              [this](game::GamesparkClientSetup) { return game::makeSilentClient(runtime); })
                        : service.factory(),
                 "key", "secret") {
        // Connected before `init`, so a record dispatched during `init` would be caught too; the
        // first test relies on this when it expects `events` to be empty.
        records =
            module.eventDispatcher().connect([this](const game::BackendEvent& e) { events.push_back(e); });
        // With both flags false the client's setup arrives with `live` set, as the first test
        // checks.
        module.init("android", false, false);
    }
    // The records of one type.
    std::vector<game::BackendEvent> of(const std::string& type) const {
        // Copies the matching records in the order they were dispatched, so index 0 is the oldest
        // of that type.
        std::vector<game::BackendEvent> out;
        for (const auto& e : events)
            if (e.type == type) out.push_back(e);
        return out;
    }
    // Sends the authentication and answers it at once. It leaves one answered request in
    // `service.sent` and one `auth` record in `events`, which a test that counts either must allow
    // for. It needs the hand-driven client: over the silent one `service.sent` stays empty and
    // there is nothing to answer.
    void signIn(const std::string& name = "mango417") {
        module.machineConnectionRequest(name);
        service.answerLast("deviceAuthentication", {{"authToken", "t1"}, {"userId", "u1"}});
    }

    FakeService service;
    engine::Runtime runtime;
    game::HubData data;
    game::Gamespark module;
    std::vector<game::BackendEvent> events;
    engine::ScopedConnection records;
};

} // namespace

// The fake's factory stores the setup it is handed, so the keys are checked as the client would
// receive them.
TEST(Gamespark, InitMakesOneClientWithTheKeysAndTheLiveEnvironmentAndUpdatesItEveryFrame) {
    Module m;
    EXPECT_EQ(m.service.clientsMade, 1);
    EXPECT_EQ(m.service.setup.apiKey, "key");
    EXPECT_EQ(m.service.setup.apiSecret, "secret");
    EXPECT_TRUE(m.service.setup.live);
    EXPECT_EQ(m.module.platform(), "android");
    EXPECT_TRUE(m.events.empty()); // nothing until the connection is there
    // Six updates in 100 ms means a frame at least about every 16.7 ms. The check is a lower
    // bound, so one frame more at the edge of the interval does not fail it.
    m.runtime.runFor(100);
    EXPECT_GE(m.service.updates, 6);
}

// The sequence on, off, on must give two records, not three: a loss changes what
// `gameSparkIsAvailable` returns and dispatches nothing.
TEST(Gamespark, AvailabilityGivesAnInitRecordAtEachConnectionAndNothingOnALoss) {
    Module m;
    m.service.setAvailable(true);
    EXPECT_TRUE(m.module.gameSparkIsAvailable());
    m.service.setAvailable(false);
    EXPECT_FALSE(m.module.gameSparkIsAvailable());
    m.service.setAvailable(true);
    ASSERT_EQ(m.events.size(), 2u);
    for (const auto& e : m.events) {
        EXPECT_EQ(e.name, "backEnd");
        EXPECT_EQ(e.type, "init");
        EXPECT_EQ(e.status, "successful");
        EXPECT_FALSE(e.subType);
        EXPECT_TRUE(e.data.is_null());
    }
    // A connection alone sends no request; signing in is left to the caller.
    EXPECT_TRUE(m.service.sent.empty());
}

TEST(Gamespark, TheDeviceAuthenticationCarriesTheDeviceAndItsOsButNoName) {
    Module m;
    m.module.machineConnectionRequest("mango417");
    EXPECT_EQ(m.module.displayName(), "mango417"); // at once, before any answer
    ASSERT_EQ(m.service.sent.size(), 1u);
    // The whole frame is compared, so an added field such as the display name would fail here. The
    // name travels later, in `changeUserDetails`.
    EXPECT_EQ(m.service.sent[0].frame,
              json({{"kind", "deviceAuthentication"}, {"deviceId", "device-77"}, {"deviceOS", "android"}}));
}

// Each answer gives exactly one `auth` record, whether it succeeded or not; a failure shows only
// as an absent `status`.
TEST(Gamespark, AuthenticationAnswers) {
    const json script = {{"@class", ".AuthenticationResponse"},
                         {"requestId", "r1"},
                         {"userProfile", {{"data", {{"avatarNum", 3}, {"extra", "kept"}}}}}};
    // The script data is stored whole under its own keys. In the first case `userProfile` gets the
    // complete script, while `@class` and `requestId` get no key of their own but stay inside the
    // record. An error makes the module ignore script data that came with it. The last case shows
    // that success does not depend on a token: the user id is kept, the token stays absent and the
    // text `x` is not merged.
    const struct {
        const char* name;
        json answer;
        std::optional<std::string> status, token, userId;
        json data; // the hub's data afterwards
    } cases[] = {
        {"ok with script data",
         {{"authToken", "t1"}, {"userId", "u1"}, {"scriptData", script}},
         "successful",
         "t1",
         "u1",
         {{"old", 1}, {"userProfile", script}}},
        {"ok without script data",
         {{"authToken", "t1"}, {"userId", "u1"}},
         "successful",
         "t1",
         "u1",
         {{"old", 1}}},
        {"error", errorAnswer(), std::nullopt, std::nullopt, std::nullopt, {{"old", 1}}},
        {"service error with script data",
         {{"error", {{"code", "serverError"}}}, {"scriptData", {{"note", 1}}}},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {{"old", 1}}},
        {"script data that is no record",
         {{"userId", "u1"}, {"scriptData", "x"}},
         "successful",
         std::nullopt,
         "u1",
         {{"old", 1}}},
    };
    // A new module for every case, so a token or user id from one answer cannot make the next case
    // pass.
    for (const auto& c : cases) {
        Module m;
        // An entry that was there before the answer; it must survive in every case, which shows
        // that the answer is merged into the hub's data and does not replace it.
        m.data["old"] = 1;
        m.module.machineConnectionRequest("mango417");
        m.service.answerLast("deviceAuthentication", c.answer);
        // Stops the test when the count is wrong, because the lines below index `events[0]`.
        ASSERT_EQ(m.events.size(), 1u) << c.name;
        EXPECT_EQ(m.events[0].type, "auth") << c.name;
        EXPECT_EQ(m.events[0].subType, "machine") << c.name;
        EXPECT_EQ(m.events[0].status, c.status) << c.name;
        EXPECT_EQ(m.module.gameSparkToken(), c.token) << c.name;
        EXPECT_EQ(m.module.gameSparkUserId(), c.userId) << c.name;
        EXPECT_EQ(m.data.toJson(), c.data) << c.name;
    }
}

// The doubled name comes from storing the whole script data under each of its keys: the first
// `userProfile` is the hub's key, the second is the field inside the stored record.
TEST(Gamespark, TheProfileSitsAtUserProfileUserProfileDataAndALaterAnswerReplacesIt) {
    Module m;
    m.module.machineConnectionRequest("a");
    m.service.answerLast("deviceAuthentication",
                         {{"userId", "u1"}, {"scriptData", {{"userProfile", {{"data", {{"wins", 1}}}}}}}});
    EXPECT_EQ(m.data["userProfile"]["userProfile"]["data"], json({{"wins", 1}}));
    m.module.machineConnectionRequest("b");
    m.service.answerLast("deviceAuthentication",
                         {{"userId", "u1"}, {"scriptData", {{"userProfile", {{"data", {{"wins", 2}}}}}}}});
    EXPECT_EQ(m.data["userProfile"]["userProfile"]["data"], json({{"wins", 2}}));
    // Both answers use the same key, so the second overwrites the first and adds no entry.
    EXPECT_EQ(m.data.size(), 1u);
}

TEST(Gamespark, EveryKeyOfTheScriptDataNamesOneSharedRecord) {
    // Many keys of a hundred bytes each: copies under every key would grow with the square of them.
    json script = {{"@class", ".AuthenticationResponse"}, {"requestId", "r1"},
                   {"userProfile", {{"data", {{"wins", 1}}}}}};
    // The values alone come to about 300 KB, so a copy under each of the 3001 keys would take
    // about 900 MB.
    for (int i = 0; i < 3000; ++i)
        script["k" + std::to_string(i)] = std::string(100, 'x');
    Module m;
    m.module.machineConnectionRequest("a");
    m.service.answerLast("deviceAuthentication", {{"userId", "u1"}, {"scriptData", script}});
    // The 3000 generated keys plus `userProfile`; the two keys checked next are left out.
    ASSERT_EQ(m.data.size(), 3001u);
    EXPECT_FALSE(m.data.contains("@class"));
    EXPECT_FALSE(m.data.contains("requestId"));
    // Kept as a pointer because the loop below compares addresses: equal contents would not tell a
    // shared record from a copy.
    const json* shared = m.data.find("userProfile");
    ASSERT_TRUE(shared);
    // The record itself is unfiltered: `@class` and `requestId` are still inside it, though they
    // are not keys of the hub's data.
    EXPECT_EQ(*shared, script);
    for (const char* key : {"k0", "k1500", "k2999"})
        EXPECT_EQ(m.data.find(key), shared) << key << " holds the same record, not a copy";

    // So a change made through one name shows through every other.
    (*m.data.find("k7"))["userProfile"]["data"]["wins"] = 2;
    EXPECT_EQ(m.data["userProfile"]["userProfile"]["data"]["wins"], 2);

    // A later answer gives its keys a record of their own; a key it lacks keeps the old one.
    m.module.machineConnectionRequest("b");
    m.service.answerLast("deviceAuthentication",
                         {{"userId", "u1"}, {"scriptData", {{"userProfile", {{"data", {{"wins", 5}}}}}}}});
    EXPECT_EQ(m.data["userProfile"]["userProfile"]["data"]["wins"], 5);
    // The value 2 was written through `k7`, so `k0` still names the first record, including that
    // change, and the second answer did not write into it.
    EXPECT_EQ((*m.data.find("k0"))["userProfile"]["data"]["wins"], 2);
}

TEST(Gamespark, FollowUpValuesLeaveInOrderAndTheNameFollowsTheAccountDetails) {
    Module m;
    m.signIn("mango417");
    // Drops the answered authentication, so the positions used below start at 0 with the account
    // details.
    m.service.sent.clear();
    m.module.requestAdditionalValues();
    // All four leave at once, without waiting for one another's answers.
    ASSERT_EQ(m.service.sent.size(), 4u);
    EXPECT_EQ(m.service.sent[0].frame, json({{"kind", "accountDetails"}}));
    EXPECT_EQ(m.service.sent[1].frame, json({{"kind", "leaderboardData"},
                                             {"leaderboardShortCode", "top_score"},
                                             {"entryCount", 10},
                                             {"social", false}}));
    EXPECT_EQ(m.service.sent[2].frame["leaderboardShortCode"], "match_game");
    EXPECT_EQ(m.service.sent[2].frame["entryCount"], 10);
    EXPECT_EQ(m.service.sent[3].frame,
              json({{"kind", "leaderboardsEntries"}, {"leaderboards", "top_score"}})); // one text, no list

    // The answer carries a different name, `old`, yet the request it triggers must carry the name
    // given at sign-in.
    m.service.answer(0, {{"currency1", 40}, {"displayName", "old"}});
    EXPECT_EQ(m.module.userCurrency(), 40);
    // The fifth request appears only now, so the name change hangs on the account details' answer
    // and not on the call above.
    ASSERT_EQ(m.service.sent.size(), 5u);
    EXPECT_EQ(m.service.sent[4].frame, json({{"kind", "changeUserDetails"}, {"displayName", "mango417"}}));
    m.service.answer(4, json::object());
    EXPECT_EQ(m.service.sent.size(), 5u); // the change's answer is not read
}

TEST(Gamespark, AccountDetailsWithoutABalanceLeaveTheCurrencyAbsentAndStillSendTheName) {
    // Three ways to have no usable balance: a failed request, an answer without the field, and a
    // field that is no number.
    for (const json& answer : {errorAnswer(), json::object(), json{{"currency1", "lots"}}}) {
        Module m;
        // Zero means that no answer has come yet; after an answer without a balance the value is
        // absent instead. Callers can tell the two apart.
        EXPECT_EQ(m.module.userCurrency(), 0); // before any answer
        m.signIn("pera12");
        m.module.getAccountDetails();
        m.service.answerLast("accountDetails", answer);
        EXPECT_EQ(m.module.userCurrency(), std::nullopt) << answer;
        // The last request is the name change, which goes out even when the account details
        // failed.
        EXPECT_EQ(m.service.sent.back().frame["displayName"], "pera12") << answer;
    }
}

TEST(Gamespark, LeaderboardAnswersAndTheAvatarMerge) {
    const json a = {{"userId", "a"}, {"userName", "Ana"}, {"rank", 1}, {"score", 900}, {"wins", 2}};
    const json b = {{"userId", "b"}, {"userName", "Bo"}, {"rank", 2}, {"score", 500}};
    // Takes the entry by value, so adding the avatar leaves `a` and `b` as they are for the other
    // cases.
    auto with = [](json entry, int avatar) {
        entry["avatarNum"] = avatar;
        return json{{"data", entry}};
    };
    auto bare = [](const json& entry) { return json{{"data", entry}}; };
    // An avatar is taken from the first item that names the player, and the search does not go on
    // when that item has no profile. In the second case b's first item is bare, so the 5 in the
    // next one is not used. Items that are no records or have no `userId` do not count as first.
    // In the last case 7 and 7.0 are equal as JSON numbers, while the text `7` is a different
    // value and gets no avatar.
    const struct {
        const char* name;
        json answer;
        json entries;
    } cases[] = {
        {"each player's avatar",
         {{"data", {a, b}},
          {"scriptData",
           {{"leaderboardExtraData",
             {{{"userId", "b"}, {"profile", {{"avatarNum", 104}}}},
              {{"userId", "a"}, {"profile", {{"avatarNum", 7}}}}}}}}},
         {with(a, 7), with(b, 104)}},
        {"the first item decides, even without a profile",
         {{"data", {a, b}},
          {"scriptData",
           {{"leaderboardExtraData",
             {{{"userId", "b"}}, {{"userId", "b"}, {"profile", {{"avatarNum", 5}}}}}}}}},
         {bare(a), bare(b)}},
        {"the first of two profiles wins",
         {{"data", {a}},
          {"scriptData",
           {{"leaderboardExtraData",
             {{{"userId", "a"}, {"profile", {{"avatarNum", 3}}}},
              {{"userId", "a"}, {"profile", {{"avatarNum", 9}}}}}}}}},
         {with(a, 3)}},
        {"script data without extra data",
         {{"data", {a, b}}, {"scriptData", {{"other", 1}}}},
         {bare(a), bare(b)}},
        {"no script data", {{"data", {a}}}, {bare(a)}},
        {"a profile without an avatar",
         {{"data", {a}},
          {"scriptData", {{"leaderboardExtraData", {{{"userId", "a"}, {"profile", json::object()}}}}}}},
         {bare(a)}},
        {"an error", errorAnswer(), json::array()},
        {"no list", json::object(), json::array()},
        {"a list that is no list", {{"data", "many"}}, json::array()},
        {"rows that are no records are left out", {{"data", {a, 3, "x", nullptr}}}, {bare(a)}},
        {"items that are no records or name no player are passed over",
         {{"data", {a}},
          {"scriptData",
           {{"leaderboardExtraData",
             {3, {{"profile", {{"avatarNum", 8}}}}, {{"userId", "a"}, {"profile", {{"avatarNum", 4}}}}}}}}},
         {with(a, 4)}},
        {"ids compare as values: a number matches the same number, not its text",
         {{"data", {{{"userId", 7}}, {{"userId", "7"}}}},
          {"scriptData", {{"leaderboardExtraData", {{{"userId", 7.0}, {"profile", {{"avatarNum", 2}}}}}}}}},
         {{{"data", {{"userId", 7}, {"avatarNum", 2}}}}, {{"data", {{"userId", "7"}}}}}},
    };
    // An error, a missing list and a malformed one all dispatch a record with an empty array, so a
    // listener hears back each time but cannot tell a failure from an empty board.
    for (const auto& c : cases) {
        Module m;
        m.module.retrieveLeaderboard("match_game", 10);
        m.service.answerLast("leaderboardData", c.answer);
        ASSERT_EQ(m.events.size(), 1u) << c.name;
        const auto& e = m.events[0];
        EXPECT_EQ(e.type, "leaderboard") << c.name;
        EXPECT_EQ(e.subType, "match_game") << c.name;
        EXPECT_EQ(e.aroundMe, false) << c.name;
        // Leaderboard records carry no status even when the answer was good, unlike the `auth`
        // ones.
        EXPECT_FALSE(e.status) << c.name;
        EXPECT_EQ(e.data, c.entries) << c.name;
    }
}

TEST(Gamespark, EveryEntryOfALargeLeaderboardFindsItsFirstItem) {
    // Items in the reverse order of the entries, each player named twice, the first time without
    // a profile for every third player, and as many items again for players not on the list.
    constexpr int kPlayers = 3000;
    // The wrong picks are marked: -1 in the result would mean a stranger's item was matched, -2
    // that a later item replaced or filled in for a player's first one.
    json entries = json::array(), items = json::array(), expected = json::array();
    for (int i = 0; i < kPlayers; ++i) {
        entries.push_back({{"userId", "p" + std::to_string(i)}});
        json entry = entries.back();
        // For example, player 4 must get avatar 4, while player 3, whose first item has no
        // profile, must get none.
        if (i % 3 != 0) entry["avatarNum"] = i;
        expected.push_back({{"data", entry}});
    }
    // Runs from 2999 down to 0; the test and the decrement are one step, so the body sees the
    // index already lowered.
    for (int i = kPlayers; i-- > 0;) {
        items.push_back({{"userId", "stranger" + std::to_string(i)}, {"profile", {{"avatarNum", -1}}}});
        if (i % 3 == 0)
            items.push_back({{"userId", "p" + std::to_string(i)}});
        else
            items.push_back({{"userId", "p" + std::to_string(i)}, {"profile", {{"avatarNum", i}}}});
    }
    // Comes after all the first items, so each of these is a second mention and must have no
    // effect, even for the players whose first one was bare.
    for (int i = 0; i < kPlayers; ++i)
        items.push_back({{"userId", "p" + std::to_string(i)}, {"profile", {{"avatarNum", -2}}}});
    Module m;
    m.module.retrieveLeaderboard("top_score", 10);
    m.service.answerLast("leaderboardData",
                         {{"data", entries}, {"scriptData", {{"leaderboardExtraData", items}}}});
    ASSERT_EQ(m.events.size(), 1u);
    // Compares the whole array, so the entries must also keep the order of the answer, not that of
    // the items.
    EXPECT_EQ(m.events[0].data, expected);
}

TEST(Gamespark, TheOwnEntryKeepsBestScoreRankAndWins) {
    // An entry counts only if its score is a number; otherwise nothing is stored or dispatched and
    // the values keep their initial 0. `wins` therefore has two empty forms: 0 when no entry was
    // taken, absent when the entry had none. In the clamped case 1e300 and 18446744073709551615,
    // which is 2^64 - 1, both become `INT64_MAX`, and -1e300 becomes `INT64_MIN`.
    const struct {
        const char* name;
        json answer;
        int64_t highscore, rank;
        std::optional<int64_t> wins;
        bool dispatched;
    } cases[] = {
        {"an entry",
         {{"top_score", {{"score", 900}, {"rank", 3}, {"wins", 2}, {"userName", "Ana"}}}},
         900,
         3,
         2,
         true},
        {"an entry without wins", {{"top_score", {{"score", 40}, {"rank", 8}}}}, 40, 8, std::nullopt, true},
        {"a player who never posted", json::object(), 0, 0, 0, false},
        {"an entry without a score", {{"top_score", {{"rank", 3}}}}, 0, 0, 0, false},
        {"a score that is no number", {{"top_score", {{"score", "high"}}}}, 0, 0, 0, false},
        {"numbers beyond 64 bits, clamped",
         {{"top_score", {{"score", 1e300}, {"rank", 18446744073709551615u}, {"wins", -1e300}}}},
         INT64_MAX,
         INT64_MAX,
         INT64_MIN,
         true},
        {"an error", errorAnswer(), 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        Module m;
        m.module.retrieveHighScore("top_score");
        m.service.answerLast("leaderboardsEntries", c.answer);
        EXPECT_EQ(m.module.highscore(), c.highscore) << c.name;
        EXPECT_EQ(m.module.scoreRank(), c.rank) << c.name;
        EXPECT_EQ(m.module.wins(), c.wins) << c.name;
        ASSERT_EQ(m.events.size(), c.dispatched ? 1u : 0u) << c.name;
        if (c.dispatched) {
            EXPECT_EQ(m.events[0].type, "leaderboardEntries");
            EXPECT_EQ(m.events[0].subType, "highScore");
            // The record passes on the entry as it was received, so in the clamped case its data
            // still holds 1e300 while `highscore()` returns the limit. The lookup is made only for
            // dispatched cases, since the key must exist in a constant JSON value.
            EXPECT_EQ(m.events[0].data, c.answer["top_score"]); // the entry itself, no wrapper
        }
    }
}

TEST(Gamespark, PostedEventsAndWhichAnswersFetchTheLeaderboardsAgain) {
    const json profile = {{"avatarNum", 3}, {"gamesPlayed", 4}, {"extra", "kept"}};
    // The event key decides on the refresh, not the attribute: `high_score` and `match_game` both
    // post a `score` and refresh, and `timedGame_log` does not.
    const struct {
        const char* eventKey;
        const char* attribute;
        json value;
        bool refreshes;
    } cases[] = {
        {"high_score", "score", 2048, true},
        {"update_profile", "profile_data", profile, true},
        {"match_game", "score", 300, true},
        {"timedGame_log", "timedGame", {{"score", 300}, {"gameHash2", "ab"}}, false},
    };
    for (const auto& c : cases) {
        // A failed post refreshes just like a successful one, so both answers must lead to the
        // same requests.
        for (const json& answer : {json::object(), errorAnswer()}) {
            Module m;
            m.module.postEvent(c.value, c.eventKey, c.attribute);
            ASSERT_EQ(m.service.sent.size(), 1u);
            EXPECT_EQ(m.service.sent[0].frame, json({{"kind", "logEvent"},
                                                     {"eventKey", c.eventKey},
                                                     {"attributes", {{c.attribute, c.value}}}}));
            m.service.answer(0, answer);
            std::vector<std::string> boards;
            // Starts at 1 because position 0 holds the posted event itself.
            for (size_t i = 1; i < m.service.sent.size(); ++i) {
                EXPECT_EQ(m.service.sent[i].frame["kind"], "leaderboardData");
                EXPECT_EQ(m.service.sent[i].frame["entryCount"], 10);
                boards.push_back(m.service.sent[i].frame["leaderboardShortCode"]);
            }
            if (c.refreshes)
                EXPECT_THAT(boards, ElementsAre("top_score", "match_game")) << c.eventKey << " " << answer;
            else
                EXPECT_TRUE(boards.empty()) << c.eventKey;
        }
    }
}

TEST(Gamespark, PushedMessagesAndPushRegistration) {
    Module m;
    m.service.push({{"kind", "message"}, {"data", {{"title", "News"}, {"body", "Hello"}}}});
    // A message without data is still dispatched, with null data, so listeners must be ready for
    // that.
    m.service.push({{"kind", "message"}});
    ASSERT_EQ(m.events.size(), 2u);
    EXPECT_EQ(m.events[0].type, "message");
    EXPECT_EQ(m.events[0].data, json({{"title", "News"}, {"body", "Hello"}}));
    EXPECT_EQ(m.events[1].type, "message");
    EXPECT_TRUE(m.events[1].data.is_null());

    // The token comes first in the call. The second argument fills `deviceOS`, so the frame says
    // `FCM` here although the device's platform is `android`.
    m.module.pushRegistrationRequest("tok-1", "FCM");
    EXPECT_EQ(m.service.sent.back().frame,
              json({{"kind", "pushRegistration"}, {"deviceOS", "FCM"}, {"pushId", "tok-1"}}));
}

TEST(Gamespark, WithNoServiceEveryRequestTimesOutAfter15000ms) {
    // The fake is still a member but takes no part: its factory is not used, so nothing arrives in
    // `service.sent`.
    Module m(/*silent=*/true);
    m.module.machineConnectionRequest("mango417");
    m.module.retrieveHighScore("top_score");
    m.module.postEvent(10, "high_score", "score");
    // The two runs stop at 14990 and 15010 ms, on either side of the limit, with a margin of 10 ms
    // each way.
    m.runtime.runFor(14990);
    EXPECT_TRUE(m.events.empty());
    m.runtime.runFor(20);
    ASSERT_EQ(m.of("auth").size(), 1u);
    EXPECT_FALSE(m.of("auth")[0].status);
    // The own entry's request has timed out as well, but a failure there dispatches nothing, as in
    // the test of the own entry.
    EXPECT_TRUE(m.of("leaderboardEntries").empty());
    EXPECT_TRUE(m.of("init").empty());
    // The post's time-out still refreshes both lists, which time out in their turn.
    EXPECT_TRUE(m.of("leaderboard").empty());
    // The refresh requests left only when the post timed out, at about 15000 ms, so their own
    // limit falls near 30000; this run ends at 30010.
    m.runtime.runFor(15000);
    ASSERT_EQ(m.of("leaderboard").size(), 2u);
    // The time-outs arrive in the order the lists were asked for, each with an empty list for its
    // data.
    EXPECT_EQ(m.of("leaderboard")[0].subType, "top_score");
    EXPECT_EQ(m.of("leaderboard")[0].data, json::array());
}
