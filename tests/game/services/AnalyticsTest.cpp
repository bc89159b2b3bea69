// The analytics module over the SDK stand-in: when it starts, how design-event ids are made, and
// the form of error reports, read back from the platform log.
#include <gtest/gtest.h>

#include "engine/sim/PlatformLog.hpp"
#include "game/helpers/analytics.hpp"

using nlohmann::json;

namespace {

// The first test searches the whole log for both of these strings, so neither may be short enough
// to turn up there by chance.
const game::AnalyticsKeys kKeys{"724ad87d10506ec2ebeb3222859859c8",
                                "c7b4eff6977d939d0ad53837c57ec85c496940ce"};

// `log` is declared before `analytics` because members are built in declaration order and the SDK
// is constructed with the log.
struct Fixture {
    engine::sim::PlatformLog log{engine::sim::PlatformLog::Entries::Kept};
    game::Analytics analytics{std::make_unique<platform::analytics::AnalyticsSdk>(log, "21.04.01")};

    // Copies the SDK's entries in log order, so a test can index them as the sequence of calls the
    // module made.
    std::vector<json> calls() const {
        std::vector<json> out;
        for (const auto& e : log.entries())
            if (e["source"] == "analytics") out.push_back(e);
        return out;
    }
    std::vector<std::string> designIds() const {
        std::vector<std::string> ids;
        for (const auto& c : calls())
            if (c["call"] == "addDesignEvent") ids.push_back(c["details"]["eventId"]);
        return ids;
    }
};

} // namespace

TEST(Analytics, StartsOnlyOutsideTheSimulatorAndWithKeys) {
    // A start needs both conditions: the simulator stays off even with keys, and android stays off
    // without them.
    const struct {
        const char* platform;
        bool withKeys;
        bool starts;
    } cases[] = {
        {"android", true, true}, {"amazon", true, true},    {"simulator", true, false},
        {"ios", false, false},   {"android", false, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        // Had this event been queued instead, a started case would show five calls below and not
        // four.
        f.analytics.publishEvent("early", std::nullopt); // before init: dropped
        f.analytics.init({c.platform, false, c.withKeys ? std::optional(kKeys) : std::nullopt});
        EXPECT_EQ(f.analytics.analyticsStarted, c.starts) << c.platform;
        // The options are kept even when nothing starts, so this check comes before the split on
        // `starts`.
        ASSERT_TRUE(f.analytics.options) << c.platform;
        EXPECT_EQ(f.analytics.options->platform, c.platform);
        f.analytics.publishEvent("scene", json{{"name", "menu"}});
        f.analytics.logError("unhandledError", "boom");
        const auto calls = f.calls();
        if (!c.starts) {
            EXPECT_TRUE(calls.empty()) << c.platform << ": the SDK was touched";
            continue;
        }
        // Two calls from the start, one event and one error make four; the assertion also guards
        // the indexing that follows.
        ASSERT_EQ(calls.size(), 4u) << c.platform;
        EXPECT_EQ(calls[0]["call"], "configureAutoDetectAppVersion");
        EXPECT_EQ(calls[0]["details"]["enabled"], true);
        EXPECT_EQ(calls[1]["call"], "initialize");
        EXPECT_EQ(calls[1]["details"]["started"], true);
        EXPECT_EQ(calls[2]["details"]["eventId"], "scene:menu");
        EXPECT_EQ(calls[3]["call"], "addErrorEvent");
        // Goes through the entries of every source, each dumped to text, so a key is found however
        // deeply it is nested.
        for (const auto& entry : f.log.entries()) {
            const std::string line = entry.dump();
            EXPECT_EQ(line.find(kKeys.gameKey), std::string::npos) << "the game key was logged";
            EXPECT_EQ(line.find(kKeys.gameSecret), std::string::npos) << "the game secret was logged";
        }
    }
}

TEST(Analytics, DesignEventIdsAreTheNameAndEachParameterValue) {
    // Values are joined with colons and parameter names are left out. A whole number loses its
    // fraction, so 12.0 gives "level:12" while 2.5 stays "ratio:2.5". A json object iterates in
    // key order, so "a" comes before "b" and gives "pair:x:7".
    const struct {
        const char* event;
        std::optional<json> params;
        const char* id;
    } cases[] = {
        {"scene", json{{"name", "menu"}}, "scene:menu"},
        {"game", json{{"phase", "reset"}}, "game:reset"},
        {"vendor", json{{"name", "none"}}, "vendor:none"},
        {"scene", std::nullopt, "scene"},
        {"scene", json::object(), "scene"},
        {"level", json{{"number", 12}}, "level:12"},
        {"level", json{{"number", 12.0}}, "level:12"},
        {"ratio", json{{"value", 2.5}}, "ratio:2.5"},
        {"scene", json{{"name", nullptr}}, "scene"}, // a parameter without a value adds nothing
        {"pair", json{{"a", "x"}, {"b", 7}}, "pair:x:7"},
    };
    Fixture f;
    f.analytics.init({"android", false, kKeys});
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        f.analytics.publishEvent(c.event, c.params);
        expected.push_back(c.id);
    }
    // Comparing whole lists catches a missing, extra or reordered event as well as a wrong id.
    EXPECT_EQ(f.designIds(), expected);
}

TEST(Analytics, ErrorReportsHaveSeverityErrorAndNothingAfterTheColon) {
    Fixture f;
    f.analytics.init({"amazon", false, kKeys});
    f.analytics.logError("unhandledError", "attempt to index a nil value");
    f.analytics.logError("unhandledError", "");
    const auto calls = f.calls();
    // The start makes the first two calls, so the reports sit at 2 and 3.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(
        calls[2]["details"],
        json({{"severity", "Error"}, {"message", "unhandledError Message:attempt to index a nil value"}}));
    EXPECT_EQ(calls[3]["details"]["message"], "unhandledError Message:");
}
