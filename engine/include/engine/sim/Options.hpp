// The simulator's command line: the options of one run (window or headless, script, screenshots,
// wall-clock start, the device profile to imitate, folders, platform log, debug) and the parser
// that reads them. The game adds flags of its own before parsing. The runner owns both for the run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Device.hpp"

namespace engine::sim {

struct Options {
    bool headless = false;
    int64_t runForMs = 10000; // headless: simulated milliseconds to run
    std::optional<std::string> scriptFile;
    std::string screenshotsDir = "screenshots";
    std::optional<int64_t> clockStart; // epoch seconds the wall clock starts at; absent: the real time
    std::string device = "simulator";  // simulator, android, amazon or ios
    DeviceProfile profile;             // what the engine reports about the device
    std::optional<std::string> documentsDir;
    std::optional<std::string> platformLogFile;
    // The network comes back this long into the run (on the device's clock); the run starts offline.
    std::optional<int64_t> onlineAtMs;
    bool debug = false;
    bool help = false;
};

// The profile a device name stands for before any explicit flag changes it; nullopt for an
// unknown name.
std::optional<DeviceProfile> profileForDevice(const std::string& device);

// A flag the game adds. A flag with an empty valueName is a switch and its handler gets "".
// The handler returns nullopt when it accepts the value, else why it does not.
struct FlagSpec {
    std::string name; // with its dashes: "--backend"
    std::string valueName;
    std::string help;
    std::function<std::optional<std::string>(const std::string& value)> handler;
};

// The value of a numeric flag: a decimal number, written whole, that is finite (no "nan" or "inf",
// nothing that overflows a double); nullopt otherwise.
std::optional<double> finiteNumber(std::string_view text);

struct ParseResult {
    Options options;
    std::optional<std::string> error; // names the offending flag or value
};

class OptionParser {
public:
    OptionParser();
    // Throws std::logic_error for a name already taken: two owners of one flag is a programming error.
    void addFlag(FlagSpec flag);
    ParseResult parse(const std::vector<std::string>& args) const; // args without the program name
    ParseResult parse(int argc, const char* const* argv) const;
    std::string helpText(const std::string& program) const;

private:
    struct Flag {
        FlagSpec def;
        bool builtIn = false;
    };
    const Flag* find(const std::string& name) const;
    std::vector<Flag> flags_;
};

} // namespace engine::sim
