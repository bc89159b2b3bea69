// The desktop simulator's entry: the game's main() calls run() with its own entry point. run() reads
// the command line (the simulator's flags and the game's), takes the game's configuration (AppConfig)
// for the imitated screen, opens a window or an offscreen screen,
// builds the Runtime for the imitated device, hands it to the game's main function, sends the
// application-start event, and drives the loop until the window closes or the headless run's time
// is up. Everything it creates lives for that one call.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.hpp"
#include "engine/sim/Options.hpp"
#include "engine/sim/PlatformLog.hpp"

namespace engine::sim {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1; // the run could not start, or an unhandled error ended it
constexpr int kExitUsage = 2;   // a wrong flag, value or input script

// What the game's main function gets for the run.
class Session {
public:
    Session(Runtime& runtime, const Options& options, PlatformLog& platformLog)
        : runtime(runtime), options(options), platformLog(platformLog) {}
    ~Session() { kept_.clear(); }

    Runtime& runtime;
    const Options& options;
    PlatformLog& platformLog;

    // Keeps a game object alive for the run; kept objects end before the runtime does, in reverse
    // order of keeping.
    void keep(std::shared_ptr<void> object) { kept_.push_back(std::move(object)); }
    void releaseKept() {
        while (!kept_.empty())
            kept_.pop_back();
    }

private:
    std::vector<std::shared_ptr<void>> kept_;
};

struct GameEntry {
    std::string name = "plinkora"; // program name in messages, and the documents folder's name
    // The app's configuration for a portrait screen of that pixel size, read before anything else
    // of the game runs; absent: the simulator's defaults.
    std::function<AppConfig(int pixelWidth, int pixelHeight)> config;
    // Adds the game's own flags before the command line is read.
    std::function<void(OptionParser&)> addFlags;
    // Registers scenes, listeners and services and asks for the first scene; the application-start
    // event follows once it returns.
    std::function<void(Session&)> main;
};

int run(int argc, char** argv, const GameEntry& game);
int run(const std::vector<std::string>& args, const GameEntry& game);

} // namespace engine::sim
