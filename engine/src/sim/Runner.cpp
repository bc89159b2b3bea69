#include "engine/sim/Runner.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/sim/InputScript.hpp"
#include "engine/sim/SdlAudio.hpp"
#include "engine/sim/SdlDisplay.hpp"
#include "engine/sim/SimSystemServices.hpp"

namespace engine::sim {

namespace fs = std::filesystem;

namespace {

// The Runtime owns its backend, but the display owns the SDL renderer the backend draws with and
// must close after the runtime is gone; the runtime gets this stand-in that forwards to it.
class BorrowedBackend final : public RenderBackend {
public:
    explicit BorrowedBackend(RenderBackend& target) : t_(target) {}
    PixelSize outputSize() const override { return t_.outputSize(); }
    std::shared_ptr<Texture> loadImage(const std::string& path) override { return t_.loadImage(path); }
    std::shared_ptr<Texture> createTexture(const Bitmap& bitmap) override { return t_.createTexture(bitmap); }
    std::shared_ptr<Texture> renderText(const TextRequest& request) override {
        return t_.renderText(request);
    }
    PixelSize measureText(const TextRequest& request) override { return t_.measureText(request); }
    void beginFrame(Color clear) override { t_.beginFrame(clear); }
    void drawQuad(const Texture& texture, const PixelRect& source, const Vec2 corners[4],
                  Color tint) override {
        t_.drawQuad(texture, source, corners, tint);
    }
    void fillQuad(const Vec2 corners[4], Color color) override { t_.fillQuad(corners, color); }
    std::shared_ptr<Texture> scaledTexture(const Texture& texture, const PixelRect& source, int width,
                                               int height) override {
        return t_.scaledTexture(texture, source, width, height);
    }
    void setClip(std::optional<PixelRect> clip) override { t_.setClip(clip); }
    void endFrame() override { t_.endFrame(); }
    Bitmap readPixels() override { return t_.readPixels(); }
    bool savePng(const std::string& path) override { return t_.savePng(path); }

private:
    RenderBackend& t_;
};

// A folder made for one headless run, removed with everything in it when the run ends.
class TempFolder {
public:
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    bool make(const std::string& stem) {
        std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) return false;
        path = pattern;
        return true;
    }
    std::string path;
};

std::string userDataFolder(const std::string& name) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / name).string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / name).string();
    return (fs::current_path() / (name + "-documents")).string();
}

struct ScriptPlayer {
    std::vector<ScriptAction> actions;
    size_t next = 0;
    bool failed = false;

    static constexpr double kEpsilon = 1e-6;

    // Touches and keys due by `now`, in order; a shot waits until the frame after it has been drawn.
    template <typename Deliver> void deliverInput(double now, Deliver&& deliver) {
        while (next < actions.size() && actions[next].timeMs <= now + kEpsilon &&
               actions[next].kind != ScriptAction::Kind::Shot)
            deliver(actions[next++]);
    }
    template <typename Shoot> void takeShots(double now, Shoot&& shoot) {
        while (next < actions.size() && actions[next].timeMs <= now + kEpsilon &&
               actions[next].kind == ScriptAction::Kind::Shot)
            shoot(actions[next++]);
    }
};

class Run {
public:
    Run(const GameEntry& game, Options options) : game_(game), options_(std::move(options)) {}

    int execute() {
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
        config.renderer = std::make_unique<BorrowedBackend>(display_->backend());
        std::string audioNote;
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
            Runtime runtime(std::move(config));
            log_.setClock([&runtime] { return runtime.now(); });
            Session session(runtime, options_, log_);
            code = play(runtime, session);
            session.releaseKept();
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

    int loadScript() {
        if (!options_.scriptFile) return kExitOk;
        std::ifstream in(*options_.scriptFile, std::ios::binary);
        if (!in) return fail(kExitUsage, "cannot read the input script " + *options_.scriptFile);
        std::stringstream text;
        text << in.rdbuf();
        ParsedScript parsed = parseInputScript(text.str());
        if (parsed.error) return fail(kExitUsage, describe(*parsed.error, *options_.scriptFile));
        script_.actions = expandScript(parsed.events, Runtime::kFrameMs);
        return kExitOk;
    }

    int prepareFolders() {
        std::error_code ec;
        if (options_.documentsDir) {
            documents_ = *options_.documentsDir;
        } else if (options_.headless) {
            if (!tempDocuments_.make(game_.name))
                return fail(kExitFailure, "cannot make a temporary documents folder");
            documents_ = tempDocuments_.path;
        } else {
            documents_ = userDataFolder(game_.name);
        }
        fs::create_directories(documents_, ec);
        if (!fs::is_directory(documents_))
            return fail(kExitFailure, "cannot use the documents folder " + documents_ +
                                          (ec ? ": " + ec.message() : std::string()));
        const bool shoots =
            std::any_of(script_.actions.begin(), script_.actions.end(),
                        [](const ScriptAction& a) { return a.kind == ScriptAction::Kind::Shot; });
        if (shoots) {
            fs::create_directories(options_.screenshotsDir, ec);
            if (!fs::is_directory(options_.screenshotsDir))
                return fail(kExitFailure, "cannot use the screenshot folder " + options_.screenshotsDir);
        }
        return kExitOk;
    }

    int play(Runtime& runtime, Session& session) {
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

    void key(Runtime& runtime, const KeyEvent& e) {
        const bool taken = runtime.key(e);
        // Android's back key, when the app leaves it to the system, closes the app.
        if (!taken && e.phase == KeyPhase::Down && e.keyName == "back" &&
            options_.profile.platformName == "android") {
            log_.write("system", "backKey", {{"action", "finish"}});
            quit_ = true;
        }
    }

    void shoot(Runtime& runtime, const ScriptAction& a) {
        const std::string path = (fs::path(options_.screenshotsDir) / (a.name + ".png")).string();
        if (!runtime.saveStagePng(path)) {
            std::cerr << game_.name << ": could not save the shot " << path << "\n";
            script_.failed = true;
        }
    }

    void headlessLoop(Runtime& runtime) {
        const auto frames = int64_t(std::ceil(double(options_.runForMs) / Runtime::kFrameMs - 1e-9));
        for (int64_t i = 0; i < frames && !quit_ && !runtime.stopped(); ++i) {
            script_.deliverInput(runtime.now(), [&](const ScriptAction& a) { deliver(runtime, a); });
            if (quit_ || runtime.stopped()) break;
            runtime.step();
            script_.takeShots(runtime.now(), [&](const ScriptAction& a) { shoot(runtime, a); });
        }
    }

    void windowLoop(Runtime& runtime) {
        using Clock = std::chrono::steady_clock;
        const auto frame = std::chrono::duration<double, std::milli>(Runtime::kFrameMs);
        auto frameStart = Clock::now();
        bool suspended = false;
        while (!quit_ && !runtime.stopped()) {
            for (const HostEvent& e : display_->pollEvents(runtime.stage().contentArea())) {
                handle(runtime, e, suspended);
                if (quit_ || runtime.stopped()) break;
            }
            if (quit_ || runtime.stopped()) break;
            script_.deliverInput(runtime.now(), [&](const ScriptAction& a) { deliver(runtime, a); });

            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(frame));
            const auto now = Clock::now();
            const double elapsed = std::chrono::duration<double, std::milli>(now - frameStart).count();
            frameStart = now;
            // A suspended app gets no frames; a stall (a debugger, a dragged window) is not replayed.
            if (suspended) continue;
            runtime.advance(std::min(elapsed, 100.0));
            script_.takeShots(runtime.now(), [&](const ScriptAction& a) { shoot(runtime, a); });
        }
    }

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
            runtime.systemEvent(SystemEvent{SystemEventType::ApplicationSuspend});
            break;
        case Kind::Resume:
            suspended = false;
            runtime.systemEvent(SystemEvent{SystemEventType::ApplicationResume});
            break;
        case Kind::Resized:
        case Kind::Exposed:
            display_->refresh();
            break;
        case Kind::Redraw:
            runtime.stage().invalidate();
            break;
        }
    }

    void reportUnplayed() {
        size_t shots = 0;
        for (size_t i = script_.next; i < script_.actions.size(); ++i)
            shots += script_.actions[i].kind == ScriptAction::Kind::Shot;
        if (script_.next < script_.actions.size())
            std::cerr << game_.name << ": the run ended before " << script_.actions.size() - script_.next
                      << " scripted action(s) (" << shots << " shot(s)), from "
                      << script_.actions[script_.next].timeMs << " ms on\n";
    }

    const GameEntry& game_;
    Options options_;
    ScriptPlayer script_;
    TempFolder tempDocuments_;
    std::string documents_;
    PlatformLog log_;
    std::unique_ptr<SdlDisplay> display_;
    bool quit_ = false;
};

} // namespace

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

int run(int argc, char** argv, const GameEntry& game) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return run(args, game);
}

} // namespace engine::sim
