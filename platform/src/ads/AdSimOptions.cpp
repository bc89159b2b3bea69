/*
 * Turns the simulator's ad flags and an optional JSON settings file into the settings the
 * simulated ad networks run with. Each input is checked as it arrives by a trial run into a
 * throwaway probe, then kept as JSON, the file and the flags in separate members. Only settings()
 * combines them, so flags are applied after the file whatever their order on the command line.
 * Handlers return an error text, or nullopt on success.
 */
#include "platform/ads/AdSimOptions.hpp"

#include "engine/BoundedFile.hpp"
#include "engine/JsonReader.hpp"

namespace platform::ads {

namespace {

// The match is exact, so "Yes" or an empty text gives nullopt, which applyFlag turns into an
// error.
std::optional<bool> parseYesNo(const std::string& text) {
    if (text == "yes" || text == "true" || text == "1") return true;
    if (text == "no" || text == "false" || text == "0") return false;
    return std::nullopt;
}

// "[KIND=]VALUE" into the JSON field for every kind or for the one named.
std::optional<std::string> perKind(nlohmann::json& layer, const std::string& field,
                                   const std::string& value) {
    // With field "fillRate", "0.5" sets fillRate at the top level, while "banner=0.5" sets
    // types.banner.fillRate. Repeating a kind replaces its earlier value and leaves the others.
    const auto eq = value.find('=');
    const std::string number = eq == std::string::npos ? value : value.substr(eq + 1);
    auto v = engine::sim::finiteNumber(number);
    if (!v) return "\"" + number + "\" is not a finite number";
    if (eq == std::string::npos) {
        layer[field] = *v;
        return std::nullopt;
    }
    const std::string kind = value.substr(0, eq);
    // Checked before the write below, because operator[] would create an entry for whatever name
    // it is given.
    if (!kindFromName(kind))
        return "unknown ad kind \"" + kind +
               "\" (banner, interstitial, rewarded, offerwall, survey, poptart)";
    layer["types"][kind][field] = *v;
    return std::nullopt;
}

} // namespace

void AdSimOptions::registerFlags(engine::sim::OptionParser& parser) {
    auto flag = [&](const char* name, const char* valueName, const char* help) {
        // The handler keeps `this` and the bare name pointer, so this object must stay in place
        // until parsing ends and names must be string literals.
        parser.addFlag(
            {name, valueName, help, [this, name](const std::string& v) { return applyFlag(name, v); }});
    };
    parser.addFlag({"--ads-config", "FILE", "ad networks' behaviour from a JSON file",
                    [this](const std::string& v) { return loadFile(v); }});
    flag("--ads-start-delay", "MS", "time an ad network takes to start");
    flag("--ads-fill", "[KIND=]RATE", "share of ad loads that bring an ad (0..1), for all kinds or one");
    flag("--ads-load-delay", "[KIND=]MS", "time an ad load takes, for all kinds or one");
    flag("--ads-rewarded-watched", "yes|no", "whether the player watches rewarded videos to the end");
    flag("--ads-survey-pays", "yes|no", "whether surveys come with a price");
    flag("--ads-auto-close", "MS", "full-screen ads close by themselves after MS (0: never)");
    flag("--ads-seed", "N", "seed of the ad fills");
}

std::optional<std::string> AdSimOptions::loadFile(const std::string& path) {
    engine::JsonFile file = engine::readJsonFile(path, {.maxBytes = engine::kMaxSettingsFileBytes});
    if (file.status != engine::JsonFile::Status::Read)
        return "cannot read the ad settings file " + file.problem;
    AdSimSettings probe;
    if (auto e = parseAdSimSettings(file.value, probe)) return path + ": " + *e;
    // Reached only after the probe accepted the file; a refused file leaves the previous one in
    // force, and a second accepted file replaces the first whole.
    file_ = std::move(file.value);
    return std::nullopt;
}

std::optional<std::string> AdSimOptions::applyFlag(const std::string& flag, const std::string& value) {
    // Edits a copy holding all earlier flags, so a refused value leaves flags_ untouched.
    nlohmann::json layer = flags_;
    if (flag == "--ads-fill") {
        if (auto e = perKind(layer, "fillRate", value)) return e;
    } else if (flag == "--ads-load-delay") {
        if (auto e = perKind(layer, "loadDelayMs", value)) return e;
    } else if (flag == "--ads-rewarded-watched" || flag == "--ads-survey-pays") {
        auto v = parseYesNo(value);
        if (!v) return "\"" + value + "\" is not yes or no";
        layer[flag == "--ads-survey-pays" ? "surveyPays" : "rewardedWatchedToEnd"] = *v;
    } else {
        auto v = engine::sim::finiteNumber(value);
        if (!v) return "\"" + value + "\" is not a finite number";
        // Any name not matched here lands in "seed", so a new numeric flag needs its own case.
        const char* field = flag == "--ads-start-delay"  ? "startDelayMs"
                            : flag == "--ads-auto-close" ? "autoCloseMs"
                                                         : "seed";
        layer[field] = *v;
    }
    NetworkBehaviour probe;
    if (auto e = applyBehaviourJson(probe, layer)) return e;
    flags_ = std::move(layer);
    return std::nullopt;
}

AdSimSettings AdSimOptions::settings(bool headless) const {
    AdSimSettings s;
    // Set first so that a file or --ads-auto-close can still override it.
    if (headless) s.defaults.autoCloseMs = kHeadlessAutoCloseMs;
    parseAdSimSettings(file_, s); // both were checked when they came in
    applyBehaviourJson(s.defaults, flags_);
    s.finalLayer = flags_;
    return s;
}

} // namespace platform::ads
