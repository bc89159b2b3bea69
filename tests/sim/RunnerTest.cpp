// Whole headless runs of a small game through the simulator's entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Display.hpp"
#include "engine/sim/InputScript.hpp"
#include "engine/sim/Runner.hpp"
#include "engine/sim/SdlDisplay.hpp"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using engine::sim::GameEntry;
using engine::sim::Session;
using ::testing::HasSubstr;

// Plays a tiny touch-and-key game through engine::sim::run with command-line style arguments, then
// judges the run by its exit code, its output and the files it leaves. littleGame builds a
// GameEntry whose main hooks up listeners that write into a Seen; runGame hands it to the
// simulator, and once that returns the test inspects the Seen. The listeners hold the Seen by
// reference, so it has to outlive the run. Tests that need more behaviour replace game.main with a
// wrapper around a copy of the original. Scripts, screenshots and logs live in a Folder that
// disappears with the test.
struct Folder {
    fs::path path;
    Folder() {
        // The process id keeps parallel test processes apart and the test name keeps tests apart.
        // The name exists only while a test is running, so a Folder has to be built inside a test
        // body, and a second one in the same test would get the same path and wipe the first.
        path = fs::temp_directory_path() / ("sim-run-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by a run that died could still be here; it is
        // emptied before use.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::string file(const std::string& name, const std::string& text) const {
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and closed before the path is returned and the simulator opens the file.
        std::ofstream(path / name) << text;
        return (path / name).string();
    }
    // Only builds the path and creates nothing, so tests can name outputs that the run itself has
    // to make. An empty name gives the folder's own path with a trailing separator.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// What the little game saw during its run.
struct Seen {
    std::vector<std::string> log; // "main", "start", "touch began 10 20", "key back down", "exit"
    std::string documents;
    // Has to be noted during main, because a temporary documents folder is gone by the time the
    // test can look.
    bool documentsExisted = false;
    double wallClockAtStart = 0;
    // Overwritten on each frame, so after the run it tells how far game time got: near 1000 for a
    // full one-second run, under 200 for one cut short soon after 100 ms.
    double lastFrameMs = 0;
    // An input rather than an observation: the test sets it before the run, and the key listener
    // returns it to say whether the game handled the key.
    bool takeBack = false;
};

// A grey screen with a square that turns red while touched.
GameEntry littleGame(Seen& seen) {
    GameEntry game;
    game.name = "simtest";
    game.main = [&seen](Session& s) {
        Runtime& rt = s.runtime;
        seen.log.push_back("main");
        seen.documents = rt.documentsDirectory();
        seen.documentsExisted = fs::is_directory(seen.documents);
        seen.wallClockAtStart = rt.wallClockSeconds();
        rt.stage().setBackgroundColor(Color{0.5f, 0.5f, 0.5f, 1});
        // Converted to float first, so the halves below are not rounded by integer division.
        const float w = float(rt.stage().contentWidth()), h = float(rt.stage().contentHeight());
        auto square = newRect(rt.stage().root(), w / 2, h / 2, w / 2, w / 2);
        square->setFillColor(Color{0, 0, 1, 1});
        // main returns before the first frame, so whatever must last for the run is handed to the
        // session instead of staying a local.
        s.keep(square);
        // The session keeps a pointer to the same vector, so connections pushed after the keep
        // call below are held as well.
        auto listeners = std::make_shared<std::vector<Connection>>();
        s.keep(listeners);
        listeners->push_back(rt.addTouchListener([&seen, square](const TouchEvent& e) {
            // Coordinates are cut to whole numbers, which lets tests compare log lines exactly.
            seen.log.push_back(std::string("touch ") + toString(e.phase) + " " + std::to_string(int(e.x)) +
                               " " + std::to_string(int(e.y)));
            // Began and Moved both paint red, so a drag stays red; the remaining phases, Ended
            // among them, turn the square blue again.
            square->setFillColor(e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved
                                     ? Color{1, 0, 0, 1}
                                     : Color{0, 0, 1, 1});
            return true;
        }));
        // The answer is the same whichever key arrives; it matters to the tests for the back key,
        // where false leaves the key to the system.
        listeners->push_back(rt.addKeyListener([&seen](const KeyEvent& e) {
            seen.log.push_back("key " + e.keyName + (e.phase == KeyPhase::Down ? " down" : " up"));
            return seen.takeBack;
        }));
        listeners->push_back(rt.addSystemListener([&seen](const SystemEvent& e) {
            if (e.type == SystemEventType::ApplicationStart) seen.log.push_back("start");
            if (e.type == SystemEventType::ApplicationExit) seen.log.push_back("exit");
        }));
        listeners->push_back(
            rt.addFrameListener([&seen](const FrameEvent& e) { seen.lastFrameMs = e.timeMs; }));
    };
    return game;
}

// The arguments start with the first option; there is no program name in front.
int runGame(std::vector<std::string> args, const GameEntry& game) {
    return engine::sim::run(args, game);
}

TEST(Runner, HeadlessScriptTapsAndShoots) {
    Folder dir;
    Seen seen;
    // Each line starts with a time in milliseconds. The shots fall between press and release and
    // then after it, so one catches the square red and the other blue.
    const std::string script = dir.file("play.txt", "# press, look, let go\n"
                                                    "100 down 160 240\n"
                                                    "200 shot pressed\n"
                                                    "300 up 160 240\n"
                                                    "400 shot released\n"
                                                    "500 tap 10 20\n"
                                                    "600 key a\n");
    // The shots folder does not exist yet; the run has to create it. The fixed clock start is what
    // allows an exact comparison of the wall clock below.
    const int code = runGame({"--headless", "--run-for", "1000", "--script", script, "--screenshots",
                              dir / "shots", "--screen", "180x320", "--clock-start", "1600000000"},
                             littleGame(seen));
    ASSERT_EQ(code, 0);

    // Comparing the whole log checks order and absence too: a tap becomes a began and an ended, a
    // key becomes a down and an up, and taking a shot leaves no trace in the game.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"main", "start", "touch began 160 240",
                                                  "touch ended 160 240", "touch began 10 20",
                                                  "touch ended 10 20", "key a down", "key a up", "exit"}));
    EXPECT_DOUBLE_EQ(seen.wallClockAtStart, 1600000000.0);
    // The last frame may fall up to one frame short of or past the end, which at 60 frames a
    // second is about 16.7 ms.
    EXPECT_NEAR(seen.lastFrameMs, 1000, 1000.0 / 60);

    for (const char* shot : {"pressed", "released"}) {
        auto image = engine::Bitmap();
        ASSERT_TRUE(fs::exists(dir / ("shots/" + std::string(shot) + ".png"))) << shot;
    }
    // The shots show the screen at the device's size, the square red while pressed and blue after.
    std::string error;
    // Images load as textures, whose pixels are not read directly here. A second headless display
    // is opened to draw them and read the result back.
    sim::DisplayConfig probe;
    probe.headless = true;
    auto display = sim::SdlDisplay::open(probe, error);
    ASSERT_TRUE(display) << error;
    auto pressed = display->backend().loadImage(dir / "shots/pressed.png");
    auto released = display->backend().loadImage(dir / "shots/released.png");
    ASSERT_TRUE(pressed && released);
    EXPECT_EQ(pressed->width(), 180);
    EXPECT_EQ(pressed->height(), 320);
    // Draws the texture at its own 180x320 size, so (90, 160) is the middle of the shot, inside
    // the square, and (5, 5) is background. The values are copied into the tuple as ints, because
    // the pointers die with the bitmap on return.
    auto centre = [&](const std::shared_ptr<Texture>& t) {
        RenderBackend& r = display->backend();
        r.beginFrame(kBlack);
        const Vec2 corners[4] = {{0, 0}, {180, 0}, {180, 320}, {0, 320}};
        r.drawQuad(*t, {0, 0, 180, 320}, corners, kWhite);
        r.endFrame();
        Bitmap b = r.readPixels();
        const uint8_t* p = b.pixel(90, 160);
        const uint8_t* corner = b.pixel(5, 5);
        return std::make_tuple(int(p[0]), int(p[2]), int(corner[0]));
    };
    auto [pr, pb, pbg] = centre(pressed);
    auto [rr, rb, rbg] = centre(released);
    // Wide margins separate red from blue without depending on exact colour values.
    EXPECT_GT(pr, 200);
    EXPECT_LT(pb, 50);
    EXPECT_LT(rr, 50);
    EXPECT_GT(rb, 200);
    // A grey of 0.5 is 127.5 out of 255, so either rounding has to pass.
    EXPECT_NEAR(pbg, 128, 2) << "the grey background";
}

TEST(Runner, TheGamesConfigurationSetsTheContentAreaAndTheFrameRate) {
    Folder dir;
    const std::string script = dir.file("drag.txt", "100 drag 10 10 70 10 100\n");
    struct Run {
        Seen seen;
        int contentWidth = 0, contentHeight = 0;
        float scale = 0;
        uint64_t frames = 0;
    };
    // Runs the same script with or without a configuration and returns what the game measured. The
    // whole run happens inside this call, so the listeners may refer to the local Run.
    auto play = [&](std::optional<AppConfig> config) {
        Run run;
        GameEntry game = littleGame(run.seen);
        // The two arguments are ignored; the same configuration is returned whatever they are.
        if (config) game.config = [config](int, int) { return *config; };
        // Copied before game.main is replaced, so the wrapper calls the original and not itself.
        const auto main = game.main;
        game.main = [&run, main](Session& s) {
            main(s);
            // Read while the session is alive; the stage is not available to the test once the run
            // has returned.
            run.contentWidth = s.runtime.stage().contentWidth();
            run.contentHeight = s.runtime.stage().contentHeight();
            run.scale = s.runtime.stage().contentScale();
            s.keep(std::make_shared<Connection>(
                s.runtime.addFrameListener([&run](const FrameEvent& e) { run.frames = e.frame; })));
        };
        // EXPECT, since ASSERT returns void on failure and so cannot be used in a lambda that
        // returns a Run.
        EXPECT_EQ(
            runGame({"--headless", "--run-for", "1000", "--script", script, "--screen", "320x480"}, game), 0);
        return run;
    };
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    const auto moves = [](const Seen& seen) {
        return std::count_if(seen.log.begin(), seen.log.end(),
                             [](const std::string& line) { return line.rfind("touch moved", 0) == 0; });
    };

    const Run defaults = play(std::nullopt);
    EXPECT_EQ(defaults.contentWidth, 320);
    EXPECT_EQ(defaults.contentHeight, 480);
    // 1000 ms at 60 frames a second gives 60 frames, and the 100 ms drag spans 6 of them.
    EXPECT_EQ(defaults.frames, 60u);
    EXPECT_EQ(moves(defaults.seen), 6); // one a frame for 100 ms

    AppConfig config;
    config.content = {160, 240};
    config.fps = 30;
    const Run configured = play(config);
    EXPECT_EQ(configured.contentWidth, 160);
    EXPECT_EQ(configured.contentHeight, 240);
    // 320 screen pixels over 160 content units, and 480 over 240, both give 2.
    EXPECT_FLOAT_EQ(configured.scale, 2);
    EXPECT_EQ(configured.frames, 30u);
    EXPECT_NEAR(configured.seen.lastFrameMs, 1000, 1e-6);
    // At 30 frames a second a frame lasts 33.3 ms, so the same 100 ms drag yields 3 moves.
    EXPECT_EQ(moves(configured.seen), 3);
}

TEST(Runner, HeadlessDocumentsAreAFreshFolderRemovedAfterwards) {
    Seen seen;
    // Without a documents option the run makes its own folder, present when main looks and deleted
    // before run returns.
    ASSERT_EQ(runGame({"--headless", "--run-for", "50"}, littleGame(seen)), 0);
    EXPECT_TRUE(seen.documentsExisted);
    EXPECT_FALSE(fs::exists(seen.documents));

    Folder dir;
    Seen kept;
    // A folder named by the caller is created when missing but belongs to the caller, so it stays
    // after the run.
    ASSERT_EQ(runGame({"--headless", "--run-for", "50", "--documents", dir / "docs"}, littleGame(kept)), 0);
    EXPECT_EQ(kept.documents, dir / "docs");
    EXPECT_TRUE(fs::is_directory(dir / "docs"));
}

TEST(Runner, UsageErrorsExitWithTwo) {
    Folder dir;
    Seen seen;
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    const std::string bad = dir.file("bad.txt", "100 tap 1 2\n\n200 swipe 1 2\n");
    const std::string endless = dir.file("endless.txt", "100 tap 1 2\n200 drag 0 0 10 10 1e10\n");
    std::string lines;
    // Stops as soon as the text passes the limit, at most one 12-byte line over it. The lines are
    // valid commands, so size is the only thing to object to.
    while (lines.size() <= engine::sim::kMaxScriptBytes)
        lines += "100 tap 1 2\n";
    const std::string huge = dir.file("huge.txt", lines);
    // Asserted because, without the pipe, its case would meet a missing file and not an irregular
    // one.
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    // Script errors are expected to name the file, and the line where there is one. The last case
    // passes the folder itself, which exists but is not a regular file.
    const std::vector<Case> cases = {
        {{"--headless", "--nonsense"}, "--nonsense"},
        {{"--headless", "--device", "toaster"}, "--device"},
        {{"--headless", "--script", bad}, bad + ":3:"},
        {{"--headless", "--script", endless}, endless + ":2: a drag lasts at most an hour"},
        {{"--headless", "--script", dir / "missing.txt"}, "missing.txt"},
        // Only a regular file of a bounded size is read: a pipe with no writer would wait for one, a
        // device would never end.
        {{"--headless", "--script", huge}, huge + ": larger than " + std::to_string(engine::sim::kMaxScriptBytes)},
        {{"--headless", "--script", dir / "pipe.txt"}, dir / "pipe.txt" + ": not a regular file"},
        {{"--headless", "--script", "/dev/zero"}, "/dev/zero: not a regular file"},
        {{"--headless", "--script", dir / ""}, ": not a regular file"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        const int code = runGame(c.args, littleGame(seen));
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2) << c.args.back();
        EXPECT_THAT(err, HasSubstr(c.mentions));
    }
    // The cases share one Seen, and main logs before anything else, so an empty log here covers
    // the whole loop.
    EXPECT_TRUE(seen.log.empty()) << "the game never started";

    ::testing::internal::CaptureStdout();
    // Asking for help is not an error: it exits with 0 and prints to standard output, not standard
    // error.
    EXPECT_EQ(runGame({"--help"}, littleGame(seen)), 0);
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("--platform-log FILE"));
}

TEST(Runner, ATemporaryFolderThatCannotBeMadeIsReportedNotThrown) {
    // Made before TMPDIR changes, since temp_directory_path reads that variable; the stored path
    // stays valid afterwards.
    Folder dir;
    const std::string file = dir.file("a-file", "");
    const char* before = std::getenv("TMPDIR");
    // The text is copied because setenv may invalidate the pointer from getenv. The optional tells
    // an unset variable from an empty one, which need different restoring.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    const struct {
        std::string tmpdir;
        const char* why;
    } cases[] = {{dir / "missing", "No such file or directory"}, {file, "Not a directory"}};
    for (const auto& [tmpdir, why] : cases) {
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        Seen seen;
        ::testing::internal::CaptureStderr();
        const int code = runGame({"--headless", "--run-for", "50"}, littleGame(seen));
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Usage errors give 2; a failure of the surroundings gives 1.
        EXPECT_EQ(code, 1) << tmpdir;
        EXPECT_THAT(err, HasSubstr("cannot make a temporary documents folder in " + tmpdir + ": " + why));
        EXPECT_TRUE(seen.log.empty());
    }
    // The checks in the loop are EXPECTs, so a failed one still reaches this restore and later
    // tests see the old value.
    if (saved)
        ::setenv("TMPDIR", saved->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(Runner, GameFlagsAndPlatformLog) {
    Folder dir;
    Seen seen;
    GameEntry game = littleGame(seen);
    std::string backend;
    game.addFlags = [&](sim::OptionParser& p) {
        // The handler receives the option's value; returning nullopt reports no error, so parsing
        // goes on.
        p.addFlag({"--backend", "URL", "backend address", [&](const std::string& v) {
                       backend = v;
                       return std::nullopt;
                   }});
    };
    auto inner = game.main;
    // inner is captured by copy while the rest goes by reference; a reference to game.main would
    // make the wrapper call itself.
    game.main = [&, inner](Session& s) {
        inner(s);
        s.platformLog.write("ads", "init", {{"provider", "appodeal"}});
        s.runtime.openURL("https://example.com/privacy");
        s.runtime.openURL("file:///etc/passwd");
    };
    const std::string log = dir / "platform.jsonl";
    ASSERT_EQ(
        runGame({"--headless", "--run-for", "20", "--backend", "ws://127.0.0.1:1", "--platform-log", log},
                game),
        0);
    EXPECT_EQ(backend, "ws://127.0.0.1:1");
    std::ifstream in(log);
    // One JSON object per line, in the order of the calls in main. The count of three shows that a
    // refused address is logged too, and that the run adds no entries of its own.
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["source"], "ads");
    EXPECT_EQ(lines[1]["call"], "openURL");
    EXPECT_EQ(lines[1]["details"]["url"], "https://example.com/privacy");
    EXPECT_EQ(lines[1]["details"]["opened"], true);
    EXPECT_EQ(lines[2]["details"]["opened"], false) << "only web and mail addresses leave the app";
}

TEST(Runner, AndroidBackKeyLeftToTheSystemClosesTheApp) {
    Folder dir;
    const std::string script = dir.file("back.txt", "100 key back\n");
    Seen android;
    ASSERT_EQ(runGame({"--headless", "--device", "android", "--run-for", "1000", "--script", script},
                      littleGame(android)),
              0);
    // The back key at 100 ms ends a run that was meant to last 1000 ms, yet the exit event still
    // arrives and the exit code is 0.
    EXPECT_LT(android.lastFrameMs, 200);
    EXPECT_EQ(android.log.back(), "exit");

    // Same device and script, but the game claims the key, so the run reaches its full length.
    Seen taken;
    taken.takeBack = true;
    ASSERT_EQ(runGame({"--headless", "--device", "android", "--run-for", "1000", "--script", script},
                      littleGame(taken)),
              0);
    EXPECT_NEAR(taken.lastFrameMs, 1000, 1000.0 / 60);

    // takeBack is false again, so here it is the device choice alone that keeps the app open.
    Seen ios;
    ASSERT_EQ(
        runGame({"--headless", "--device", "ios", "--run-for", "1000", "--script", script}, littleGame(ios)),
        0);
    EXPECT_NEAR(ios.lastFrameMs, 1000, 1000.0 / 60);
}

TEST(Runner, AnUnhandledErrorEndsTheRunWithFailure) {
    Seen seen;
    GameEntry game = littleGame(seen);
    auto inner = game.main;
    game.main = [inner](Session& s) {
        inner(s);
        // The timer is kept by the session so that it is still there after main returns. It throws
        // from a callback in the middle of the run, not from main.
        s.keep(std::make_shared<Timer>(
            s.runtime.performWithDelay(100, [] { throw std::runtime_error("boom"); })));
    };
    ::testing::internal::CaptureStderr();
    const int code = runGame({"--headless", "--run-for", "1000"}, game);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_THAT(err, HasSubstr("boom"));
    // The frames stop near the 100 ms throw and do not run on to 1000.
    EXPECT_LT(seen.lastFrameMs, 200);
}

} // namespace
