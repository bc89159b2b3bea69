// How the simulated ad networks behave in one run: how long a network takes to start, how often and
// how fast each kind of ad fills, whether the player watches a rewarded video to its end, whether a
// survey pays, how long a full-screen ad stays up by itself. One set of defaults, and overrides per
// network ("mopub", "appodeal", ...). Read from a small JSON file and from command-line flags (the
// flags win); the runner's game start-up owns the settings for the run.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform::ads {

// The kinds of ad the networks serve, in the simulator's own words (each SDK names them its way).
enum class AdKind { Banner, Interstitial, Rewarded, OfferWall, Survey, Poptart };
inline constexpr size_t kAdKindCount = 6;
// "banner", "interstitial", "rewarded", "offerwall", "survey", "poptart"
const char* kindName(AdKind kind);
std::optional<AdKind> kindFromName(const std::string& name);

struct AdTypeBehaviour {
    double fillRate = 1.0;    // chance that a load brings an ad, 0..1
    double loadDelayMs = 400; // from the load request to its report
};

struct NetworkBehaviour {
    double startDelayMs = 300; // from the start call to the network's ready report
    std::array<AdTypeBehaviour, kAdKindCount> types{};
    bool rewardedWatchedToEnd = true;   // false: the player leaves a rewarded video half-way
    bool surveyPays = true;             // false: surveys come with a price of 0
    double videoMs = 5000;              // length of a rewarded video
    double autoCloseMs = 0;             // a full-screen ad closes by itself this long after it can be
                                        // closed; 0: only its close button closes it
    int64_t rewardQuantity = 10;        // what a reward pop-up hands out; 0: content without a quantity
    std::optional<std::string> segment; // networks that place users in segments report this one
    uint64_t seed = 1;                  // fills are drawn from a generator seeded with this (and the name)

    AdTypeBehaviour& of(AdKind kind) { return types[static_cast<size_t>(kind)]; }
    const AdTypeBehaviour& of(AdKind kind) const { return types[static_cast<size_t>(kind)]; }
};

struct AdSimSettings {
    NetworkBehaviour defaults;
    std::map<std::string, nlohmann::json> networkOverrides; // by network key, same fields as the file
    // Applied after a network's overrides too, so that the command line wins over the file.
    nlohmann::json finalLayer = nlohmann::json::object();

    // The defaults with the network's overrides, then the final layer, applied.
    NetworkBehaviour forNetwork(const std::string& networkKey) const;
};

// Applies the fields present in a JSON object (the file's format, see below) to a behaviour; on a
// field of the wrong type or value returns why, and leaves the behaviour as far as it got.
//   {"startDelayMs": 300, "videoMs": 5000, "autoCloseMs": 2000, "rewardedWatchedToEnd": true,
//    "surveyPays": true, "rewardQuantity": 10, "segment": "casual", "seed": 1,
//    "fillRate": 1, "loadDelayMs": 400,            (every kind of ad)
//    "types": {"interstitial": {"fillRate": 0.5, "loadDelayMs": 800}, ...}}
std::optional<std::string> applyBehaviourJson(NetworkBehaviour& behaviour, const nlohmann::json& json);

// The whole file: the fields above for the defaults, plus "networks": {"<key>": {fields}}.
std::optional<std::string> parseAdSimSettings(const nlohmann::json& json, AdSimSettings& settings);

} // namespace platform::ads
