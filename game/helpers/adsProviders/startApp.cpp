/*
 * Keeps ads loaded ahead of need and turns the SDK's events into records. The start report opens
 * the way for show and requests the first loads; each hidden report and each failed availability
 * query requests the next. justRewarded carries a reward over to the hidden report after it, and
 * the banner goes its own way through show.
 */
#include "game/helpers/adsProviders/startApp.hpp"

namespace game {

namespace {
bool served(const std::string& adType) {
    return adType == "interstitial" || adType == "banner" || adType == "rewardedVideo" ||
           adType == "offerwall";
}
} // namespace

void StartAppAdapter::init(const AdProviderOptions& o) {
    options = o;
    sdk_.init(guarded([this](const nlohmann::json& e) { adListener(e); }), {options.id, false});
}

void StartAppAdapter::adListener(const nlohmann::json& event) {
    debugPrint("+++++StartAp:", event);
    const std::string phase = textOf(event, "phase").value_or("");
    const auto type = textOf(event, "type");
    if (phase == "init") {
        isReady = true;
        sdk_.load("interstitial");
        sdk_.load("rewardedVideo");
        sdk_.load("offerwall");
        // Without a clock the consent is stamped 0.
        sdk_.setUserConsent({"pas", unixSeconds_ ? unixSeconds_() : 0, options.consent});
        dispatch(initRecord());
    } else if (phase == "reward") {
        justRewarded = true;
        dispatch(record(std::nullopt, std::nullopt, "reward"));
    } else if (phase == "hidden") {
        // A hidden report without a type reloads nothing, yet still sends a closed record without
        // a type below.
        if (type) sdk_.load(*type);
        if (type == "rewardedVideo") {
            // A rewarded video hidden without a reward sends two closed records: "rewarded" with
            // no provider here, then "rewardedVideo" with the provider below. After a reward only
            // the second goes out.
            if (!justRewarded) dispatch(record(std::nullopt, "rewarded", "closed"));
            justRewarded = false;
        }
        if (type != "banner") dispatch(record(providerName, type, "closed"));
    }
}

bool StartAppAdapter::isAvailable(const std::string& adType) {
    if (!served(adType)) return false;
    const bool loaded = sdk_.isLoaded(adType);
    if (!loaded) sdk_.load(adType);
    return loaded;
}

bool StartAppAdapter::show(const std::string& adType, const std::optional<nlohmann::json>&) {
    if (!isReady || !served(adType)) return false;
    if (adType == "banner") {
        // StartApp loads a banner itself when it has none.
        sdk_.show("banner", {"bottom", "standard"});
        return true;
    }
    // The other types must be loaded; when one is not, this call has already requested it for a
    // later try.
    if (!isAvailable(adType)) return false;
    sdk_.show(adType);
    return true;
}

void StartAppAdapter::hide(const std::string& adType) {
    if (adType == "banner") sdk_.hide();
}

} // namespace game
