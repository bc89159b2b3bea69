/*
 * Turns command-line arguments into Options, including the profile of the device to imitate, and
 * supplies the strict number reader that input scripts use too. One table, flags_, drives it all:
 * the constructor fills in the built-in flags, addFlag appends further ones, parse looks names up
 * in it and helpText prints it in the same order. While parsing, flags that alter the profile are
 * only noted in Overrides; once the arguments are read, the chosen device's profile is fetched and
 * the notes are laid over it. Further flags must therefore be added before parse is called.
 */
#include "engine/sim/Options.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "engine/WholeNumber.hpp"

namespace engine::sim {

namespace {

// Limits either side of --screen, and --safe-top as well.
constexpr int kMaxScreenSide = 16384;

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// Profile settings given on the command line, held until the device is known. An empty field means
// the flag was absent and the device's own value stays. For installer the outer optional says
// whether the flag was given, the inner one whether there is an installer at all.
struct Overrides {
    std::optional<std::string> environment;
    std::optional<std::optional<std::string>> installer; // set to nullopt by --installer ""
    std::optional<int> apiLevel;
    std::optional<std::string> language;
    std::optional<std::pair<int, int>> screen;
    std::optional<int> safeTop;
    bool offline = false;
    std::optional<std::string> deviceId;
};

} // namespace

// Returns nullopt for an unknown name, which is also how parse checks the value of --device. A new
// device needs a branch here and a mention in the help and error texts.
std::optional<DeviceProfile> profileForDevice(const std::string& device) {
    DeviceProfile p; // its defaults are the desktop simulator's own facts
    if (device == "simulator") {
        p.androidVersionCode.clear();
        return p;
    }
    // The two share everything but store, installer and model, and keep the default
    // androidVersionCode that the other devices clear.
    if (device == "android" || device == "amazon") {
        p.platformName = "android";
        p.environment = "device";
        p.targetAppStore = device == "android" ? "google" : "amazon";
        p.installerName = device == "android" ? "com.android.vending" : "com.amazon.venezia";
        p.androidApiLevel = 30;
        p.model = device == "android" ? "Pixel (simulated)" : "Fire (simulated)";
        return p;
    }
    if (device == "ios") {
        p.platformName = "ios";
        p.environment = "device";
        p.targetAppStore = "apple";
        p.androidVersionCode.clear();
        p.model = "iPhone (simulated)";
        return p;
    }
    return std::nullopt;
}

// The whole text has to be a number: "12px" is refused because reading stops at the p, and so are
// a leading blank or plus sign. from_chars does accept "inf" and "nan", hence the isfinite test.
// It ignores the locale and needs no terminating zero, so a view into a longer line will do.
std::optional<double> finiteNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

OptionParser::OptionParser() {
    // An empty value name marks a flag that takes no value. Built-in flags have no handler; each
    // needs its own branch in parse, since one without a branch would be accepted and have no
    // effect.
    auto builtIn = [this](std::string name, std::string value, std::string help) {
        flags_.push_back({FlagSpec{std::move(name), std::move(value), std::move(help), nullptr}, true});
    };
    builtIn("--headless", "", "run without a window: offscreen software rendering, simulated clock");
    builtIn("--run-for", "MS", "headless: simulated milliseconds to run (default 10000)");
    builtIn("--script", "FILE", "input script to play (down/move/up/tap/drag/key/shot lines)");
    builtIn("--screenshots", "DIR", "folder for the script's shots (default ./screenshots)");
    builtIn("--clock-start", "EPOCH_SECONDS", "wall-clock time at start, for reproducible runs");
    builtIn("--device", "simulator|android|amazon|ios", "device to imitate (default simulator)");
    builtIn("--environment", "simulator|device",
            "whether the engine reports itself as the simulator (default: simulator for "
            "--device simulator, else device)");
    builtIn("--installer", "NAME", "installer package name (\"\" for a sideloaded app)");
    builtIn("--api-level", "N", "Android API level (default 30 on android and amazon)");
    builtIn("--language", "CODE", "device language, e.g. en, fr, es, pt (default en)");
    builtIn("--screen", "WIDTHxHEIGHT", "screen size in pixels, also the window size (default 360x640)");
    builtIn("--safe-top", "PIXELS", "pixels at the top hidden under the status bar or notch (default 0)");
    builtIn("--offline", "", "start with the network not connected: every remote is unreachable");
    builtIn("--online-at", "MS", "start offline and bring the network back MS into the run");
    builtIn("--device-id", "ID", "the device's id");
    builtIn("--documents", "DIR",
            "documents folder (default ~/.local/share/plinkora; headless: a fresh temporary folder)");
    builtIn("--platform-log", "FILE", "append one JSON line per call the platform stand-ins receive");
    builtIn("--debug", "", "run the game in its debug mode");
    builtIn("--help", "", "show this help");
}

void OptionParser::addFlag(FlagSpec flag) {
    // An '=' in a name could not be matched, as parse cuts the argument at the first one. The
    // shortest name allowed is two dashes and one character.
    if (flag.name.rfind("--", 0) != 0 || flag.name.size() < 3 || flag.name.find('=') != std::string::npos)
        throw std::logic_error("flag names start with -- and hold no '=': " + flag.name);
    if (find(flag.name)) throw std::logic_error("flag registered twice: " + flag.name);
    flags_.push_back({std::move(flag), false});
}

const OptionParser::Flag* OptionParser::find(const std::string& name) const {
    auto it = std::find_if(flags_.begin(), flags_.end(), [&](const Flag& f) { return f.def.name == name; });
    return it == flags_.end() ? nullptr : &*it;
}

ParseResult OptionParser::parse(int argc, const char* const* argv) const {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parse(args);
}

ParseResult OptionParser::parse(const std::vector<std::string>& args) const {
    ParseResult result;
    Options& o = result.options;
    Overrides ov;
    auto fail = [&](std::string message) {
        // The options returned with an error hold whatever was set before it, and the profile may
        // not have been filled in yet.
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // "--screen=360x640" becomes the name "--screen" and the value "360x640". Only the first
        // '=' splits, so a value may contain more of them, and an argument without leading dashes
        // stays whole for the error message.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const Flag* flag = find(name);
        if (!flag) {
            if (name.rfind("-", 0) == 0) return fail("unknown option " + name + " (see --help)");
            return fail("unexpected argument " + quoted(name) + " (see --help)");
        }
        const bool takesValue = !flag->def.valueName.empty();
        std::string value;
        if (takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else {
                if (i + 1 >= args.size()) return fail(name + " needs a value (" + flag->def.valueName + ")");
                // The next argument is taken as it stands, even if it starts with dashes, and
                // stepping i keeps it from being read as a flag itself.
                value = args[++i];
            }
        } else if (inlineValue) {
            return fail(name + " takes no value");
        }
        auto bad = [&](const std::string& expected) {
            return fail(name + ": expected " + expected + ", got " + quoted(value));
        };

        if (!flag->builtIn) {
            // Handlers run at once, in command-line order, so those before a faulty argument have
            // already acted when parse fails. A flag that takes no value passes an empty string,
            // and one without a handler is accepted and ignored.
            if (auto error = flag->def.handler ? flag->def.handler(value) : std::nullopt)
                return fail(name + ": " + *error);
            continue;
        }
        if (name == "--help") {
            // Returns at once: later arguments are not checked and the profile is not filled in. A
            // mistake before --help is still reported instead.
            o.help = true;
            return result;
        } else if (name == "--headless") {
            o.headless = true;
        } else if (name == "--run-for") {
            auto ms = wholeNumber(value, 0, int64_t(1) << 40);
            if (!ms) return bad("a whole number of milliseconds");
            o.runForMs = *ms;
        } else if (name == "--script") {
            if (value.empty()) return bad("a file name");
            o.scriptFile = value;
        } else if (name == "--screenshots") {
            if (value.empty()) return bad("a folder name");
            o.screenshotsDir = value;
        } else if (name == "--clock-start") {
            auto seconds = wholeNumber(value, 0, int64_t(1) << 40);
            if (!seconds) return bad("whole seconds since 1970");
            o.clockStart = *seconds;
        } else if (name == "--device") {
            if (!profileForDevice(value)) return bad("simulator, android, amazon or ios");
            o.device = value;
        } else if (name == "--environment") {
            if (value != "simulator" && value != "device") return bad("simulator or device");
            ov.environment = value;
        } else if (name == "--installer") {
            // Either way the outer optional becomes set; an empty value leaves only the inner one
            // empty, so the device's default installer is removed rather than kept.
            ov.installer = value.empty() ? std::optional<std::string>() : std::optional<std::string>(value);
        } else if (name == "--api-level") {
            auto level = wholeNumber(value, 1, 1000);
            if (!level) return bad("an API level from 1 to 1000");
            ov.apiLevel = int(*level);
        } else if (name == "--language") {
            // isalpha needs an unsigned char, as a negative value is undefined behaviour, and the
            // limit of 128 keeps out letters that a locale might add. An empty value passes this
            // test and is caught by the length check.
            const bool letters = std::all_of(value.begin(), value.end(),
                                             [](unsigned char c) { return std::isalpha(c) && c < 128; });
            if (value.size() < 2 || value.size() > 3 || !letters) return bad("a 2 or 3 letter language code");
            std::string lower = value;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            ov.language = lower;
        } else if (name == "--screen") {
            // Without an 'x' both sides stay empty and the value is refused; "1080x1920" splits
            // into 1080 and 1920.
            const auto x = value.find('x');
            std::optional<int64_t> w, h;
            if (x != std::string::npos) {
                w = wholeNumber(value.substr(0, x), 1, kMaxScreenSide);
                h = wholeNumber(value.substr(x + 1), 1, kMaxScreenSide);
            }
            if (!w || !h) return bad("WIDTHxHEIGHT in pixels, e.g. 1080x1920");
            ov.screen = std::make_pair(int(*w), int(*h));
        } else if (name == "--safe-top") {
            auto px = wholeNumber(value, 0, kMaxScreenSide);
            if (!px) return bad("a whole number of pixels");
            ov.safeTop = int(*px);
        } else if (name == "--offline") {
            ov.offline = true;
        } else if (name == "--online-at") {
            auto ms = wholeNumber(value, 0, int64_t(1) << 40);
            if (!ms) return bad("a whole number of milliseconds");
            o.onlineAtMs = *ms;
            // Coming online later implies starting offline, so --offline need not be given too.
            ov.offline = true;
        } else if (name == "--device-id") {
            if (value.empty()) return bad("a device id");
            ov.deviceId = value;
        } else if (name == "--documents") {
            if (value.empty()) return bad("a folder name");
            o.documentsDir = value;
        } else if (name == "--platform-log") {
            if (value.empty()) return bad("a file name");
            o.platformLogFile = value;
        } else if (name == "--debug") {
            o.debug = true;
        }
    }

    // The device sets the defaults; explicit flags win whatever their order on the line.
    DeviceProfile& p = o.profile;
    // The dereference relies on a device name that profileForDevice knows. --device has checked
    // its value, and the default in Options must be such a name too.
    p = *profileForDevice(o.device);
    if (ov.environment) p.environment = *ov.environment;
    if (ov.installer) p.installerName = *ov.installer;
    if (ov.apiLevel) p.androidApiLevel = *ov.apiLevel;
    if (ov.language) p.language = *ov.language;
    if (ov.screen) std::tie(p.screenWidth, p.screenHeight) = *ov.screen;
    if (ov.safeTop) p.safeAreaTop = *ov.safeTop;
    if (ov.offline) p.networkConnected = false;
    if (ov.deviceId) p.deviceId = *ov.deviceId;
    // Checked only now because either number may come from the profile or from a flag, in any
    // order. With --screen 360x640, a --safe-top of 640 fails and 639 passes.
    if (p.safeAreaTop >= p.screenHeight)
        return fail("--safe-top: " + std::to_string(p.safeAreaTop) +
                    " pixels is not less than the screen height " + std::to_string(p.screenHeight));
    return result;
}

std::string OptionParser::helpText(const std::string& program) const {
    std::ostringstream out;
    out << "Usage: " << program << " [options]\n\nOptions:\n";
    for (const Flag& f : flags_) {
        std::string left = "  " + f.def.name + (f.def.valueName.empty() ? "" : " " + f.def.valueName);
        out << left;
        // Help texts start at column 38. "  --run-for MS" is 14 characters and gets 24 spaces,
        // while the --device entry is 39 long, so its help moves to the next line. An entry of
        // exactly 38 moves as well, as no space would be left between the two.
        if (left.size() < 38) {
            out << std::string(38 - left.size(), ' ');
        } else {
            out << "\n" << std::string(38, ' ');
        }
        out << f.def.help << "\n";
    }
    return out.str();
}

} // namespace engine::sim
