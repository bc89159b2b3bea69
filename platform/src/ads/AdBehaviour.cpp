/*
 * Turns JSON settings into the simulated behaviour of ad networks, by layers. A layer changes just
 * the fields it names, so applying several in turn lets later ones win. The settings hold
 * defaults, JSON kept per network and a final layer; forNetwork stacks them in that order for one
 * network. Errors come back as text, and an empty optional means success.
 */
#include "platform/ads/AdBehaviour.hpp"

namespace platform::ads {

namespace {

// Indexed by the numeric value of AdKind, so the order here has to follow the enum. These names
// are also the keys accepted under "types".
constexpr std::array<const char*, kAdKindCount> kKindNames = {"banner",    "interstitial", "rewarded",
                                                              "offerwall", "survey",       "poptart"};

// A missing key is a success that leaves `out` as it was, which is what lets a layer name only
// some fields. Both bounds are allowed: a fillRate of 1 passes, 1.2 is refused and `out` keeps its
// value.
std::optional<std::string> readNumber(const nlohmann::json& json, const char* key, double& out, double min,
                                      double max) {
    auto it = json.find(key);
    if (it == json.end()) return std::nullopt;
    if (!it->is_number()) return std::string(key) + " must be a number";
    const double v = it->get<double>();
    if (v < min || v > max)
        return std::string(key) + " must lie between " + nlohmann::json(min).dump() + " and " +
               nlohmann::json(max).dump();
    out = v;
    return std::nullopt;
}

std::optional<std::string> readBool(const nlohmann::json& json, const char* key, bool& out) {
    auto it = json.find(key);
    if (it == json.end()) return std::nullopt;
    if (!it->is_boolean()) return std::string(key) + " must be true or false";
    out = it->get<bool>();
    return std::nullopt;
}

// Sets the two fields that exist per ad kind; delays may reach 3.6e6 ms, one hour.
std::optional<std::string> applyType(AdTypeBehaviour& type, const nlohmann::json& json) {
    if (auto e = readNumber(json, "fillRate", type.fillRate, 0, 1)) return e;
    return readNumber(json, "loadDelayMs", type.loadDelayMs, 0, 3.6e6);
}

} // namespace

const char* kindName(AdKind kind) {
    return kKindNames[static_cast<size_t>(kind)];
}

std::optional<AdKind> kindFromName(const std::string& name) {
    for (size_t i = 0; i < kAdKindCount; ++i)
        if (name == kKindNames[i]) return static_cast<AdKind>(i);
    return std::nullopt;
}

// Fields are written as they are read, so after an error `b` may hold the ones that came before
// it. Callers that must not keep half a layer try it on a probe first.
std::optional<std::string> applyBehaviourJson(NetworkBehaviour& b, const nlohmann::json& json) {
    if (!json.is_object()) return "an ad behaviour must be a JSON object";
    if (auto e = readNumber(json, "startDelayMs", b.startDelayMs, 0, 3.6e6)) return e;
    if (auto e = readNumber(json, "videoMs", b.videoMs, 0, 3.6e6)) return e;
    if (auto e = readNumber(json, "autoCloseMs", b.autoCloseMs, 0, 3.6e6)) return e;
    if (auto e = readBool(json, "rewardedWatchedToEnd", b.rewardedWatchedToEnd)) return e;
    if (auto e = readBool(json, "surveyPays", b.surveyPays)) return e;
    // Whole numbers pass through a double, which holds this range exactly; a fraction is cut off,
    // so 2.9 becomes 2.
    double quantity = static_cast<double>(b.rewardQuantity);
    if (auto e = readNumber(json, "rewardQuantity", quantity, 0, 1e9)) return e;
    b.rewardQuantity = static_cast<int64_t>(quantity);
    double seed = static_cast<double>(b.seed);
    if (auto e = readNumber(json, "seed", seed, 0, 4294967295.0)) return e;
    b.seed = static_cast<uint64_t>(seed);
    // Null differs from a missing key here: null clears a segment set by an earlier layer, a
    // missing key keeps it.
    if (auto it = json.find("segment"); it != json.end()) {
        if (it->is_null())
            b.segment.reset();
        else if (it->is_string())
            b.segment = it->get<std::string>();
        else
            return "segment must be a text or null";
    }
    // Every kind first, then the kinds named one by one.
    for (auto& type : b.types)
        if (auto e = applyType(type, json)) return e;
    // Named kinds come after the shared values, so {"fillRate": 0.5, "types": {"banner":
    // {"fillRate": 1}}} gives banners 1 and the other kinds 0.5.
    if (auto it = json.find("types"); it != json.end()) {
        if (!it->is_object()) return "types must be an object of ad kinds";
        for (auto& [name, value] : it->items()) {
            auto kind = kindFromName(name);
            if (!kind) return "unknown ad kind \"" + name + "\" in types";
            if (!value.is_object()) return "types." + name + " must be an object";
            if (auto e = applyType(b.of(*kind), value)) return "types." + name + ": " + *e;
        }
    }
    return std::nullopt;
}

std::optional<std::string> parseAdSimSettings(const nlohmann::json& json, AdSimSettings& settings) {
    if (!json.is_object()) return "the ad settings must be a JSON object";
    nlohmann::json base = json;
    base.erase("networks");
    if (auto e = applyBehaviourJson(settings.defaults, base)) return e;
    if (auto it = json.find("networks"); it != json.end()) {
        if (!it->is_object()) return "networks must be an object keyed by network";
        for (auto& [key, value] : it->items()) {
            // Each network's layer is tried on a copy of the defaults, then stored as raw JSON,
            // because forNetwork has to apply it again over the defaults of that moment.
            NetworkBehaviour probe = settings.defaults;
            if (auto e = applyBehaviourJson(probe, value)) return "networks." + key + ": " + *e;
            settings.networkOverrides[key] = value;
        }
    }
    return std::nullopt;
}

NetworkBehaviour AdSimSettings::forNetwork(const std::string& networkKey) const {
    NetworkBehaviour b = defaults;
    if (auto it = networkOverrides.find(networkKey); it != networkOverrides.end())
        applyBehaviourJson(b, it->second); // validated when it was read
    // Applied last so that it beats a network's own entry. A shared fillRate in it also replaces
    // the rates an earlier layer gave to single kinds.
    applyBehaviourJson(b, finalLayer);
    return b;
}

} // namespace platform::ads
