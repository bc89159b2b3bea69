/*
 * Turns the SDK's phase events into loads and a start record, and answers availability and shows
 * from what the SDK holds under the entry's placement ids. The start report must come first, since
 * it sets the isReady that show demands. An availability query that finds nothing loaded also
 * requests the ad, so asking again later is how a missed load is made up.
 */
#include "game/helpers/adsProviders/fbAudience.hpp"

namespace game {

void FbAudienceAdapter::init(const AdProviderOptions& o) {
    options = o;
    sdk_.init(guarded([this](const nlohmann::json& e) { adListener(e); }));
}

void FbAudienceAdapter::load(const std::string& adType) {
    // A type the entry gives no placement for is never requested, at the start or after a close.
    if (!hasKey(adType)) return;
    platform::ads::FacebookLoadSettings s{keyOf(adType), std::nullopt};
    if (adType == "banner") s.bannerSize = "BANNER_HEIGHT_50";
    sdk_.load(adType, s);
}

void FbAudienceAdapter::adListener(const nlohmann::json& event) {
    debugPrint("+++++facebook:", event);
    const std::string phase = textOf(event, "phase").value_or("");
    if (phase == "init") {
        isReady = true;
        load("banner");
        load("interstitial");
        dispatch(initRecord());
    } else if (phase == "closed" && textOf(event, "type") == "interstitial") {
        // A closed banner is not reloaded here; the next isAvailable for it does that.
        load("interstitial");
    }
}

bool FbAudienceAdapter::isAvailable(const std::string& adType) {
    if ((adType != "interstitial" && adType != "banner") || !hasKey(adType)) return false;
    const bool loaded = sdk_.isLoaded(keyOf(adType));
    if (!loaded) load(adType);
    return loaded;
}

bool FbAudienceAdapter::show(const std::string& adType, const std::optional<nlohmann::json>&) {
    // isReady is tested first, so a show before the start report never reaches the load inside
    // isAvailable.
    if (!isReady || !isAvailable(adType)) return false;
    if (adType == "banner")
        sdk_.show("banner", keyOf(adType), {"bottom"});
    else
        sdk_.show("interstitial", keyOf(adType));
    return true;
}

void FbAudienceAdapter::hide(const std::string& adType) {
    adsConsoleLine("++++ here");
    if (hasKey(adType)) sdk_.hide(keyOf(adType));
}

} // namespace game
