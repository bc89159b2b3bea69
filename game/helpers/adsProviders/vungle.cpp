/*
 * Tracks readiness itself in vungleReady instead of asking the SDK at each query. Events name a
 * placement id, which the listener matches to an ad type through the entry's keys. An adAvailable
 * report raises the type's flag, show lowers it, and adEnd sends the records and requests the next
 * ad.
 */
#include "game/helpers/adsProviders/vungle.hpp"

namespace game {

void VungleAdapter::init(const AdProviderOptions& o) {
    options = o;
    sdk_.init("vungle", options.id, guarded([this](const nlohmann::json& e) { adListener(e); }));
}

void VungleAdapter::adListener(const nlohmann::json& event) {
    debugPrint("+++++Vungle:", event);
    const std::string type = textOf(event, "type").value_or("");
    const auto placement = textOf(event, "placementID");
    // The hasKey test comes first, so a type without a placement id matches no event.
    const auto isPlacement = [&](const char* adType) { return hasKey(adType) && placement == keyOf(adType); };
    if (type == "adInitialize") {
        isReady = true;
        sdk_.updateConsentStatus(options.consent ? 1 : 2, "stagelight consent v1.0");
        for (const char* t : {"rewardedVideo", "interstitial", "banner"})
            if (hasKey(t)) sdk_.load(keyOf(t));
        dispatch(initRecord());
    } else if (type == "adAvailable") {
        const auto playable = event.find("isAdPlayable");
        // A report that is not playable, or does not say, is ignored; it does not lower a flag
        // raised earlier.
        if (playable == event.end() || *playable != true) return;
        if (isPlacement("interstitial"))
            vungleReady["interstitial"] = true;
        else if (isPlacement("rewardedVideo"))
            vungleReady["rewardedVideo"] = true;
    } else if (type == "adEnd") {
        // Any placement other than the rewarded video's counts as an interstitial.
        const std::string adType = isPlacement("rewardedVideo") ? "rewardedVideo" : "interstitial";
        const auto completed = event.find("completedView");
        if (adType == "rewardedVideo" && completed != event.end() && *completed == true)
            dispatch(record(providerName, std::nullopt, "reward"));
        // Sent after a reward too: a rewarded video watched to the end gives reward and then
        // closed, one cut short gives closed alone.
        dispatch(record(providerName, adType, "closed"));
        if (placement) sdk_.load(*placement);
    }
}

bool VungleAdapter::isAvailable(const std::string& adType) {
    if (adType != "interstitial" && adType != "rewardedVideo") return false;
    if (!isReady) return false;
    if (vungleReady[adType]) return true;
    vungleReady[adType] = false;
    // The load is only requested here; the answer stays false until an adAvailable report raises
    // the flag.
    if (hasKey(adType)) sdk_.load(keyOf(adType));
    return false;
}

bool VungleAdapter::show(const std::string& adType, const std::optional<nlohmann::json>&) {
    if (!isAvailable(adType) || !isReady) return false;
    sdk_.show({keyOf(adType), options.userId});
    // The ad is spent, so the type is not offered again until the next adAvailable report.
    vungleReady[adType] = false;
    return true;
}

} // namespace game
