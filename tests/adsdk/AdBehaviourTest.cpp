/*
 * Tests how settings for simulated ads are put together from JSON, command line flags and built-in
 * defaults. Settings are parsed into one object, then narrowed by network with forNetwork() and by
 * ad kind with of(), and the tests compare the values that come out. Flags go through an
 * OptionParser that AdSimOptions registers with, and settings() merges them with the file named by
 * --ads-config. Refused input must give an error text that names the culprit.
 */
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/sim/Options.hpp"
#include "platform/ads/AdSimOptions.hpp"

using namespace platform::ads;

TEST(AdBehaviour, FileFieldsReachTheirNetworks) {
    AdSimSettings s;
    auto json = nlohmann::json::parse(R"({
        "startDelayMs": 800, "fillRate": 0.5, "loadDelayMs": 250, "rewardedWatchedToEnd": false,
        "types": {"interstitial": {"fillRate": 0.25}},
        "networks": {"mopub": {"startDelayMs": 50, "types": {"banner": {"loadDelayMs": 10}}},
                     "pollfish": {"surveyPays": false}}})");
    // An empty optional means the JSON was accepted; otherwise it holds the reason.
    ASSERT_EQ(parseAdSimSettings(json, s), std::nullopt);
    const auto mopub = s.forNetwork("mopub"), other = s.forNetwork("appodeal");
    EXPECT_EQ(mopub.startDelayMs, 50);
    EXPECT_EQ(other.startDelayMs, 800);
    // The most specific level wins: mopub's own banner entry gives 10, while appodeal has no entry
    // and falls back to the top-level 250.
    EXPECT_EQ(mopub.of(AdKind::Banner).loadDelayMs, 10);
    EXPECT_EQ(other.of(AdKind::Banner).loadDelayMs, 250);
    // The top-level entry for a type beats the general rate, so interstitials get 0.25 and
    // rewarded ads keep 0.5.
    EXPECT_EQ(other.of(AdKind::Interstitial).fillRate, 0.25);
    EXPECT_EQ(other.of(AdKind::Rewarded).fillRate, 0.5);
    EXPECT_FALSE(other.rewardedWatchedToEnd);
    EXPECT_FALSE(s.forNetwork("pollfish").surveyPays);
    // The false set for pollfish stays with that network; others keep the default.
    EXPECT_TRUE(other.surveyPays);
}

TEST(AdBehaviour, BadFilesAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* mentions;
    } cases[] = {
        {R"([1, 2])", "object"},
        {R"({"fillRate": 1.5})", "fillRate"},
        {R"({"startDelayMs": "soon"})", "startDelayMs"},
        {R"({"types": {"popup": {}}})", "popup"},
        {R"({"surveyPays": "yes"})", "surveyPays"},
        {R"({"networks": {"vungle": {"loadDelayMs": -1}}})", "networks.vungle"},
    };
    for (auto& c : cases) {
        AdSimSettings s;
        auto error = parseAdSimSettings(nlohmann::json::parse(c.json), s);
        // Must be an ASSERT, since the next line dereferences the error.
        ASSERT_TRUE(error) << c.json;
        EXPECT_NE(error->find(c.mentions), std::string::npos) << *error;
    }
}

TEST(AdBehaviour, FlagsWinOverTheFileWhateverTheirOrder) {
    const std::string path = ::testing::TempDir() + "ads-behaviour.json";
    {
        // The inner block closes the stream, so the text is on disk before the parser runs.
        std::ofstream out(path);
        out << R"({"fillRate": 0.9, "autoCloseMs": 500, "networks": {"mopub": {"fillRate": 0.8}}})";
    }
    engine::sim::OptionParser parser;
    AdSimOptions options;
    options.registerFlags(parser);
    // The interstitial rate comes before both the file and the general 0.3, yet must survive them.
    // The general 0.3 must in turn beat the file's 0.9 and its 0.8 for mopub.
    auto result = parser.parse({"--ads-fill", "interstitial=0.1", "--ads-config", path, "--ads-fill", "0.3",
                                "--ads-survey-pays", "no"});
    ASSERT_FALSE(result.error) << *result.error;
    const auto s = options.settings(true);
    for (const char* network : {"mopub", "appodeal"}) {
        const auto b = s.forNetwork(network);
        EXPECT_EQ(b.of(AdKind::Banner).fillRate, 0.3) << network;
        EXPECT_EQ(b.of(AdKind::Interstitial).fillRate, 0.1) << network;
        EXPECT_FALSE(b.surveyPays);
        EXPECT_EQ(b.autoCloseMs, 500); // the file's, not the headless default
    }
    std::remove(path.c_str());
}

TEST(AdBehaviour, HeadlessRunsCloseFullscreenAdsByThemselves) {
    AdSimOptions options;
    EXPECT_EQ(options.settings(true).defaults.autoCloseMs, AdSimOptions::kHeadlessAutoCloseMs);
    EXPECT_EQ(options.settings(false).defaults.autoCloseMs, 0);
    // Zero is also the value without a flag in a run that isn't headless, so this shows that a
    // given 0 is told apart from no flag and turns the headless default off.
    ASSERT_EQ(options.applyFlag("--ads-auto-close", "0"), std::nullopt);
    EXPECT_EQ(options.settings(true).defaults.autoCloseMs, 0);
}

TEST(AdBehaviour, BadFlagValuesNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--ads-fill", "2"}, "fillRate"},
        {{"--ads-fill", "popup=1"}, "popup"},
        {{"--ads-load-delay", "soon"}, "soon"},
        {{"--ads-rewarded-watched", "maybe"}, "maybe"},
        {{"--ads-config", "/no/such/ads.json"}, "/no/such/ads.json"},
        {{"--ads-fill", "nan"}, "not a finite number"},
        {{"--ads-fill", "interstitial=NaN"}, "not a finite number"},
        {{"--ads-load-delay", "inf"}, "not a finite number"},
        {{"--ads-start-delay", "-infinity"}, "not a finite number"},
        {{"--ads-auto-close", "1e400"}, "not a finite number"},
        {{"--ads-seed", "nan"}, "not a finite number"},
    };
    // The last six cases need their own message: NaN compares false with any bound, so a plain
    // range comparison can miss it, and 1e400 is too large for a double.
    for (auto& c : cases) {
        engine::sim::OptionParser parser;
        AdSimOptions options;
        options.registerFlags(parser);
        auto result = parser.parse(c.args);
        ASSERT_TRUE(result.error) << c.args[0];
        EXPECT_NE(result.error->find(c.mentions), std::string::npos) << *result.error;
    }
}
