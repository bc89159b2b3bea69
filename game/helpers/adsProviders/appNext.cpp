/*
 * Works Appnext through two ad handles made in init, which loading, checking and showing all go
 * by. A load report makes the adapter ready, and justRewarded carries the outcome of a video from
 * its end to its closing.
 */
#include "game/helpers/adsProviders/appNext.hpp"

namespace game {

void AppNextAdapter::init(const AdProviderOptions& o) {
    options = o;
    sdk_.init(guarded([this](const nlohmann::json& e) { adListener(e); }));
    fullscreenAdKey = sdk_.createAd("fullscreen", keyOf("interstitial"));
    rewardedAdKey = sdk_.createAd("rewarded", keyOf("rewarded"));
    sdk_.loadAd(*fullscreenAdKey);
    sdk_.loadAd(*rewardedAdKey);
}

void AppNextAdapter::adListener(const nlohmann::json& event) {
    debugPrint("+++++appNext:", event);
    const std::string name = textOf(event, "event").value_or("");
    if (name == "adLoaded") {
        isReady = true;
        dispatch(initRecord());
    } else if (name == "videoEnded") {
        justRewarded = true;
        dispatch(record(std::nullopt, "rewarded", "reward"));
    } else if (name == "adClosed") {
        if (auto adKey = textOf(event, "adKey")) sdk_.loadAd(*adKey);
        // After "videoEnded" has sent the reward, the following "adClosed" sends nothing and only
        // clears the flag; without a reward it sends "closed".
        if (!justRewarded) dispatch(record(std::nullopt, "rewarded", "closed"));
        justRewarded = false;
    }
}

const std::optional<std::string>& AppNextAdapter::handleOf(const std::string& adType) const {
    // Static because a reference is returned, which must not point to a local.
    static const std::optional<std::string> none;
    if (adType == "interstitial") return fullscreenAdKey;
    if (adType == "rewarded") return rewardedAdKey;
    return none;
}

bool AppNextAdapter::isAvailable(const std::string& adType) {
    const auto& handle = handleOf(adType);
    // The handle is empty for other types and before init, so it is tested before being
    // dereferenced.
    if (!handle || !isReady) return false;
    const bool loaded = sdk_.isAdLoaded(*handle);
    if (!loaded) sdk_.loadAd(*handle);
    return loaded;
}

bool AppNextAdapter::show(const std::string& adType, const std::optional<nlohmann::json>&) {
    if (!isAvailable(adType) || !isReady) return false;
    // isAvailable has passed, so the type is one of the two and its handle is set.
    sdk_.showAd(adType == "rewarded" ? *rewardedAdKey : *fullscreenAdKey);
    return true;
}

} // namespace game
