/*
 * Reads the adapter's settings from a JSON file and drives MoPub with them. After init has
 * registered the mediated networks and started the SDK, control comes back through adListener,
 * which turns reports into AdsEvent records on the mediation's dispatcher. isReady and
 * justRewarded carry state from one report to the next.
 */
#include "game/helpers/adsProviders/mopub.hpp"

#include "engine/BoundedFile.hpp"
#include "engine/JsonReader.hpp"

namespace game {

// A lacking value does not stop the reading: the others are still filled in, and the returned text
// names the last one found lacking. An empty "units" object counts as no problem.
std::string loadMopubAdapterSettings(const std::string& path, MopubAdapterSettings& s) {
    engine::JsonFile file = engine::readJsonFile(path, {.maxBytes = engine::kMaxSettingsFileBytes});
    if (file.status != engine::JsonFile::Status::Read) return "cannot read " + file.problem;
    const nlohmann::json& json = file.value;
    if (!json.is_object()) return path + " is not a JSON object";
    std::string problem;
    auto text_of = [&](const nlohmann::json& j, const char* key, std::string& out) {
        if (j.is_object() && j.contains(key) && j[key].is_string())
            out = j[key].get<std::string>();
        else
            problem = path + " lacks " + key;
    };
    if (json.contains("units") && json["units"].is_object()) {
        for (auto& [platform, units] : json["units"].items()) {
            // Indexing creates the platform's entry even when its ids are lacking, so init can
            // find an entry with empty strings.
            text_of(units, "interUnit", s.units[platform].interUnit);
            text_of(units, "bannerUnit", s.units[platform].bannerUnit);
        }
    } else {
        problem = path + " lacks units";
    }
    text_of(json, "tapjoySdkKey", s.tapjoySdkKey);
    text_of(json, "pangleAppId", s.pangleAppId);
    return problem;
}

MopubAdapter::MopubAdapter(platform::ads::MoPub& sdk, MopubAdapterSettings settings)
    : AdProvider("mopub"), sdk_(sdk), settings_(std::move(settings)) {}

void MopubAdapter::init(const AdProviderOptions& o) {
    // Stored before the SDK starts, because the reports it sends back need the dispatcher and
    // debug flag kept here.
    options = o;
    sdk_.registerNetwork("tapjoy", settings_.tapjoySdkKey, {"defaultInterstitial", "defaultReward"});
    // The same placement label serves the Amazon build.
    sdk_.registerNetwork("pangle", settings_.pangleAppId, {"plinkora_android"});
    platform::ads::MoPubSettings s;
    // A platform without an entry leaves both unit ids as MoPubSettings sets them.
    if (auto it = settings_.units.find(options.platform); it != settings_.units.end()) {
        s.interUnit = it->second.interUnit;
        s.bannerUnit = it->second.bannerUnit;
    }
    s.showValidateIntegrationUI = false;
    applyPlayerChoices(s, options);
    s.showDebugLog = true;
    sdk_.init(guarded([this](const nlohmann::json& e) { adListener(e); }), s);
}

void MopubAdapter::adListener(const nlohmann::json& event) {
    debugPrint("+++++mopub:", event);
    const std::string phase = textOf(event, "phase").value_or("");
    const auto type = textOf(event, "type");
    if (phase == "init") {
        // A repeated init report must not load again or send a second init record.
        if (isReady) return;
        dispatch(initRecord());
        sdk_.load("interstitial");
        sdk_.load("rewardedVideo");
        sdk_.show("banner");
        isReady = true;
    } else if (phase == "loaded") {
        dispatch(record(providerName, type, "loaded"));
    } else if (phase == "reward") {
        justRewarded = true;
        dispatch(record(providerName, "rewardedVideo", "reward"));
    } else if (phase == "closed") {
        // The close that ends a rewarded ad would repeat what the reward already said.
        if (!justRewarded) dispatch(record(providerName, type, "closed"));
        // Cleared at every close, so the reports reward, closed, closed give one reward record and
        // one closed record.
        justRewarded = false;
    } else if (phase == "segmentReceived") {
        auto r = record(providerName, type, "segmentReceived");
        if (event.contains("response")) r.response = event["response"];
        dispatch(r);
    }
}

bool MopubAdapter::isAvailable(const std::string& adType) {
    return sdk_.isAvailable(adType);
}

bool MopubAdapter::show(const std::string& adType, const std::optional<nlohmann::json>&) {
    sdk_.show(adType);
    return true;
}

void MopubAdapter::hide(const std::string& adType) {
    // The SDK's hide takes no ad type, so requests for other types must not reach it.
    if (adType == "banner") sdk_.hide();
}

} // namespace game
