/*
 * Takes command-line arguments for one game to a process exit code: parse, prepare, open the
 * display, run the game, tear down. The free functions parse and hand the options to a Run, which
 * loads the script, sets up folders and log, then builds a Runtime drawing through the display it
 * owns. Control then goes to one of two loops, a headless one with a frame count fixed up front
 * and a windowed one paced by the steady clock. Both feed scripted input before a frame and take
 * scripted shots after it. quit_ and runtime.stopped() are what end a loop early.
 */
#include "engine/sim/Runner.hpp"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "engine/BorrowedRenderBackend.hpp"
#include "engine/BoundedFile.hpp"
#include "engine/sim/InputScript.hpp"
#include "engine/sim/SdlAudio.hpp"
#include "engine/sim/SdlDisplay.hpp"
#include "engine/sim/SimSystemServices.hpp"
#include "engine/ResourceDir.hpp"

namespace engine::sim {

namespace fs = std::filesystem;

namespace {

// A folder made for one headless run, removed with everything in it when the run ends.
class TempFolder {
public:
    // remove_all gets an error_code so that a failed removal does not throw out of a destructor.
    // path stays empty until make() has succeeded, so a failed make() removes nothing.
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    // Makes the folder; nullopt when it is made, else what kept it from being made, with the place.
    std::optional<std::string> make(const std::string& stem) {
        // TMPDIR may name a missing folder or a file: that is a failure to report, not to throw.
        std::error_code ec;
        const char* tmpdir = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. When TMPDIR is used ec stays clear, and a bad folder
        // shows up as the mkdtemp failure below.
        const fs::path base = tmpdir && *tmpdir ? fs::path(tmpdir) : fs::temp_directory_path(ec);
        if (ec) return ": no temporary folder (" + ec.message() + ")";
        std::string pattern = (base / (stem + "-XXXXXX")).string();
        // mkdtemp writes the unique name over the X's in pattern's own buffer, so pattern holds
        // the real path afterwards. The returned texts start with ':' or ' in ' because the caller
        // appends them to its own sentence.
        if (!mkdtemp(pattern.data())) return " in " + base.string() + ": " + std::strerror(errno);
        path = pattern;
        return std::nullopt;
    }
    std::string path;
};

// The first usable of three places wins, and a variable set to an empty string is skipped like an
// unset one. With only HOME=/home/u and the name "demo" the result is /home/u/.local/share/demo;
// with neither variable it is demo-documents under the current folder.
std::string userDataFolder(const std::string& name) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / name).string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / name).string();
    return (fs::current_path() / (name + "-documents")).string();
}

struct ScriptPlayer {
    ScriptActions actions;
    bool failed = false;

    // Slack in milliseconds for frame times that are sums of fractions: an action at 50 ms still
    // plays in the frame whose time came out as 49.9999999.
    static constexpr double kEpsilon = 1e-6;

    // Touches and keys due by `now`, in order; a shot waits until the frame after it has been drawn.
    // `now` is the device's time, so a script also taps and shoots what covers a suspended app.
    template <typename Deliver> void deliverInput(double now, Deliver&& deliver) {
        playDue(now, false, deliver);
    }
    template <typename Shoot> void takeShots(double now, Shoot&& shoot) { playDue(now, true, shoot); }

private:
    // Plays from the front of the queue and stops at the first action that is not yet due or is of
    // the other sort, which keeps the script's order across the two callers. With a touch, a shot
    // and a second touch all at 100 ms, the first touch goes in before the frame, the shot follows
    // the frame, and the second touch waits for the next round of input.
    template <typename Play> void playDue(double now, bool shots, Play&& play) {
        for (const ScriptAction* a = actions.next();
             a && a->timeMs <= now + kEpsilon && (a->kind == ScriptAction::Kind::Shot) == shots;
             a = actions.next()) {
            // Copied before pop(), since `a` points at the queue's front entry and play still
            // needs the action.
            const ScriptAction due = *a;
            actions.pop();
            play(due);
        }
    }
};

// Good for one execute(): the script queue is used up as it plays and quit_ is not set back.
class Run {
public:
    Run(const GameEntry& game, Options options) : game_(game), options_(std::move(options)) {}

    // The order matters: loadScript() needs app_ for the frame length, and prepareFolders() needs
    // the script to know whether there are shots. Each failure before the runtime exists returns
    // its own code, so nothing has to be unwound by hand.
    int execute() {
        const int width = options_.profile.screenWidth, height = options_.profile.screenHeight;
        // A game without a config function gets the simulator's defaults for the profile's screen
        // size.
        app_ = game_.config ? game_.config(width, height) : AppConfig::simulatorDefaults(width, height);
        if (int code = loadScript(); code != kExitOk) return code;
        if (int code = prepareFolders(); code != kExitOk) return code;
        if (options_.platformLogFile) {
            std::string error;
            if (!log_.openFile(*options_.platformLogFile, error)) return fail(kExitUsage, error);
        }

        DisplayConfig display;
        display.headless = options_.headless;
        display.width = options_.profile.screenWidth;
        display.height = options_.profile.screenHeight;
        display.title = game_.name;
        std::string error;
        display_ = SdlDisplay::open(display, error);
        if (!display_)
            return fail(kExitFailure, "cannot open the " +
                                          std::string(options_.headless ? "offscreen screen" : "window") +
                                          ": " + error + (options_.headless ? "" : " (try --headless)"));

        RuntimeConfig config;
        config.device = options_.profile;
        config.app = app_;
        config.renderer = std::make_unique<BorrowedRenderBackend>(display_->backend());
        std::string audioNote;
        // The note stays empty in a headless run, so the message below can appear only when
        // opening real audio had something to report.
        config.audio = options_.headless ? silentSdlAudio() : openSdlAudio(audioNote);
        if (!audioNote.empty() && options_.debug)
            std::cerr << game_.name << ": running silent (" << audioNote << ")\n";
        if (options_.debug) std::cerr << game_.name << ": renderer " << display_->rendererName() << "\n";
        config.system = std::make_unique<SimSystemServices>(log_, !options_.headless);
        config.resourceDirectory = PLINKORA_RESOURCE_DIR;
        config.documentsDirectory = documents_;
        if (options_.clockStart) config.clockStartEpochSeconds = double(*options_.clockStart);

        int code = kExitOk;
        {
            // The inner scope makes the runtime go before display_.reset(), because its renderer
            // is borrowed from the display. Within it the session, declared later, is destroyed
            // first.
            Runtime runtime(std::move(config));
            log_.setClock([&runtime] { return runtime.deviceNow(); });
            Session session(runtime, options_, log_);
            code = play(runtime, session);
            session.releaseKept();
            // The clock lambda refers to the runtime by reference while log_ outlives it, so the
            // clock is taken away before the scope ends. Lines written after this carry the time
            // 0.
            log_.setClock(nullptr);
        }
        display_.reset();
        return code;
    }

private:
    int fail(int code, const std::string& message) {
        std::cerr << game_.name << ": " << message << "\n";
        return code;
    }

    // No script is a success with an empty queue. An unreadable or malformed one is a usage error,
    // reported before a window opens.
    int loadScript() {
        if (!options_.scriptFile) return kExitOk;
        BoundedFile file = readBoundedFile(*options_.scriptFile, kMaxScriptBytes);
        if (file.status != BoundedFile::Status::Read)
            return fail(kExitUsage, "cannot read the input script " + file.problem);
        ParsedScript parsed = parseInputScript(file.bytes);
        // Drops the raw script bytes, which nothing below reads, rather than holding them to the
        // end of the function.
        file = {};
        if (parsed.error) return fail(kExitUsage, describe(*parsed.error, *options_.scriptFile));
        script_.actions = ScriptActions(std::move(parsed.events), app_.frameMs());
        return kExitOk;
    }

    // An explicit documents folder wins, a headless run otherwise gets a fresh temporary one, and
    // a windowed run uses the lasting per-user folder, so saved data carries over between windowed
    // runs.
    int prepareFolders() {
        std::error_code ec;
        if (options_.documentsDir) {
            documents_ = *options_.documentsDir;
        } else if (options_.headless) {
            if (auto why = tempDocuments_.make(game_.name))
                return fail(kExitFailure, "cannot make a temporary documents folder" + *why);
            documents_ = tempDocuments_.path;
        } else {
            documents_ = userDataFolder(game_.name);
        }
        fs::create_directories(documents_, ec);
        // Whether a folder is there decides, not ec, which only adds a reason to the message.
        if (!fs::is_directory(documents_))
            return fail(kExitFailure, "cannot use the documents folder " + documents_ +
                                          (ec ? ": " + ec.message() : std::string()));
        // Done before the run starts, so an unusable folder is reported at once and not at the
        // first shot. A script without shots leaves no folder behind.
        if (script_.actions.hasShots()) {
            fs::create_directories(options_.screenshotsDir, ec);
            if (!fs::is_directory(options_.screenshotsDir))
                return fail(kExitFailure, "cannot use the screenshot folder " + options_.screenshotsDir);
        }
        return kExitOk;
    }

    // Runs the game's main, then the chosen loop, framed by the start and exit events. The start
    // event comes after main so that listeners registered there can hear it. A stopped runtime
    // gets neither event and makes the result a failure, as does a shot that could not be saved.
    int play(Runtime& runtime, Session& session) {
        // The device's own doing: it goes on whatever the app does, suspended or not.
        Timer online;
        if (options_.onlineAtMs)
            online = runtime.deviceTimers().performWithDelay(double(*options_.onlineAtMs), [this, &runtime] {
                log_.write("system", "network", {{"connected", true}});
                runtime.setNetworkConnected(true);
            });
        runtime.errors().run([&] {
            if (game_.main) game_.main(session);
        });
        if (!runtime.stopped()) runtime.systemEvent(SystemEvent{SystemEventType::ApplicationStart});
        if (options_.headless) {
            headlessLoop(runtime);
        } else {
            windowLoop(runtime);
        }
        if (!runtime.stopped()) runtime.systemEvent(SystemEvent{SystemEventType::ApplicationExit});
        reportUnplayed();
        if (runtime.stopped()) return kExitFailure;
        return script_.failed ? kExitFailure : kExitOk;
    }

    void deliver(Runtime& runtime, const ScriptAction& a) {
        switch (a.kind) {
        case ScriptAction::Kind::Touch: {
            TouchEvent e;
            e.phase = a.phase;
            e.x = a.x, e.y = a.y;
            e.id = 0;
            runtime.touch(e);
            break;
        }
        case ScriptAction::Kind::KeyDown:
            key(runtime, KeyEvent{a.name, KeyPhase::Down});
            break;
        case ScriptAction::Kind::KeyUp:
            key(runtime, KeyEvent{a.name, KeyPhase::Up});
            break;
        case ScriptAction::Kind::Shot:
            shoot(runtime, a);
            break;
        }
    }

    // Key presses from the script and from the window both come through here, so the back key
    // behaves the same for both.
    void key(Runtime& runtime, const KeyEvent& e) {
        const bool taken = runtime.key(e);
        // Android's back key, when the app leaves it to the system, closes the app.
        if (!taken && e.phase == KeyPhase::Down && e.keyName == "back" &&
            options_.profile.platformName == "android") {
            log_.write("system", "backKey", {{"action", "finish"}});
            // The loops see the flag at their next test and leave; the exit event is still sent
            // and the exit code is not changed by it.
            quit_ = true;
        }
    }

    // A shot that cannot be saved does not stop the run: later actions still play, and the flag
    // turns the exit code into a failure at the end.
    void shoot(Runtime& runtime, const ScriptAction& a) {
        const std::string path = (fs::path(options_.screenshotsDir) / (a.name + ".png")).string();
        if (!runtime.saveStagePng(path)) {
            std::cerr << game_.name << ": could not save the shot " << path << "\n";
            script_.failed = true;
        }
    }

    void headlessLoop(Runtime& runtime) {
        // Rounds up so that the whole requested time is covered: at 60 frames a second, 1010 ms is
        // 60.6 frames and runs 61. The small subtraction keeps a quotient just above a whole
        // number from adding a frame, so 1000 ms runs 60. A time of 0 runs none.
        const auto frames = int64_t(std::ceil(double(options_.runForMs) / runtime.frameMs() - 1e-9));
        for (int64_t i = 0; i < frames && !quit_ && !runtime.stopped(); ++i) {
            script_.deliverInput(runtime.deviceNow(), [&](const ScriptAction& a) { deliver(runtime, a); });
            // Tested again because the input just delivered may have closed the app or stopped the
            // runtime, and then no further frame should run.
            if (quit_ || runtime.stopped()) break;
            runtime.step();
            script_.takeShots(runtime.deviceNow(), [&](const ScriptAction& a) { shoot(runtime, a); });
        }
    }

    void windowLoop(Runtime& runtime) {
        using Clock = std::chrono::steady_clock;
        const auto frame = std::chrono::duration<double, std::milli>(runtime.frameMs());
        auto frameStart = Clock::now();
        bool suspended = false;
        while (!quit_ && !runtime.stopped()) {
            // Until the next frame is due the loop sleeps, woken by the window's events as they come.
            // A frame with nothing changed draws and presents nothing.
            const auto due = frameStart + std::chrono::duration_cast<Clock::duration>(frame);
            while (!quit_ && !runtime.stopped()) {
                // The cast cuts to whole milliseconds, so the wait does not overshoot the due
                // time. The rest, under a millisecond, is left to sleep_until below.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
                for (const HostEvent& e :
                     display_->waitEvents(runtime.stage().contentArea(), int(left.count()))) {
                    handle(runtime, e, suspended);
                    if (quit_ || runtime.stopped()) break;
                }
                if (Clock::now() + std::chrono::milliseconds(1) > due) break;
            }
            if (quit_ || runtime.stopped()) break;
            script_.deliverInput(runtime.deviceNow(), [&](const ScriptAction& a) { deliver(runtime, a); });

            std::this_thread::sleep_until(due);
            const auto now = Clock::now();
            const double elapsed = std::chrono::duration<double, std::milli>(now - frameStart).count();
            // Set before the suspended test, so the time spent suspended is not charged to the
            // first frame after resuming.
            frameStart = now;
            // A suspended app gets no frames; a stall (a debugger, a dragged window) is not replayed.
            if (suspended) continue;
            // Time follows the real clock up to 100 ms a frame: a 5 second stall moves the game on
            // by 100 ms.
            runtime.advance(std::min(elapsed, 100.0));
            script_.takeShots(runtime.deviceNow(), [&](const ScriptAction& a) { shoot(runtime, a); });
        }
    }

    // `suspended` belongs to windowLoop and is changed here. Touches and keys from the window are
    // dropped while it is set; the other events are still handled.
    void handle(Runtime& runtime, const HostEvent& e, bool& suspended) {
        using Kind = HostEvent::Kind;
        switch (e.kind) {
        case Kind::Touch: {
            if (suspended) return;
            TouchEvent t;
            t.phase = e.touchPhase;
            t.x = e.x, t.y = e.y;
            t.id = e.touchId;
            runtime.touch(t);
            break;
        }
        case Kind::Key:
            if (!suspended) key(runtime, e.key);
            break;
        case Kind::Quit:
            quit_ = true;
            break;
        case Kind::Suspend:
            suspended = true;
            minimised_ = runtime.suspend();
            break;
        case Kind::Resume:
            suspended = false;
            minimised_.reset();
            break;
        case Kind::Resized:
        case Kind::Exposed:
            // When refresh() reports false the stage is marked as changed, so that the next frame
            // is drawn anew.
            if (!display_->refresh()) runtime.stage().invalidate();
            break;
        case Kind::Redraw:
            runtime.stage().invalidate();
            break;
        }
    }

    // Tells the user that the run was too short for the script. It is a message only and does not
    // affect the exit code.
    void reportUnplayed() {
        if (const ScriptAction* next = script_.actions.next())
            std::cerr << game_.name << ": the run ended before " << script_.actions.remaining()
                      << " scripted action(s) (" << script_.actions.remainingShots() << " shot(s)), from "
                      << next->timeMs << " ms on\n";
    }

    // A reference, so the caller's entry must outlive the run.
    const GameEntry& game_;
    Options options_;
    AppConfig app_;
    ScriptPlayer script_;
    // Declared before log_ and display_, so the folder is removed after both of them are gone.
    TempFolder tempDocuments_;
    std::string documents_;
    PlatformLog log_;
    std::unique_ptr<SdlDisplay> display_;
    Suspension minimised_; // held while the window is minimised
    bool quit_ = false;
};

} // namespace

// The game's own flags are added before parsing, so they are accepted and the parser has them when
// it writes the help text. An error is tested before help, so a bad command line gives the usage
// code even if help was asked for too.
int run(const std::vector<std::string>& args, const GameEntry& game) {
    OptionParser parser;
    if (game.addFlags) game.addFlags(parser);
    ParseResult parsed = parser.parse(args);
    if (parsed.error) {
        std::cerr << game.name << ": " << *parsed.error << "\n";
        return kExitUsage;
    }
    if (parsed.options.help) {
        std::cout << parser.helpText(game.name);
        return kExitOk;
    }
    return Run(game, std::move(parsed.options)).execute();
}

// Starts at 1 to leave out the program name.
int run(int argc, char** argv, const GameEntry& game) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return run(args, game);
}

} // namespace engine::sim
