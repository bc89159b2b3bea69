// The sign-in module over the three sign-in stand-ins: which service each platform and store
// starts, the records each outcome gives, and the Google Play console trace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Runtime.hpp"
#include "engine/sim/PlatformLog.hpp"
#include "game/helpers/gameServices.hpp"

using nlohmann::json;
using platform::signin::SignInOutcome;

namespace {

// The module is built from `runtime` and `log`, so both are declared ahead of it. `records` is
// declared last and therefore destroyed first, while `heard` and the module still exist. The
// listener captures `this`, so a fixture has to stay where it was built.
struct Fixture {
    explicit Fixture(platform::signin::SignInBehaviour behaviour = {}) : module(runtime, log, behaviour) {
        records = module.eventDispatcher().connect(
            [this](const game::GameServicesEvent& e) { heard.push_back(e); });
    }
    // Each record as "phase/error", "-" for an absent phase.
    std::vector<std::string> summary() const {
        // A record with phase "init" and no error becomes "init/ok"; an error without a phase
        // becomes "-/error".
        std::vector<std::string> out;
        for (const auto& e : heard)
            out.push_back(e.phase.value_or("-") + (e.isError ? "/error" : "/ok"));
        return out;
    }
    // Lists each source once, in order of first appearance, so a match against a single name also
    // proves that no other service wrote to the log.
    std::vector<std::string> sources() const {
        std::vector<std::string> out;
        for (const auto& e : log.entries())
            if (std::find(out.begin(), out.end(), e["source"]) == out.end()) out.push_back(e["source"]);
        return out;
    }
    // Leaves out the "answer" entries, so what remains is the requests the module made, in order.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& e : log.entries())
            if (e["call"] != "answer") out.push_back(e["call"]);
        return out;
    }

    engine::Runtime runtime;
    engine::sim::PlatformLog log{engine::sim::PlatformLog::Entries::Kept};
    game::GameServices module;
    std::vector<game::GameServicesEvent> heard;
    engine::ScopedConnection records;
};

} // namespace

TEST(GameServices, EachPlatformAndStoreStartsItsOwnServiceOrFailsAtOnce) {
    // On android and amazon the store must match the platform, as "comandroidvending" with amazon
    // starts nothing. On ios the vendor makes no difference: both rows give "gameCenter".
    const struct {
        const char* platform;
        const char* vendor;
        const char* service; // "" when none may start
    } cases[] = {
        {"android", "comandroidvending", "googlePlayGames"},
        {"android", "none", ""},
        {"android", "comamazonvenezia", ""},
        {"android", "comsecstore", ""},
        {"ios", "none", "gameCenter"},
        {"ios", "comandroidvending", "gameCenter"},
        {"amazon", "comamazonvenezia", "loginWithAmazon"},
        {"amazon", "comandroidvending", ""},
        {"amazon", "none", ""},
        {"simulator", "none", ""},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.module.init(c.platform, c.vendor);
        const std::string label = std::string(c.platform) + " " + c.vendor;
        if (std::string(c.service).empty()) {
            // The error record comes inside init, with neither phase nor data, and nothing starts.
            ASSERT_EQ(f.heard.size(), 1u) << label;
            EXPECT_EQ(f.heard[0].name, "gameServices");
            EXPECT_TRUE(f.heard[0].isError);
            EXPECT_FALSE(f.heard[0].phase);
            EXPECT_TRUE(f.heard[0].data.is_null());
            // Running on for five seconds gives a late start or a second error record the time to
            // show up.
            f.runtime.runFor(5000);
            EXPECT_TRUE(f.log.entries().empty()) << label;
            EXPECT_EQ(f.heard.size(), 1u) << label;
        } else {
            // A caller can rely on this order: when a service does start, its records come only as
            // the runtime runs, after init has returned.
            EXPECT_TRUE(f.heard.empty()) << label << ": nothing comes inside init";
            testing::internal::CaptureStdout(); // Google Play's trace
            f.runtime.runFor(5000);
            testing::internal::GetCapturedStdout();
            EXPECT_THAT(f.sources(), testing::ElementsAre(c.service)) << label;
            EXPECT_EQ(f.module.displayName(), "Alex Kim") << label;
        }
    }
}

TEST(GameServices, OutcomesOfEachService) {
    // The services report the same outcome differently. A cancelled sign-in gives no error on
    // android, no record at all on ios and "login/error" on amazon. Android's errors carry no
    // phase, while amazon's name the step that failed, so FailAtInit is "-/error" on one and
    // "init/error" on the other.
    const struct {
        const char* platform;
        const char* vendor;
        SignInOutcome outcome;
        std::vector<std::string> records;
        std::string name; // displayName afterwards
    } cases[] = {
        {"android",
         "comandroidvending",
         SignInOutcome::SignedIn,
         {"init/ok", "fetchUserProfile/ok"},
         "Alex Kim"},
        {"android", "comandroidvending", SignInOutcome::FailAtInit, {"-/error"}, ""},
        {"android", "comandroidvending", SignInOutcome::FailAtLogin, {"init/ok", "-/error"}, ""},
        {"android", "comandroidvending", SignInOutcome::FailAtProfile, {"init/ok", "-/error"}, ""},
        {"android", "comandroidvending", SignInOutcome::Cancelled, {"init/ok"}, ""},
        {"ios", "none", SignInOutcome::SignedIn, {"fetchUserProfile/ok"}, "Alex Kim"},
        {"ios", "none", SignInOutcome::FailAtProfile, {"-/error"}, ""}, // an answer without a player
        {"ios", "none", SignInOutcome::Cancelled, {}, ""},
        {"amazon", "comamazonvenezia", SignInOutcome::SignedIn, {"fetchUserProfile/ok"}, "Alex Kim"},
        {"amazon", "comamazonvenezia", SignInOutcome::FailAtInit, {"init/error"}, ""},
        {"amazon", "comamazonvenezia", SignInOutcome::FailAtLogin, {"login/error"}, ""},
        {"amazon", "comamazonvenezia", SignInOutcome::Cancelled, {"login/error"}, ""},
        {"amazon", "comamazonvenezia", SignInOutcome::FailAtProfile, {"fetchUserProfile/error"}, ""},
    };
    for (const auto& c : cases) {
        platform::signin::SignInBehaviour behaviour;
        behaviour.outcome = c.outcome;
        // A new fixture for each row keeps the records and the name of one outcome out of the
        // next.
        Fixture f(behaviour);
        testing::internal::CaptureStdout();
        f.module.init(c.platform, c.vendor);
        f.runtime.runFor(5000);
        testing::internal::GetCapturedStdout();
        const std::string label = std::string(c.platform) + " outcome " + std::to_string(int(c.outcome));
        // The whole list is compared, so a record too many fails just as a missing one does.
        EXPECT_EQ(f.summary(), c.records) << label;
        EXPECT_EQ(f.module.displayName(), c.name) << label;
    }
}

TEST(GameServices, OfflineEveryServiceFailsWhereItNeedsItsServer) {
    const struct {
        const char* platform;
        const char* vendor;
        std::vector<std::string> records;
    } cases[] = {
        {"android", "comandroidvending", {"init/ok", "-/error"}}, // the start is the phone's own
        {"ios", "none", {"-/error"}},                             // a player without details
        {"amazon", "comamazonvenezia", {"login/error"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The network goes down before init, so every step of the sign-in runs offline.
        f.runtime.setNetworkConnected(false);
        testing::internal::CaptureStdout();
        f.module.init(c.platform, c.vendor);
        f.runtime.runFor(5000);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(f.summary(), c.records) << c.platform;
        EXPECT_EQ(f.module.displayName(), "") << c.platform;
    }
}

TEST(GameServices, GooglePlaySignsInOnceAndPrintsEveryEvent) {
    Fixture f;
    testing::internal::CaptureStdout();
    f.module.init("android", "comandroidvending");
    f.runtime.runFor(5000);
    EXPECT_TRUE(f.module.playLogin());
    EXPECT_THAT(f.calls(), testing::ElementsAre("init", "login", "players.load"));
    // `entries()` still holds the answers that `calls()` leaves out, so an index here is not a
    // position in the list above.
    EXPECT_EQ(f.log.entries()[2]["details"], json({{"userInitiated", true}}));

    // A further start after the sign-in starts nothing and reports nothing.
    f.module.googlePlayServicesListerner({{"name", "init"}, {"isError", false}});
    // An event with no error flag, or one that is no record, counts as an error.
    f.module.googlePlayServicesListerner({{"name", "login"}, {"phase", "logged in"}});
    f.module.googlePlayServicesListerner("odd");
    // An answer with no player gives no name.
    f.module.googlePlayServicesListerner({{"name", "load"}, {"isError", false}, {"players", json::array()}});
    const std::string out = testing::internal::GetCapturedStdout();
    // Time for any call the hand-fed events might have set off; the list below must still be the
    // same three.
    f.runtime.runFor(5000);

    EXPECT_THAT(f.calls(), testing::ElementsAre("init", "login", "players.load"));
    // The first two records come from the real sign-in. The repeated "init" adds none, and the
    // other three hand-fed events add one error each, which makes five.
    EXPECT_THAT(f.summary(),
                testing::ElementsAre("init/ok", "fetchUserProfile/ok", "-/error", "-/error", "-/error"));
    EXPECT_EQ(f.heard[2].data, json({{"name", "login"}, {"phase", "logged in"}})); // the event itself
    // The answer with an empty player list reported an error but did not wipe the name already
    // held.
    EXPECT_EQ(f.module.displayName(), "Alex Kim");

    // Seven events, each on its own "***____" line followed by its pretty-printed JSON.
    size_t lines = 0;
    // Starting again at `at + 1` moves past the match just found; without it the loop would not
    // end.
    for (size_t at = out.find("***____\t"); at != std::string::npos; at = out.find("***____\t", at + 1))
        ++lines;
    // Three events come from the sign-in (init, login, load) and four were fed by hand. The
    // ignored "init" is among the seven, so printing does not depend on an event being acted on.
    EXPECT_EQ(lines, 7u);
    // The json library writes keys in sorted order, which puts "isError" ahead of "name" although
    // the event was written the other way round.
    EXPECT_NE(out.find("***____\t{\n  \"isError\": false,\n  \"name\": \"init\"\n}"), std::string::npos)
        << out;
}

TEST(GameServices, LoginWithAmazonKeepsTheNameAndTheAddress) {
    platform::signin::SignInBehaviour behaviour;
    // A name other than the "Alex Kim" of the other tests shows that it is taken from the
    // service's answer.
    behaviour.displayName = "Maria Ruiz";
    behaviour.email = "maria@example.com";
    Fixture f(behaviour);
    f.module.init("amazon", "comamazonvenezia");
    f.runtime.runFor(5000);
    EXPECT_THAT(f.calls(), testing::ElementsAre("init", "login", "fetchUserProfile"));
    EXPECT_EQ(f.module.displayName(), "Maria Ruiz");
    EXPECT_EQ(f.module.email(), "maria@example.com");

    // The lambda is called on the spot, so the behaviour is complete before the fixture's
    // constructor receives it.
    Fixture failing([] {
        platform::signin::SignInBehaviour b;
        b.outcome = SignInOutcome::FailAtLogin;
        return b;
    }());
    failing.module.init("amazon", "comamazonvenezia");
    failing.runtime.runFor(5000);
    ASSERT_EQ(failing.heard.size(), 1u);
    EXPECT_EQ(failing.heard[0].data, "authorization failed"); // the message, not the event
    // After a failed login the profile is not asked for, so the list stops one call short of the
    // successful run.
    EXPECT_THAT(failing.calls(), testing::ElementsAre("init", "login"));
}
