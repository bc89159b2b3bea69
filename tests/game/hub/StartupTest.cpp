/*
 * Checks the game's start and its hub of helpers against fake services, with time moved by hand.
 * Each test builds a game over a fresh documents folder, usually sends the application-start
 * event, and then plays events into the fakes or calls the helpers directly. Results are read from
 * the shared log, the recorded util events, the current scene and the saved file. Order matters
 * throughout: saved files are written before the runtime is built, and most fakes are reached only
 * after the start event. Runs are stepped in milliseconds, so checks on either side of a deadline
 * are exact.
 */
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HubFixture.hpp"
#include "engine/Digest.hpp"
#include "game/helpers/overlay.hpp"
#include "game/helpers/savedValues.hpp"
#include "game/startup.hpp"

using namespace hubtest;
using nlohmann::json;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The game as `main` starts it, up to (and, with start(), including) the application-start event.
struct Game {
    // Builds everything except the start event, so a test can still change the context or look at
    // the state before any service runs. The prepare step comes first because the saved file must
    // be in place before the game can read it. The lambda connected below captures this object, so
    // a Game must not be moved.
    explicit Game(engine::DeviceProfile device = androidPhone(), bool withBackend = true,
                  std::function<void(TempDir&)> prepare = {}, bool debug = false)
        : fakes(std::make_unique<Fakes>()) {
        if (prepare) prepare(documents);
        runtime = makeRuntime(device, documents);
        game::StartupOptions options;
        options.debug = debug;
        options.factories = fakes->factories(withBackend);
        main = std::make_unique<game::Main>(*runtime, std::move(options));
        // A probe in place of the game scene, to see the parameters a scene change hands over.
        runtime->scenes().registerScene("game", [] { return std::make_unique<ParamsScene>(); });
        utilEvents =
            utils().eventDispatcher.connect([this](const game::UtilEvent& e) { events.push_back(e); });
    }
    // Kept apart from the constructor; the services are set up in answer to this event.
    void start() { runtime->systemEvent(engine::SystemEvent{engine::SystemEventType::ApplicationStart}); }
    game::Utils& utils() { return main->context().utils; }
    std::string scene() const { return runtime->scenes().getSceneName(); }
    Log& log() { return fakes->log; }

    struct ParamsScene : engine::Scene {
        void create(const json& params) override { created = params; }
        // A text no test passes as parameters, so a scene that was never created can be told from
        // one created with null.
        json created = "not created";
    };

    // The order of the members matters, as they are destroyed from the bottom up: the connection
    // goes first, then the game, then the runtime it refers to, then the fakes whose log the
    // modules write to, and the folder last.
    TempDir documents;
    // On the heap because the factories capture its address.
    std::unique_ptr<Fakes> fakes;
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<game::Main> main;
    std::vector<game::UtilEvent> events;
    engine::ScopedConnection utilEvents;
};

// Picks the lines of one service in their logged order. Searching backwards from position 0 can
// match only at the start, so "ads" finds "ads.show banner" but not a line with "ads" further in.
std::vector<std::string> withPrefix(const Log& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& line : log)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// Writes the switches in the form the game itself saves, for use in the prepare step of a Game.
void saveSwitches(TempDir& dir, const json& values) {
    dir.write("savedData.json", values.dump());
}

} // namespace

// ------------------------------------------------------------------ main

TEST(Main, PreparesTheDisplayOpensTheSplashAndStartsTheHubOnTheStartEvent) {
    Game g;
    auto& system = dynamic_cast<engine::RecordingSystemServices&>(g.runtime->system());
    EXPECT_THAT(system.calls,
                ElementsAre("setStatusBarHidden true", "setSystemUiVisibility immersiveSticky"));
    EXPECT_EQ(g.runtime->stage().backgroundColor(), engine::kWhite);
    EXPECT_EQ(g.scene(), "splash");
    EXPECT_TRUE(g.log().empty()); // nothing starts before the application-start event
    g.start();
    EXPECT_FALSE(g.log().empty());
    EXPECT_FALSE(g.utils().isDebugMode);
}

// The line runs between API levels 18 and 19: below it the bars are only dimmed, from it on, or
// with an unknown level, they are hidden in sticky immersive mode.
TEST(Main, SystemUiRuleByApiLevelAndAgainOnResume) {
    const struct {
        std::optional<int> api;
        const char* mode;
    } cases[] = {{18, "lowProfile"},
                 {19, "immersiveSticky"},
                 {30, "immersiveSticky"},
                 {std::nullopt, "immersiveSticky"}};
    for (const auto& c : cases) {
        auto device = androidPhone();
        device.androidApiLevel = c.api;
        Game g(device);
        g.start();
        auto& system = dynamic_cast<engine::RecordingSystemServices&>(g.runtime->system());
        // Start-up has already made the same calls, so they are cleared to leave only those of
        // suspend and resume.
        system.calls.clear();
        const auto before = g.scene();
        g.runtime->systemEvent(engine::SystemEvent{engine::SystemEventType::ApplicationSuspend});
        EXPECT_TRUE(system.calls.empty());
        g.runtime->systemEvent(engine::SystemEvent{engine::SystemEventType::ApplicationResume});
        EXPECT_THAT(system.calls,
                    ElementsAre("setStatusBarHidden true", std::string("setSystemUiVisibility ") + c.mode));
        // Resuming must set the display up again without restarting the game or changing the
        // scene.
        EXPECT_EQ(g.scene(), before);
    }
}

TEST(Main, AnUnhandledErrorGoesToAnalyticsAndTheGameGoesOn) {
    Game g;
    g.start();
    // The timer throws inside the runtime's own loop at 10 ms, where no game code is there to
    // catch it.
    auto timer = g.runtime->performWithDelay(10, [] { throw std::runtime_error("touch handler broke"); });
    g.runtime->runFor(100);
    EXPECT_FALSE(g.runtime->stopped());
    EXPECT_THAT(withPrefix(g.log(), "analytics.error"),
                ElementsAre("analytics.error unhandledError touch handler broke"));
    // Together with the first 100 ms this passes the 5000 ms at which the splash gives way, which
    // shows that the other timers survived the error.
    g.runtime->runFor(5000);
    EXPECT_EQ(g.scene(), "menu");
}

// The switch is looked up at each call and not cached at the start, so turning it on or off works
// at once. Of the five calls only the two made with known names while it is on reach the audio
// backend.
TEST(Main, PlaySoundFollowsTheSavedSwitchAtEveryCall) {
    Game g;
    g.start();
    auto& audio = dynamic_cast<engine::NullAudioBackend&>(g.runtime->audio());
    auto& ctx = g.main->context();
    ctx.playSound("merge"); // absent: off
    EXPECT_TRUE(audio.played.empty());
    g.utils().setValue("sound", json(true), true);
    ctx.playSound("merge");
    ctx.playSound("select");
    // An unknown name plays nothing and raises no error, even with sound on.
    ctx.playSound("no-such-sound");
    g.utils().setValue("sound", json(false), true);
    ctx.playSound("merge");
    ASSERT_EQ(audio.played.size(), 2u);
    EXPECT_THAT(audio.played[0], HasSubstr("sounds/merge.mp3"));
    // The name in the code is not the file name: "select" plays click.mp3.
    EXPECT_THAT(audio.played[1], HasSubstr("sounds/click.mp3"));
}

// ------------------------------------------------------------------ init

TEST(Init, StartsTheServicesInOrder) {
    Game g;
    g.start();
    // The order is part of the contract. The vendor event needs analytics to be running, and the
    // vendor name is the installer with its dots taken out: com.android.vending becomes
    // comandroidvending.
    EXPECT_THAT(g.log(),
                ElementsAre("analytics.init", "ads.init", "backend.init android",
                            "gameServices.init android comandroidvending", "attribution.init key consent",
                            R"(analytics.event vendor {"name":"comandroidvending"})",
                            testing::StartsWith("push.init ")));
    EXPECT_EQ(g.fakes->analytics->options.platform, "android");
    ASSERT_TRUE(g.fakes->analytics->options.analyticsIds);
    EXPECT_EQ(g.fakes->analytics->options.analyticsIds->gameKey, g.main->context().settings.analyticsGameKey);
    // The texts are there once init has run.
    EXPECT_NE(g.utils().returnLocalString("score", "en"), "");
}

// With no saved file, targeted ads count as on and the other two switches as off. The switches are
// fixed at the start event, and the ad module's consent follows targetedAds.
TEST(Init, SwitchesAreReadOnceWithTheirDefaults) {
    {
        Game g;
        g.start();
        EXPECT_TRUE(g.utils().targetedAds);
        EXPECT_FALSE(g.utils().isAMinor);
        EXPECT_FALSE(g.utils().doNotSell);
        EXPECT_TRUE(g.fakes->ads->options.hasConsent);
    }
    {
        Game g(androidPhone(), true, [](TempDir& d) {
            saveSwitches(d, {{"targetedAds", false}, {"doNotSell", true}});
        });
        g.start();
        EXPECT_FALSE(g.utils().targetedAds);
        EXPECT_TRUE(g.utils().doNotSell);
        EXPECT_FALSE(g.fakes->ads->options.hasConsent);
        EXPECT_TRUE(g.fakes->ads->options.doNotSell);
        EXPECT_TRUE(withPrefix(g.log(), "attribution").empty()); // no attribution with do-not-sell
        // The vendor event still goes out: do-not-sell stops attribution, not analytics.
        EXPECT_EQ(withPrefix(g.log(), "analytics.event").size(), 1u);
        // A change later in the run counts from the next start only.
        g.utils().setValue("targetedAds", json(true), true);
        EXPECT_FALSE(g.utils().targetedAds);
    }
}

// The under-age switch keeps the analytics module from being made at all, so its pointers stay
// null here. Ads and push still start, the ads marked as child-directed.
TEST(Init, AnUnderAgePlayerGetsNoAnalyticsNoAttributionAndChildDirectedAds) {
    Game g(androidPhone(), true, [](TempDir& d) { saveSwitches(d, {{"gdprcoppa", true}}); });
    g.start();
    EXPECT_TRUE(g.utils().isAMinor);
    EXPECT_EQ(g.fakes->analytics, nullptr);
    EXPECT_EQ(g.main->context().analytics, nullptr);
    EXPECT_TRUE(withPrefix(g.log(), "attribution").empty());
    EXPECT_TRUE(g.fakes->ads->options.childDirectedTreatment);
    EXPECT_EQ(withPrefix(g.log(), "push.init").size(), 1u);
    // Both helpers have to cope with the absent module, since game code calls them without asking
    // whether analytics exists.
    g.utils().logEvent("scene", json{{"name", "menu"}});
    g.utils().logError("unhandledError", "boom");
    EXPECT_TRUE(withPrefix(g.log(), "analytics").empty());
}

// Unreadable saved values start empty, as an absent file would, so this player counts as of age for
// the run; the file with the under-age choice is kept aside, and debug mode says where.
TEST(Init, AnUnreadableSavedFileIsKeptAsideAndDebugModeSaysSo) {
    // The text is cut off inside a string, so it cannot be parsed and none of its values may be
    // used, not even the complete ones before the cut.
    const std::string broken = R"({"gdprcoppa": true, "doNotSell": true, "userId": "u-)";
    for (bool debug : {true, false}) {
        TempDir documents;
        documents.write("savedData.json", broken);
        Fakes fakes;
        auto runtime = makeRuntime(androidPhone(), documents);
        game::StartupOptions options;
        options.debug = debug;
        options.factories = fakes.factories();
        game::Main main(*runtime, std::move(options));
        // Capturing begins just before the start event, because that is when the saved file is
        // first read and the message printed.
        testing::internal::CaptureStdout();
        runtime->systemEvent(engine::SystemEvent{engine::SystemEventType::ApplicationStart});
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(main.context().utils.isAMinor);
        EXPECT_EQ(documents.read("savedData.json.unreadable"), broken);
        if (debug)
            EXPECT_THAT(out, HasSubstr("savedData.json.unreadable"));
        else
            EXPECT_THAT(out, testing::Not(HasSubstr("savedData")));

        // The next save writes a new file holding the new value alone, and the copy set aside
        // stays untouched.
        main.context().utils.setValue("sound", json(true), true);
        EXPECT_EQ(json::parse(documents.read("savedData.json")), json({{"sound", true}}));
        EXPECT_EQ(documents.read("savedData.json.unreadable"), broken);
    }
}

// A save that cannot reach the file leaves the values in memory for the run; debug mode says why,
// and so does every save after it.
TEST(Init, DebugModeSaysWhyASaveDidNotReachTheFile) {
    const std::string broken = R"({"gdprcoppa": true, "doNotSell": true, "userId": "u-)";
    const struct {
        const char* what;
        std::function<void(TempDir&)> prepare;
        std::string file;       // savedData.json as it must stay
        // Null where the start has nothing to report: in the second case the saved file itself
        // reads well and only writing fails.
        const char* atStart;    // what debug mode says at the start, if anything
        const char* atEachSave; // and at each save
    } cases[] = {
        {"an unreadable file with every name for a copy taken",
         [&](TempDir& d) {
             d.write("savedData.json", broken);
             // Takes every name a copy could get. The first has no number and the next ones count
             // from 2: savedData.json.unreadable, then savedData.json.unreadable.2, and so on up
             // to the limit.
             for (int n = 1; n <= game::SavedValues::kMaxKeptCopies; ++n)
                 d.write("savedData.json.unreadable" + (n > 1 ? "." + std::to_string(n) : std::string()),
                         "older");
         },
         broken, "no copy of it could be kept", "is not saved over in this run"},
        {"a folder in the way of the new content",
         [](TempDir& d) {
             d.write("savedData.json", R"({"doNotSell":true})");
             // A file inside makes the temporary name a folder that is not empty, which the save
             // will not clear away.
             d.write("savedData.json.tmp/notes.txt", "someone's");
         },
         R"({"doNotSell":true})", nullptr, "savedData.json.tmp is in the way"},
    };
    for (const auto& c : cases) {
        for (bool debug : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (debug ? " in debug mode" : ""));
            Game g(androidPhone(), true, c.prepare, debug);
            // Google Test allows one capture of standard output at a time, so the one for the
            // start is closed before the one for the saves is opened.
            testing::internal::CaptureStdout();
            g.start();
            const std::string start = testing::internal::GetCapturedStdout();
            if (debug && c.atStart) {
                EXPECT_THAT(start, HasSubstr(c.atStart));
            }

            testing::internal::CaptureStdout();
            g.utils().setValue("sound", json(true), true);
            // A second save, to show that the reason is repeated and not reported just once.
            g.utils().setValue("sound", json(false), true);
            const std::string saves = testing::internal::GetCapturedStdout();
            if (debug) {
                const auto first = saves.find(c.atEachSave);
                ASSERT_NE(first, std::string::npos) << saves;
                // Searching on from one past the first hit finds the message of the second save.
                EXPECT_NE(saves.find(c.atEachSave, first + 1), std::string::npos) << saves;
            } else {
                EXPECT_EQ(saves, "");
            }
            // Memory holds the later of the two values while the file keeps its old content, with
            // debug mode on or off.
            EXPECT_EQ(g.utils().getValue("sound"), json(false));
            EXPECT_EQ(g.documents.read("savedData.json"), c.file);
        }
    }
}

// An Android device aimed at the Amazon store reports "amazon" as its platform; an environment of
// "simulator" matters only off Android. The vendor is the installer without its dots, but only on
// the Android platforms and only from five characters up, counted with the dots: "a.bc" gives
// "none", "a.b.c" gives "abc".
TEST(Init, PlatformAndStoreRules) {
    const struct {
        const char* platformName;
        const char* store;
        const char* environment;
        std::optional<std::string> installer;
        const char* platform;
        const char* vendor;
    } cases[] = {
        {"android", "google", "device", "com.android.vending", "android", "comandroidvending"},
        {"android", "amazon", "device", "com.amazon.venezia", "amazon", "comamazonvenezia"},
        {"android", "google", "device", "a.bc", "android", "none"},       // 4 characters
        {"android", "google", "device", "a.b.c", "android", "abc"},       // 5 characters
        {"android", "google", "device", std::nullopt, "android", "none"}, // sideloaded
        {"android", "google", "simulator", "com.android.vending", "android", "comandroidvending"},
        {"linux", "none", "simulator", "com.android.vending", "simulator", "none"},
        {"ios", "apple", "device", "com.apple.store", "ios", "none"},
    };
    for (const auto& c : cases) {
        auto device = androidPhone();
        device.platformName = c.platformName;
        device.targetAppStore = c.store;
        device.environment = c.environment;
        device.installerName = c.installer;
        Game g(device);
        EXPECT_EQ(g.utils().platform, c.platform) << c.platformName << "/" << c.store;
        // The platform is known as soon as the game is built, while the vendor is worked out
        // during the start event.
        EXPECT_EQ(g.utils().vendor, "none"); // until init
        g.start();
        EXPECT_EQ(g.utils().vendor, c.vendor) << c.installer.value_or("(none)");
        EXPECT_EQ(g.fakes->ads->options.platform, c.platform);
    }
}

TEST(Init, TheSimulatorSkipsSignInAndIosHasNoAnalyticsKeys) {
    {
        Game g(desktopSimulator());
        g.start();
        // The simulator skips sign-in but keeps analytics with its ids; attribution starts without
        // a key.
        EXPECT_TRUE(withPrefix(g.log(), "gameServices").empty());
        EXPECT_TRUE(g.fakes->analytics->options.analyticsIds.has_value());
        EXPECT_THAT(withPrefix(g.log(), "attribution"), ElementsAre("attribution.init nokey consent"));
    }
    {
        auto device = androidPhone();
        device.platformName = "ios";
        device.targetAppStore = "apple";
        Game g(device);
        g.start();
        EXPECT_FALSE(g.fakes->analytics->options.analyticsIds.has_value());
        // The profile still carries the Android installer name, yet the vendor is "none", because
        // the installer does not count on iOS.
        EXPECT_THAT(withPrefix(g.log(), "gameServices"), ElementsAre("gameServices.init ios none"));
    }
}

// Two games started at the same clock time draw the same five numbers. Comparing with a generator
// seeded by hand then ties the seed to the clock, and would also fail if start-up drew numbers
// after seeding.
TEST(Init, TheRandomGeneratorIsSeededWithTheClockInWholeSeconds) {
    auto draws = [] {
        Game g;
        g.start();
        std::vector<int64_t> out;
        for (int i = 0; i < 5; ++i)
            out.push_back(g.main->context().random.range(1, 1000));
        return out;
    };
    EXPECT_EQ(draws(), draws());
    game::Random expected;
    expected.seed(uint64_t(kClockStart));
    Game g;
    g.start();
    EXPECT_EQ(g.main->context().random.range(1, 1000000), expected.range(1, 1000000));
}

// ------------------------------------------------------------------ the gate out of the splash

TEST(SplashGate, WithEveryServiceSilentTheTimerOpensTheMenuAt5000ms) {
    Game g(androidPhone(), /*withBackend=*/false);
    g.start();
    // Stops 10 ms short of the deadline; the next 20 ms carry the run to 5010 ms, just past it.
    g.runtime->runFor(4990);
    EXPECT_EQ(g.scene(), "splash");
    EXPECT_TRUE(g.events.empty());
    g.runtime->runFor(20);
    EXPECT_EQ(g.scene(), "menu");
    ASSERT_EQ(g.events.size(), 1u);
    EXPECT_EQ(g.events[0].name, "util");
    EXPECT_EQ(g.events[0].type, "init");
    EXPECT_EQ(g.events[0].status, "ready");
    // The error is the text "true", not a boolean: the menu opened because time ran out and not
    // because a service was ready.
    EXPECT_EQ(g.events[0].error, "true");
    // The gate opens once, so no second ready event may follow.
    g.runtime->runFor(10000);
    EXPECT_EQ(g.events.size(), 1u);
}

// Plays backend answers at set times and notes when the menu first appears. A successful init
// opens it at once and without a util event, a failed sign-in opens it with one, and otherwise the
// timer does so at 5000 ms. A sign-in that succeeds saves the user id even after the menu is open.
TEST(SplashGate, BackendRecordsAgainstTheTimer) {
    using game::BackendEvent;
    const BackendEvent init{"backEnd", "init", std::nullopt, "successful", nullptr, std::nullopt};
    const BackendEvent authOk{"backEnd", "auth", "machine", "successful", nullptr, std::nullopt};
    const BackendEvent authFailed{"backEnd", "auth", "machine", std::nullopt, nullptr, std::nullopt};
    struct Step {
        double atMs;
        BackendEvent event;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        double menuAtMs;
        std::vector<std::string> utilTypes; // with error "true" for "init"
        bool userIdSaved;
    } cases[] = {
        {"available at 800", {{800, init}}, 800, {}, false},
        {"available, then signed in", {{800, init}, {1500, authOk}}, 800, {}, true},
        {"auth failing before the timer", {{1500, authFailed}}, 1500, {"init"}, false},
        {"auth after the timer", {{6000, authOk}}, 5000, {"init"}, true},
        {"available after the timer", {{6000, init}}, 5000, {"init"}, false},
    };
    for (const auto& c : cases) {
        Game g;
        g.fakes->log.clear();
        g.start();
        g.fakes->backend->userId = "user-42";
        // Minus one means the menu has not been seen yet. Time moves in steps of 10 ms, so the
        // sums are exact and can be compared for equality.
        double now = 0, menuAt = -1;
        for (const auto& step : c.steps) {
            while (now < step.atMs) {
                g.runtime->runFor(10);
                now += 10;
                if (menuAt < 0 && g.scene() == "menu") menuAt = now;
            }
            g.fakes->backend->send(step.event);
            // Checked again without moving time, since the event itself can open the menu: an init
            // sent at 800 gives 800, not 810. The scene name changes as the fade begins, so the
            // fade adds nothing.
            if (menuAt < 0 && g.scene() == "menu") menuAt = now;
        }
        // Runs past both the 5000 ms timer and the latest answer at 6000, so a late second opening
        // or extra event would show up.
        while (now < 8000) {
            g.runtime->runFor(10);
            now += 10;
            if (menuAt < 0 && g.scene() == "menu") menuAt = now;
        }
        EXPECT_EQ(menuAt, c.menuAtMs) << c.name;
        std::vector<std::string> types;
        for (const auto& e : g.events)
            types.push_back(e.type);
        EXPECT_EQ(types, c.utilTypes) << c.name;
        EXPECT_EQ(g.utils().getValue("userId").has_value(), c.userIdSaved) << c.name;
        // The extra values are asked for once after a successful sign-in, and not at all without
        // one.
        EXPECT_EQ(withPrefix(g.log(), "backend.additional").size(), c.userIdSaved ? 1u : 0u) << c.name;
        if (c.userIdSaved) {
            EXPECT_EQ(g.utils().userId, "user-42") << c.name;
        }
    }
}

TEST(SplashGate, GotoMenuActsOnlyWhileTheSplashIsCurrent) {
    Game g;
    g.start();
    g.utils().changeScene("game");
    // Long enough for the fade into the game scene to finish.
    g.runtime->runFor(400);
    EXPECT_EQ(g.scene(), "game");
    g.utils().gotoMenu();
    // The game passes 5000 ms here, so a late timer must not pull the player out of a running game
    // either.
    g.runtime->runFor(5000); // the timer's own gotoMenu too
    EXPECT_EQ(g.scene(), "game");
}

// ------------------------------------------------------------------ scenes, keys, small helpers

TEST(Hub, ChangeSceneFadesAndHandsOverItsParameters) {
    Game g;
    g.start();
    g.utils().changeScene("game");
    EXPECT_TRUE(g.runtime->scenes().isTransitioning());
    g.runtime->runFor(310);
    // The fade is over within 310 ms, and the tests that follow a scene change wait that long.
    EXPECT_FALSE(g.runtime->scenes().isTransitioning());
    auto* scene = dynamic_cast<Game::ParamsScene*>(g.runtime->scenes().getScene("game"));
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->created.is_null()); // no parameters: an absent record
    g.utils().changeScene("menu");
    g.runtime->runFor(310);
    // Drops the hidden game scene so that the next change builds a new one and create() receives
    // the new parameters. The old pointer is dead after this and is looked up again below.
    g.runtime->scenes().removeHidden();
    g.utils().changeScene("game", json{{"gameType", "matchGame"}});
    g.runtime->runFor(310);
    scene = dynamic_cast<Game::ParamsScene*>(g.runtime->scenes().getScene("game"));
    EXPECT_EQ(scene->created, json({{"gameType", "matchGame"}}));
}

TEST(Hub, TheKeyAInDebugModeSavesNumberedScreenshotsAndEveryKeyGoesBack) {
    for (bool debug : {true, false}) {
        Game g;
        g.start();
        g.utils().isDebugMode = debug;
        g.runtime->step();
        // Three full presses give exactly three pictures, so only one phase of a press counts.
        // Numbering starts at 0: screen0.png to screen2.png, with the counter left at 3.
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(g.runtime->key(engine::KeyEvent{"a", engine::KeyPhase::Down}));
            EXPECT_FALSE(g.runtime->key(engine::KeyEvent{"a", engine::KeyPhase::Up}));
        }
        // A result of false means the key was not consumed, so the system still gets it, the back
        // key included.
        EXPECT_FALSE(g.runtime->key(engine::KeyEvent{"back", engine::KeyPhase::Down}));
        for (const char* name : {"screen0.png", "screen1.png", "screen2.png"})
            EXPECT_EQ(g.documents.exists(name), debug) << name;
        EXPECT_FALSE(g.documents.exists("screen3.png"));
        EXPECT_EQ(g.utils().screenShotNumber, debug ? 3 : 0);
    }
}

TEST(Hub, VersionAndNetwork) {
    {
        Game g;
        EXPECT_EQ(g.utils().getVersion(), "21.04.01 210401");
        EXPECT_TRUE(g.utils().networkConnection());
        g.runtime->setNetworkConnected(false);
        EXPECT_FALSE(g.utils().networkConnection());
        // An unknown network state counts as connected, so only a definite "no" holds back online
        // features.
        g.runtime->setNetworkConnected(std::nullopt); // cannot tell
        EXPECT_TRUE(g.utils().networkConnection());
    }
    Game sim(desktopSimulator());
    // The simulator has no build number, but the space before it stays.
    EXPECT_EQ(sim.utils().getVersion(), "21.04.01 ");
}

// A list is treated as a table with keys counted from 1, so a lookup matches either a value or a
// position: in a list of two, 1 and 2 are found and 3 is not. Types must match, so the text "1" is
// no key. In a map both the keys and the values match.
TEST(Hub, InTableAndIndexOfValue) {
    using game::Utils;
    const json platforms = {"android", "ios"};
    EXPECT_TRUE(Utils::inTable(platforms, "ios"));
    EXPECT_FALSE(Utils::inTable(platforms, "amazon"));
    EXPECT_TRUE(Utils::inTable(platforms, 1)); // a key of the list
    EXPECT_TRUE(Utils::inTable(platforms, 2));
    EXPECT_FALSE(Utils::inTable(platforms, 3));
    EXPECT_FALSE(Utils::inTable(platforms, "1"));
    const json map = {{"key", "value"}, {"n", 5}};
    EXPECT_TRUE(Utils::inTable(map, "key"));
    EXPECT_TRUE(Utils::inTable(map, "value"));
    EXPECT_TRUE(Utils::inTable(map, 5));
    EXPECT_FALSE(Utils::inTable(map, "other"));
    EXPECT_FALSE(Utils::inTable(json::array(), 1));

    // Positions also count from 1, the first match wins, and a value that is not there gives no
    // result instead of 0.
    EXPECT_EQ(Utils::returnIndexOfValue(json{"a", "b", "a"}, "a"), 1);
    EXPECT_EQ(Utils::returnIndexOfValue(json{"a", "b", "a"}, "b"), 2);
    EXPECT_EQ(Utils::returnIndexOfValue(json{"a", "b"}, "c"), std::nullopt);
    EXPECT_EQ(Utils::returnIndexOfValue(json{10, 20}, 20), 2);
}

// These values live in memory only, so not even an empty saved file may appear.
TEST(Hub, TemporaryValuesAreNeverSaved) {
    Game g;
    g.utils().setTempValue("level", 3);
    EXPECT_EQ(g.utils().getTempValue("level"), json(3));
    EXPECT_EQ(g.utils().getTempValue("none"), std::nullopt);
    EXPECT_FALSE(g.documents.exists("savedData.json"));
}

// ------------------------------------------------------------------ localised text

TEST(LocalText, LanguageRuleAndPlaceholder) {
    auto device = androidPhone();
    device.language = "de";
    Game g(device);
    EXPECT_EQ(g.utils().returnLocalString("score"), ""); // nothing before init
    g.start();
    auto& texts = g.utils().textStore();
    // The first row names the language columns. The French and Portuguese cells left empty here
    // are needed for the fall-back checks below.
    texts.loadCsvText("caption,en,es,fr,pt\n"
                      "t,Hello,Hola,Bonjour,\n"
                      "won,You scored ##var##! (##var##),Has hecho ##var##,,\n");
    EXPECT_EQ(g.utils().returnLocalString("t"), "Hello"); // device "de" counts as English
    EXPECT_EQ(g.utils().returnLocalString("t", "fr"), "Bonjour");
    // A language without a column falls back to English, unlike an empty cell in a column that
    // exists.
    EXPECT_EQ(g.utils().returnLocalString("t", "it"), "Hello");
    EXPECT_EQ(g.utils().returnLocalString("t", "pt"), ""); // no fall-back for an empty cell
    EXPECT_EQ(g.utils().returnLocalString("missing", "en"), "");
    EXPECT_EQ(g.utils().returnLocalString("won", "en", 1234), "You scored 1234! (1234)");
    // A whole number held as a double is written without decimals, so scores look the same
    // whichever number type they come in.
    EXPECT_EQ(g.utils().returnLocalString("won", "en", 2048.0), "You scored 2048! (2048)");
    EXPECT_EQ(g.utils().returnLocalString("won", "es", "mil"), "Has hecho mil");
    // With no value given the placeholder is left standing; with one, every occurrence is
    // replaced.
    EXPECT_EQ(g.utils().returnLocalString("won", "en"), "You scored ##var##! (##var##)");
}

TEST(LocalText, DeviceLanguageComesFromTheDevice) {
    auto device = androidPhone();
    // Upper case and a region are both ignored: "PT_br" selects the column "pt".
    device.language = "PT_br";
    Game g(device);
    g.start();
    g.utils().textStore().loadCsvText("caption,en,pt\nt,Hello,Olá\n");
    EXPECT_EQ(g.utils().returnLocalString("t"), "Olá");
}

// Guards the real text file: no malformed line, and in each language a help header and a winning
// text with a place for the score.
TEST(LocalText, TheShippedTranslationFileLoadsWhole) {
    Game g;
    g.start();
    EXPECT_EQ(g.utils().textStore().malformedLine(), std::nullopt);
    for (const char* code : {"en", "es", "fr", "pt"}) {
        EXPECT_NE(g.utils().returnLocalString("help_header", code), "") << code;
        EXPECT_THAT(g.utils().returnLocalString("wonScore", code, 4096), HasSubstr("4096")) << code;
    }
}

// ------------------------------------------------------------------ the online-service glue

TEST(AdsGlue, BannerOnceRewardStopsInterstitialsForTheRun) {
    Game g;
    g.start();
    auto& ads = *g.fakes->ads;
    g.fakes->log.clear();
    game::AdsEvent loaded;
    loaded.phase = "loaded";
    loaded.type = "banner";
    ads.listener(loaded);
    ads.listener(loaded);
    EXPECT_THAT(g.log(), ElementsAre(R"(ads.show banner {"y":"bottom"})"));
    EXPECT_TRUE(g.utils().bannerShowing);

    g.fakes->log.clear();
    g.utils().showInterstitial(game::InterstitialOptions{"win", 2048});
    EXPECT_THAT(g.log(), ElementsAre("ads.isAvailable interstitial",
                                     R"(ads.show interstitial {"momentId":"win","momentValue":2048})"));
    g.fakes->log.clear();
    ads.available = false;
    g.utils().showInterstitial();
    // An ad that was not available is not remembered as refused: the second request asks again.
    g.utils().showInterstitial();
    EXPECT_THAT(g.log(), ElementsAre("ads.isAvailable interstitial", "ads.isAvailable interstitial"));

    game::AdsEvent reward;
    reward.phase = "reward";
    game::AdsEvent closed;
    closed.phase = "closed";
    closed.type = "rewardedVideo";
    ads.listener(reward);
    ads.listener(closed);
    ASSERT_EQ(g.events.size(), 2u);
    EXPECT_EQ(g.events[0].type, "ads");
    EXPECT_EQ(g.events[0].subtype, "rewarded");
    // The reward reports true and the closing of the video reports false, so game code has to go
    // by the status and not by the event's arrival.
    EXPECT_EQ(g.events[0].status, true);
    EXPECT_EQ(g.events[1].status, false);
    EXPECT_FALSE(g.events[0].error.has_value());

    g.fakes->log.clear();
    ads.available = true;
    g.utils().showInterstitial();
    // Not even availability is asked after a reward, although an ad is available again.
    EXPECT_TRUE(g.log().empty());
}

TEST(AdsGlue, WithoutAnAdModuleEveryRequestDoesNothing) {
    Game g;
    // Cleared between building the game and the start event, which is when the ad module would be
    // made.
    g.main->context().factories.ads = nullptr;
    g.start();
    EXPECT_EQ(g.main->context().ads, nullptr);
    g.utils().showInterstitial();
    g.utils().showRewarded();
    g.utils().showBanner();
    EXPECT_TRUE(withPrefix(g.log(), "ads").empty());
}

// Leaderboard records are filed in data under type and then sub-type. A later record replaces the
// one with the same sub-type and leaves its neighbours alone; one without a sub-type or without
// data is ignored.
TEST(BackendGlue, RecordsWithASubTypeAreKeptInData) {
    Game g;
    g.start();
    auto& backend = *g.fakes->backend;
    backend.send({"backEnd", "leaderboard", "match_game", std::nullopt,
                  json::array({{{"data", {{"score", 5}}}}}), false});
    EXPECT_EQ(g.utils().data["leaderboard"],
              json({{"match_game", json::array({{{"data", {{"score", 5}}}}})}}));
    backend.send({"backEnd", "leaderboard", "top_score", std::nullopt, json::array(), false});
    backend.send({"backEnd", "leaderboard", "match_game", std::nullopt, json::array(), false});
    EXPECT_EQ(g.utils().data["leaderboard"],
              json({{"match_game", json::array()}, {"top_score", json::array()}}));
    backend.send({"backEnd", "leaderboard", std::nullopt, std::nullopt, json::array(), false}); // no sub-type
    backend.send({"backEnd", "leaderboard", "x", std::nullopt, nullptr, false});                // no data
    EXPECT_EQ(g.utils().data["leaderboard"].size(), 2u);

    // This type is passed on as a util event and not stored. Its absent error becomes the text
    // "false".
    backend.send({"backEnd", "leaderboardEntries", "highScore", std::nullopt, {{"score", 9}}, std::nullopt});
    ASSERT_EQ(g.events.size(), 1u);
    EXPECT_EQ(g.events[0].type, "leaderboardEntries");
    EXPECT_EQ(g.events[0].error, "false");
    EXPECT_FALSE(g.utils().data.contains("leaderboardEntries"));
}

TEST(BackendGlue, AServerMessageWithDataOpensANotification) {
    Game g;
    g.start();
    auto& overlay = *g.main->context().overlay;
    // A message without data has nothing to show, so the overlay has to stay closed.
    g.fakes->backend->send({"backEnd", "message", std::nullopt, std::nullopt, nullptr, std::nullopt});
    EXPECT_FALSE(overlay.isShowing());
    g.fakes->backend->send({"backEnd",
                            "message",
                            std::nullopt,
                            std::nullopt,
                            {{"title", "News"}, {"body", "Hello"}},
                            std::nullopt});
    EXPECT_TRUE(overlay.isShowing());
}

TEST(BackendGlue, TheTimedGameLogAndItsHash) {
    Game g;
    g.start();
    const json timedGame = {{"id", "1700000000a17"}, {"phase", "start"}, {"moves", json::array()}};
    // Moves the clock two seconds on, so the timestamp below is the start of the clock plus 2.
    g.runtime->runFor(2000);
    g.utils().backEndUpdateTimedGame(timedGame, 0);
    g.fakes->backend->userId = "u9";
    // The user id becomes part of the hash only after this sign-in. The first post hashes the game
    // id alone, the second the id with "u9" joined on: 1700000000a17u9.
    g.fakes->backend->send({"backEnd", "auth", "machine", "successful", nullptr, std::nullopt});
    g.utils().backEndUpdateTimedGame(timedGame, 120);
    auto& posts = g.fakes->backend->posts;
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0]["gameHash2"], engine::sha256Hex("1700000000a17"));
    EXPECT_EQ(posts[0]["score"], 0);
    EXPECT_EQ(posts[0]["timeStamp2"], int64_t(kClockStart) + 2);
    EXPECT_EQ(posts[0]["data"], timedGame);
    EXPECT_EQ(posts[1]["gameHash2"], engine::sha256Hex("1700000000a17u9"));
    EXPECT_EQ(posts[1]["score"], 120);
    EXPECT_THAT(withPrefix(g.log(), "backend.post"),
                ElementsAre("backend.post timedGame_log timedGame", "backend.post timedGame_log timedGame"));
}

TEST(BackendGlue, TheProfileIsPostedWholeFromData) {
    Game g;
    g.start();
    g.utils().backEndUpdateProfile(); // no profile yet
    EXPECT_TRUE(g.fakes->backend->posts.empty());
    // The profile lies two levels down, under a second "userProfile" and then "data"; only that
    // inner record is posted.
    const json script = {{"userProfile", {{"data", {{"avatarNum", 3}, {"extra", "kept"}}}}}};
    g.utils().data["userProfile"] = script;
    (*g.utils().userProfile())["wins"] = 1;
    // The change made through userProfile() is in the post, so that call gives access to the
    // stored record and not to a copy. Fields the game does not know, such as "extra", are sent
    // back unchanged.
    g.utils().backEndUpdateProfile();
    ASSERT_EQ(g.fakes->backend->posts.size(), 1u);
    EXPECT_EQ(g.fakes->backend->posts[0], json({{"avatarNum", 3}, {"extra", "kept"}, {"wins", 1}}));
    g.utils().postScore(2048, "high_score", "score");
    // A score is posted as a bare number, not wrapped in an object.
    EXPECT_EQ(g.fakes->backend->posts[1], 2048);
}

TEST(SignInGlue, AnErrorAuthenticatesUnderAGeneratedName) {
    auto device = androidPhone();
    device.installerName = std::nullopt; // sideloaded: the sign-in fails inside init
    Game g(device);
    g.fakes->gameServices->failAtInit = true;
    g.start();
    const auto auths = withPrefix(g.log(), "backend.auth ");
    ASSERT_EQ(auths.size(), 1u);
    const std::string name = auths[0].substr(std::string("backend.auth ").size());
    const auto& words = g.main->context().config.usernames;
    // A generated name is a word from the list and one to three digits without a leading zero: a
    // word with 417 passes, one with 042 or 1000 does not. All words are tried, because one may be
    // the beginning of another.
    bool matched = false;
    for (const auto& w : words) {
        if (name.rfind(w, 0) != 0) continue;
        const std::string digits = name.substr(w.size());
        if (digits.empty() || digits.size() > 3 || digits[0] == '0') continue;
        if (digits.find_first_not_of("0123456789") == std::string::npos) matched = true;
    }
    EXPECT_TRUE(matched) << name;

    g.fakes->gameServices->name = "Player One";
    g.fakes->gameServices->dispatcher.emit({"gameServices", "fetchUserProfile", false, nullptr});
    g.fakes->gameServices->dispatcher.emit({"gameServices", "init", false, nullptr});
    EXPECT_EQ(withPrefix(g.log(), "backend.auth ").back(), "backend.auth Player One");
    // The two events without an error lead to one sign-in between them, under the real display
    // name; the other line is the generated name from before.
    EXPECT_EQ(withPrefix(g.log(), "backend.auth ").size(), 2u);
}

TEST(BackendGlue, GettersWithAndWithoutTheModule) {
    // Without the module the numbers read 0 and the name is absent, so callers need no check of
    // their own.
    Game none(androidPhone(), false);
    none.start();
    EXPECT_EQ(none.utils().getUserCurrency(), 0);
    EXPECT_EQ(none.utils().getHighScore(), 0);
    EXPECT_EQ(none.utils().getDisplayName(), std::nullopt);
    Game g;
    g.start();
    // The module is there but has no currency yet, which also reads as 0.
    EXPECT_EQ(g.utils().getUserCurrency(), 0);
    g.fakes->backend->currency = 12.5;
    g.fakes->backend->name = "mango417";
    EXPECT_EQ(g.utils().getUserCurrency(), 12.5);
    EXPECT_EQ(g.utils().getDisplayName(), "mango417");
}

TEST(Hub, AvatarAndPackLists) {
    Game g;
    std::vector<int> avatars;
    // Seven packs of ten avatars: 1 to 10, then 101 to 110, and so on up to 601 to 610. The first
    // pack is listed below as 1, not 0.
    for (int base : {0, 100, 200, 300, 400, 500, 600})
        for (int i = 1; i <= 10; ++i)
            avatars.push_back(base + i);
    EXPECT_EQ(g.utils().backEndGetAvatarList(), avatars);
    EXPECT_THAT(g.utils().backEndGetGamePackList(), ElementsAre(1, 100, 200, 300, 400, 500, 600));
}

// The action is delayed by 1000 ms: it has not run at 990, has run at 1010, and does not run again
// in the 2000 ms after that.
TEST(Hub, ADialogActionRunsOneSecondAfterTheRelease) {
    Game g;
    int runs = 0;
    game::OverlayEvent event;
    event.data.id = "ok";
    event.data.action = [&] { ++runs; };
    g.utils().overlayTouched(event);
    g.utils().overlayTouched(game::OverlayEvent{}); // no action: nothing
    g.runtime->runFor(990);
    EXPECT_EQ(runs, 0);
    g.runtime->runFor(20);
    EXPECT_EQ(runs, 1);
    g.runtime->runFor(2000);
    EXPECT_EQ(runs, 1);
}
