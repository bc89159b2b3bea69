/*
 * Drives AppLovin for three ad types. The "init" report opens the way for show and starts the
 * first loads; after that, hidden ads and failed availability checks trigger new ones. Requests
 * name the video type "rewardedVideo", but the records sent for it say "rewarded" and carry no
 * provider.
 */
#include "game/helpers/adsProviders/appLovin.hpp"

namespace game {

namespace {
bool served(const std::string& adType) {
    return adType == "interstitial" || adType == "banner" || adType == "rewardedVideo";
}
} // namespace

void AppLovinAdapter::init(const AdProviderOptions& o) {
    options = o;
    sdk_.init(guarded([this](const nlohmann::json& e) { adListener(e); }), {options.id});
}

void AppLovinAdapter::adListener(const nlohmann::json& event) {
    debugPrint("+++++Applovin:", event);
    const std::string phase = textOf(event, "phase").value_or("");
    const auto type = textOf(event, "type");
    if (phase == "init") {
        isReady = true;
        adsConsoleLine(event.is_object() && event.contains("isError") ? event["isError"].dump() : "null");
        // Consent is set ahead of the loads so that they are made under it.
        sdk_.setHasUserConsent(options.consent);
        sdk_.load("interstitial");
        sdk_.load("banner");
        sdk_.load("rewardedVideo");
        dispatch(initRecord());
    } else if (phase == "hidden") {
        // The ad is spent once hidden; this fetches the next one and sends no record.
        if (type) sdk_.load(*type);
    } else if (phase == "validationSucceeded") {
        dispatch(record(std::nullopt, "rewarded", "reward"));
    } else if (phase == "validationRejected" || phase == "validationFailed" ||
               phase == "validationExceededQuota") {
        dispatch(record(std::nullopt, "rewarded", "closed"));
    }
}

bool AppLovinAdapter::isAvailable(const std::string& adType) {
    if (!served(adType)) return false;
    const bool loaded = sdk_.isLoaded(adType);
    // Asking has a side effect: a missing ad is requested now, and this call still answers false.
    if (!loaded) sdk_.load(adType);
    return loaded;
}

bool AppLovinAdapter::show(const std::string& adType, const std::optional<nlohmann::json>&) {
    if (!served(adType)) return false;
    if (isAvailable(adType) && isReady) {
        if (adType == "banner") {
            sdk_.show("banner", {"bottom"});
            // Remembered so that hide reaches the SDK only while a banner is up; a second hide
            // does nothing.
            bannerUp = true;
        } else {
            sdk_.show(adType);
        }
        return true;
    }
    sdk_.load(adType);
    // False lets the mediation try its next adapter.
    return false;
}

void AppLovinAdapter::hide(const std::string& adType) {
    if (adType != "banner" || !bannerUp) return;
    sdk_.hide("banner");
    bannerUp = false;
}

} // namespace game
