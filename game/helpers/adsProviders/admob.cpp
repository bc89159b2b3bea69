/*
 * Relays between the mediation and AdMob. init only starts the SDK; its "init" report, arriving in
 * adListener, sets isReady and begins the loading, and show refuses until then. Later reports
 * become records, and a "closed" one also fetches the next ad of its type.
 */
#include "game/helpers/adsProviders/admob.hpp"

namespace game {

namespace {
bool served(const std::string& adType) {
    return adType == "interstitial" || adType == "rewardedVideo" || adType == "banner";
}
} // namespace

// The options are stored first because load, dispatch and debugPrint read them when reports
// arrive.
void AdmobAdapter::init(const AdProviderOptions& o) {
    options = o;
    sdk_.init(guarded([this](const nlohmann::json& e) { adListener(e); }), {options.id, options.debug});
}

void AdmobAdapter::load(const std::string& adType) {
    sdk_.load(adType, {keyOf(adType), options.consent});
}

void AdmobAdapter::adListener(const nlohmann::json& event) {
    debugPrint("+++++Admob:", event);
    const auto phase = textOf(event, "phase");
    const auto type = textOf(event, "type");
    // An absent phase or type equals none of these texts, so such a report falls to the last
    // branch.
    if (phase == "init") {
        isReady = true;
        load("interstitial");
        load("banner");
        dispatch(initRecord());
    } else if (phase == "reward" && type == "rewardedVideo") {
        dispatch(record(providerName, std::nullopt, "reward"));
    } else {
        // Every other report goes on as AdMob gave it.
        dispatch(record(providerName, type, phase));
        if (phase == "closed" && type) load(*type);
    }
}

bool AdmobAdapter::isAvailable(const std::string& adType) {
    return served(adType) && sdk_.isLoaded(adType);
}

bool AdmobAdapter::show(const std::string& adType, const std::optional<nlohmann::json>& opt) {
    if (!isReady || !isAvailable(adType)) return false;
    platform::ads::AdMobShowSettings s;
    // y stays unset when the option is no object or holds no text under "y".
    if (adType == "banner" && opt) s.y = textOf(*opt, "y");
    sdk_.show(adType, s);
    return true;
}

void AdmobAdapter::hide(const std::string& adType) {
    // The SDK's hide takes no type, so other types must be stopped here.
    if (adType == "banner") sdk_.hide();
}

} // namespace game
