/*
 * Loads each type for the user's id and turns the SDK's events into records. The start report sets
 * isReady and requests the first loads but sends no record. Later loads follow a close or an
 * availability query that finds nothing. justRewarded lets the close of a rewarded video know
 * whether its reward was already reported.
 */
#include "game/helpers/adsProviders/supersonic.hpp"

namespace game {

namespace {
bool served(const std::string& adType) {
    return adType == "interstitial" || adType == "offerWall" || adType == "rewardedVideo";
}
} // namespace

void SupersonicAdapter::init(const AdProviderOptions& o) {
    options = o;
    sdk_.init(guarded([this](const nlohmann::json& e) { adListener(e); }), {options.id, options.consent});
}

void SupersonicAdapter::adListener(const nlohmann::json& event) {
    debugPrint("+++++supersonic:", event);
    const std::string phase = textOf(event, "phase").value_or("");
    const auto type = textOf(event, "type");
    if (phase == "init") {
        isReady = true;
        for (const char* t : {"offerWall", "interstitial", "rewardedVideo"})
            sdk_.load(t, options.userId);
    } else if (phase == "rewarded" && type == "rewardedVideo") {
        // A rewarded report of another type, such as an offer wall, does not get here and sends
        // nothing.
        justRewarded = true;
        dispatch(record(std::nullopt, "rewarded", "reward"));
    } else if (phase == "closed") {
        if (type) sdk_.load(*type, options.userId);
        // Closing an interstitial or an offer wall only reloads it; a close record goes out just
        // for a rewarded video that ended without its reward.
        if (type == "rewardedVideo") {
            if (!justRewarded) dispatch(record(std::nullopt, "rewarded", "closed"));
            justRewarded = false;
        }
    }
}

bool SupersonicAdapter::isAvailable(const std::string& adType) {
    if (!served(adType)) return false;
    const bool loaded = sdk_.isLoaded(adType);
    if (!loaded) sdk_.load(adType, options.userId);
    return loaded;
}

bool SupersonicAdapter::show(const std::string& adType, const std::optional<nlohmann::json>&) {
    if (!isAvailable(adType) || !isReady) return false;
    sdk_.show(adType);
    return true;
}

} // namespace game
