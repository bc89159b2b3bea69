/*
 * Feeds argument lists to the option parser and checks the options, the device profile or the
 * error that comes back. A parse result carries either usable options or an error naming the
 * offending flag, so the tests look at the error before they read the options. The parser's own
 * flags are tested through a fresh parser each time, while flags added by a game are registered
 * first and reach their handlers during the parse. The number reader behind numeric flags is
 * tested directly, with its range limits.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/WholeNumber.hpp"
#include "engine/sim/Options.hpp"

namespace {

using engine::sim::FlagSpec;
using engine::sim::OptionParser;
using engine::sim::ParseResult;
using ::testing::HasSubstr;

// Builds a new parser for each call, so no flag or value carries over from one case to the next.
ParseResult parse(std::vector<std::string> args) {
    return OptionParser().parse(args);
}

TEST(Options, DefaultsAreAWindowedSimulator) {
    ParseResult r = parse({});
    // The message is evaluated only when the assertion fails, so the empty error is not
    // dereferenced on success.
    ASSERT_FALSE(r.error) << *r.error;
    const auto& o = r.options;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.runForMs, 10000);
    EXPECT_EQ(o.screenshotsDir, "screenshots");
    // These have no default value: unset must stay distinguishable from a value that was given.
    EXPECT_FALSE(o.scriptFile);
    EXPECT_FALSE(o.clockStart);
    EXPECT_FALSE(o.documentsDir);
    EXPECT_FALSE(o.platformLogFile);
    EXPECT_FALSE(o.debug);
    EXPECT_EQ(o.profile.platformName, "linux");
    EXPECT_EQ(o.profile.environment, "simulator");
    EXPECT_EQ(o.profile.screenWidth, 360);
    EXPECT_EQ(o.profile.screenHeight, 640);
}

TEST(Options, EveryFlagLandsWhereItBelongs) {
    // Both spellings of a value appear, "--screenshots=out" and "--script s.txt". The switches
    // stand directly before other flags, so a switch that swallowed the next argument would lose
    // "--device-id" or "--run-for".
    ParseResult r = parse({"--headless",    "--run-for",
                           "2500",          "--script",
                           "s.txt",         "--screenshots=out",
                           "--clock-start", "1600000000",
                           "--device",      "android",
                           "--environment", "simulator",
                           "--installer",   "com.example.store",
                           "--api-level",   "18",
                           "--language",    "FR",
                           "--screen",      "1080x1920",
                           "--safe-top",    "48",
                           "--offline",     "--device-id",
                           "abc-1",         "--documents",
                           "/tmp/docs",     "--platform-log",
                           "log.jsonl",     "--debug"});
    ASSERT_FALSE(r.error) << *r.error;
    const auto& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.runForMs, 2500);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.screenshotsDir, "out");
    EXPECT_EQ(o.clockStart, 1600000000);
    EXPECT_EQ(o.device, "android");
    EXPECT_EQ(o.profile.platformName, "android");
    // The android profile alone would say "device"; the explicit flag replaces it.
    EXPECT_EQ(o.profile.environment, "simulator");
    EXPECT_EQ(o.profile.installerName, "com.example.store");
    EXPECT_EQ(o.profile.androidApiLevel, 18);
    // Given as "FR": the language is stored in lower case.
    EXPECT_EQ(o.profile.language, "fr");
    EXPECT_EQ(o.profile.screenWidth, 1080);
    EXPECT_EQ(o.profile.screenHeight, 1920);
    EXPECT_EQ(o.profile.safeAreaTop, 48);
    EXPECT_EQ(o.profile.networkConnected, false);
    EXPECT_EQ(o.profile.deviceId, "abc-1");
    EXPECT_EQ(o.documentsDir, "/tmp/docs");
    EXPECT_EQ(o.platformLogFile, "log.jsonl");
    EXPECT_TRUE(o.debug);
}

TEST(Options, DeviceProfiles) {
    struct Case {
        const char* device;
        const char* platform;
        const char* environment;
        const char* store;
        std::optional<std::string> installer;
        std::optional<int> apiLevel;
        bool hasVersionCode; // only Android has a version code
    };
    // The android and amazon rows share platform, environment and API level and differ only in
    // store and installer. An unset optional is itself the expected value, so a profile that
    // filled in an installer for ios would fail.
    const Case cases[] = {
        {"simulator", "linux", "simulator", "none", std::nullopt, std::nullopt, false},
        {"android", "android", "device", "google", "com.android.vending", 30, true},
        {"amazon", "android", "device", "amazon", "com.amazon.venezia", 30, true},
        {"ios", "ios", "device", "apple", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        ParseResult r = parse({"--device", c.device});
        ASSERT_FALSE(r.error) << c.device;
        const auto& p = r.options.profile;
        EXPECT_EQ(p.platformName, c.platform) << c.device;
        EXPECT_EQ(p.environment, c.environment) << c.device;
        EXPECT_EQ(p.targetAppStore, c.store) << c.device;
        EXPECT_EQ(p.installerName, c.installer) << c.device;
        EXPECT_EQ(p.androidApiLevel, c.apiLevel) << c.device;
        // Only presence is compared, so the version code can change without touching the table.
        EXPECT_EQ(!p.androidVersionCode.empty(), c.hasVersionCode) << c.device;
    }
}

TEST(Options, ExplicitFlagsWinWhateverTheOrder) {
    ParseResult r =
        parse({"--installer", "", "--api-level", "21", "--device", "amazon", "--environment", "simulator"});
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(r.options.profile.installerName, std::nullopt) << "an empty installer means sideloaded";
    EXPECT_EQ(r.options.profile.androidApiLevel, 21);
    EXPECT_EQ(r.options.profile.targetAppStore, "amazon");
    EXPECT_EQ(r.options.profile.environment, "simulator");
}

TEST(Options, BadFlagsAndValuesAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Each row breaks one rule: an unknown flag, a stray word, a missing or empty value, text
    // around a number, a number out of range, or a value given to a switch. "0x640" is a screen of
    // zero width, not a hexadecimal number, and a safe top of 700 exceeds the default screen
    // height of 640.
    const Case cases[] = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"stray"}, "stray"},
        {{"--run-for"}, "--run-for needs a value"},
        {{"--run-for", "ten"}, "--run-for"},
        {{"--run-for", "-5"}, "--run-for"},
        {{"--run-for", "12ms"}, "--run-for"},
        {{"--run-for", " 5"}, "--run-for"},
        {{"--run-for", "+5"}, "--run-for"},
        {{"--clock-start", "1.5"}, "--clock-start"},
        {{"--device", "windows"}, "--device"},
        {{"--environment", "cloud"}, "--environment"},
        {{"--api-level", "0"}, "--api-level"},
        {{"--language", "english"}, "--language"},
        {{"--language", "e1"}, "--language"},
        {{"--screen", "1080"}, "--screen"},
        {{"--screen", "0x640"}, "--screen"},
        {{"--screen", "360x640x2"}, "--screen"},
        {{"--safe-top", "-1"}, "--safe-top"},
        {{"--safe-top", "700"}, "--safe-top"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--script", ""}, "--script"},
    };
    for (const Case& c : cases) {
        ParseResult r = parse(c.args);
        ASSERT_TRUE(r.error) << c.args[0];
        // Only a part of the message is compared, so its wording may change as long as it names
        // the flag.
        EXPECT_THAT(*r.error, HasSubstr(c.mentions));
    }
}

// The one reading of a whole number that the game's and the service's flags share.
TEST(Options, AWholeNumberIsItsDigitsAlone) {
    const struct {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {
        {"5", 5},    {"0", 0},   {"-3", -3},  {"65535", 65535}, {"007", 7},   {" 5", {}},
        {"+5", {}},  {"5 ", {}}, {"\t5", {}}, {"5\n", {}},      {"0x10", {}}, {"1e3", {}},
        {"5.0", {}}, {"", {}},   {"-", {}},   {"65536", {}},    {"-4", {}},   {"99999999999999999999", {}},
    };
    // Both limits belong to the range: -3 and 65535 are accepted, -4 and 65536 are not. The
    // twenty-digit number does not fit in 64 bits and must give no value rather than a wrapped or
    // clamped one.
    for (const auto& c : cases)
        EXPECT_EQ(engine::wholeNumber(c.text, -3, 65535), c.value) << "'" << c.text << "'";
}

TEST(Options, OnlineAtStartsOfflineAndSaysWhenTheNetworkComesBack) {
    ParseResult r = parse({"--online-at", "8000"});
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(r.options.onlineAtMs, 8000);
    // The flag implies an offline start by itself, without --offline.
    EXPECT_EQ(r.options.profile.networkConnected, false);
    // Without the flag there is no time at all, which differs from a time of 0.
    EXPECT_EQ(parse({}).options.onlineAtMs, std::nullopt);
    for (const char* bad : {"-1", "soon", "", "8000ms"}) {
        ParseResult b = parse({"--online-at", bad});
        ASSERT_TRUE(b.error) << bad;
        EXPECT_THAT(*b.error, HasSubstr("--online-at")) << bad;
    }
}

TEST(Options, HelpListsEveryFlagIncludingTheGamesOwn) {
    OptionParser parser;
    parser.addFlag(
        {"--backend", "URL", "game backend to talk to", [](const std::string&) { return std::nullopt; }});
    // "--bogus" would be an error on its own; behind --help it is not reached. The valid flag in
    // front shows that help need not come first.
    ParseResult r = parser.parse({"--device", "ios", "--help", "--bogus"});
    EXPECT_TRUE(r.options.help);
    EXPECT_FALSE(r.error) << "help answers before later flags are judged";
    const std::string help = parser.helpText("plinkora");
    for (const char* flag : {"--headless",
                             "--run-for MS",
                             "--script FILE",
                             "--screenshots DIR",
                             "--clock-start EPOCH_SECONDS",
                             "--device simulator|android|amazon|ios",
                             "--environment simulator|device",
                             "--installer NAME",
                             "--api-level N",
                             "--language CODE",
                             "--screen WIDTHxHEIGHT",
                             "--safe-top PIXELS",
                             "--offline",
                             "--online-at MS",
                             "--device-id ID",
                             "--documents DIR",
                             "--platform-log FILE",
                             "--debug",
                             "--help",
                             "--backend URL"})
        EXPECT_THAT(help, HasSubstr(flag));
}

TEST(Options, GameFlagsReachTheirHandlers) {
    OptionParser parser;
    std::vector<std::string> seen;
    // The handler's result is the verdict: nullopt accepts the value, a text refuses it and says
    // why. The return type is spelled out because the two kinds of return would not deduce to one
    // type.
    parser.addFlag({"--backend", "URL", "", [&](const std::string& v) -> std::optional<std::string> {
                        if (v.rfind("ws://", 0) != 0) return "expected a ws:// address";
                        seen.push_back(v);
                        return std::nullopt;
                    }});
    // An empty value name makes the flag a switch. Its handler is still called, with an empty
    // string, hence the "switch:" expected below.
    parser.addFlag({"--ads-fail", "", "", [&](const std::string& v) {
                        seen.push_back("switch:" + v);
                        return std::nullopt;
                    }});
    ParseResult ok = parser.parse({"--backend", "ws://127.0.0.1:9000", "--ads-fail"});
    ASSERT_FALSE(ok.error) << *ok.error;
    EXPECT_EQ(seen, (std::vector<std::string>{"ws://127.0.0.1:9000", "switch:"}));

    // The = form goes through the same handler. The error must hold both the flag's name, which
    // the handler does not supply, and the handler's own reason.
    ParseResult bad = parser.parse({"--backend=http://x"});
    ASSERT_TRUE(bad.error);
    EXPECT_THAT(*bad.error, HasSubstr("--backend"));
    EXPECT_THAT(*bad.error, HasSubstr("ws://"));

    // A name can be registered once, whether the earlier owner is an added flag or a built-in one.
    EXPECT_THROW(parser.addFlag({"--backend", "", "", nullptr}), std::logic_error);
    EXPECT_THROW(parser.addFlag({"--headless", "", "", nullptr}), std::logic_error);
}

} // namespace
