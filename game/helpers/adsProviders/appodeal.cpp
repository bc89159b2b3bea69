/*
 * Starts Appodeal with the player's choices and translates its reports. Unlike a relay of
 * everything, adListener lets through just the start, loads, closings and finished rewards, and
 * drops other phases. show needs both the start report and an available ad.
 */
#include "game/helpers/adsProviders/appodeal.hpp"

namespace game {

void AppodealAdapter::init(const AdProviderOptions& o) {
    options = o;
    platform::ads::AppodealSettings s;
    s.appKey = options.id;
    s.disableWriteExternalPermissionCheck = true;
    s.testMode = options.debug;
    s.hasUserConsent = options.consent;
    s.childDirectedTreatment = options.childDirectedTreatment;
    s.disableNetworks = {"mintegral", "my_target"};
    sdk_.init(guarded([this](const nlohmann::json& e) { adListener(e); }), s);
    adsConsoleLine("****____:apo OK");
}

void AppodealAdapter::adListener(const nlohmann::json& event) {
    debugPrint("+++++appodeal", event);
    const std::string phase = textOf(event, "phase").value_or("");
    const auto type = textOf(event, "type");
    if (phase == "init") {
        isReady = true;
        // Sent after isReady is set, so a listener that asks for an ad at once is not refused for
        // that reason.
        dispatch(initRecord());
    } else if (phase == "playbackEnded" && type == "rewardedVideo" && event.contains("data") &&
               textOf(event["data"], "name") == "reward") {
        dispatch(record(std::nullopt, "rewardedVideo", "reward"));
    } else if (phase == "loaded") {
        dispatch(record(providerName, type, "loaded"));
    } else if (phase == "closed") {
        dispatch(record(providerName, type, "closed"));
    }
}

bool AppodealAdapter::isAvailable(const std::string& adType) {
    if (adType == "offerWall") return false;
    // Checked against the same "rewarded" placement that show passes, so both speak of one
    // placement.
    if (adType == "rewardedVideo") return sdk_.canShow("rewardedVideo", "rewarded");
    return sdk_.isLoaded(adType);
}

bool AppodealAdapter::show(const std::string& adType, const std::optional<nlohmann::json>& opt) {
    if (!isReady || !isAvailable(adType)) return false;
    platform::ads::AppodealShowSettings s;
    if (adType == "banner") {
        // The mediation's {"y": "bottom"} becomes yAlign "bottom"; without a text there it stays
        // unset.
        if (opt) s.yAlign = textOf(*opt, "y");
    } else if (adType == "rewardedVideo") {
        s.placement = "rewarded";
    }
    sdk_.show(adType, s);
    return true;
}

void AppodealAdapter::hide(const std::string& adType) {
    if (adType == "banner") sdk_.hide("banner");
}

} // namespace game
