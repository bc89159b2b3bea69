/*
 * Starts the SDK with the entry's options and turns its phase events into the game's records. The
 * events share two flags: isReady marks that the init record has gone out, and justRewarded
 * carries a reward over to the close that follows it. Showing and hiding go straight to the SDK.
 */
#include "game/helpers/adsProviders/ironsource.hpp"

namespace game {

void IronsourceAdapter::init(const AdProviderOptions& o) {
    options = o;
    if (!options.vendor.empty()) sdk_.setCustomProperty("vendor", options.vendor);
    platform::ads::IronSourceSettings s;
    s.key = options.id;
    s.showValidateIntegrationUI = false;
    applyPlayerChoices(s, options);
    s.showDebugLog = false;
    sdk_.init(guarded([this](const nlohmann::json& e) { adListener(e); }), s);
}

void IronsourceAdapter::adListener(const nlohmann::json& event) {
    debugPrint("+++++ironsource:", event);
    const std::string phase = textOf(event, "phase").value_or("");
    const auto type = textOf(event, "type");
    if (phase == "loaded") {
        // ironSource tells of its start only through its first load.
        if (!isReady) {
            // The first load sends two records, init and then loaded; every later load sends only
            // loaded.
            dispatch(initRecord());
            isReady = true;
        }
        dispatch(record(providerName, type, "loaded"));
    } else if (phase == "reward") {
        justRewarded = true;
        dispatch(record(providerName, "rewardedVideo", "reward"));
    } else if (phase == "closed") {
        // A reward followed by closed sends just the reward record, while a closed with no reward
        // before it sends a closed record. Any close clears the flag, so one reward silences one
        // close at most.
        if (!justRewarded) dispatch(record(providerName, type, "closed"));
        justRewarded = false;
    } else if (phase == "segmentReceived") {
        auto r = record(providerName, type, "segmentReceived");
        if (event.contains("response")) r.response = event["response"];
        dispatch(r);
    }
}

bool IronsourceAdapter::show(const std::string& adType, const std::optional<nlohmann::json>&) {
    sdk_.show(adType);
    return true;
}

void IronsourceAdapter::hide(const std::string& adType) {
    if (adType == "banner") sdk_.hide();
}

} // namespace game
