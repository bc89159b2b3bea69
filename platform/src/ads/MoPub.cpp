/*
 * Fronts a simulated ad network with three slots named after the ad types, and turns its slot
 * events into JSON records for the listener given to init. Loads and shows do nothing until the
 * network has started, which happens some time after init. Full-screen ads are loaded again after
 * they close. A banner is a standing wish instead: bannerWanted_ stays set until hide, and
 * showing, loading and retrying follow from it.
 */
#include "platform/ads/MoPub.hpp"

namespace platform::ads {

namespace {

constexpr SdkStandIn::SlotPhases kPhases = {"loaded", "failed", "displayed", "clicked", "reward", "closed"};

constexpr SdkStandIn::AdTypeName kTypes[] = {
    {"banner", AdKind::Banner}, {"interstitial", AdKind::Interstitial}, {"rewardedVideo", AdKind::Rewarded}};

nlohmann::json toJson(const MoPubSettings& s) {
    return {{"interUnit", SdkStandIn::redacted(s.interUnit)},
            {"bannerUnit", SdkStandIn::redacted(s.bannerUnit)},
            {"showValidateIntegrationUI", s.showValidateIntegrationUI},
            {"hasUserConsent", s.hasUserConsent},
            {"ccpaDoNotSell", s.ccpaDoNotSell},
            {"coppaUnderAge", s.coppaUnderAge},
            {"gdprUnderAge", s.gdprUnderAge},
            {"userId", s.userId},
            {"showDebugLog", s.showDebugLog}};
}

} // namespace

MoPub::MoPub(const AdNetworkHost& host) : SdkStandIn("mopub", "MoPub", host, "mopub", kTypes) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void MoPub::registerNetwork(const std::string& name, const std::string& key,
                            std::vector<std::string> placements) {
    logCall("registerNetwork", {{"network", name}, {"key", redacted(key)}, {"placements", placements}});
    // Moved only after the log line above has read the placements.
    mediated_.push_back({name, key, std::move(placements)});
}

void MoPub::init(Listener listener, const MoPubSettings& settings) {
    logCall("init", toJson(settings));
    // A repeated init is logged but keeps the first listener and settings.
    if (settings_) return;
    settings_ = settings;
    listener_ = std::move(listener);
    network_.start([this] {
        report(slotRecord("init", ""));
        if (const auto& segment = network_.behaviour().segment) {
            auto r = slotRecord("segmentReceived", "");
            r["response"] = *segment;
            report(r);
        }
    });
}

void MoPub::load(const std::string& adType) {
    logCall("load", {{"adType", adType}});
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    network_.load(adType, *kind);
}

void MoPub::show(const std::string& adType) {
    logCall("show", {{"adType", adType}});
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    if (*kind == AdKind::Banner) {
        bannerWanted_ = true;
        requestBanner();
        return;
    }
    if (!network_.show(adType)) reportShowFailedLater(adType);
}

// Takes one step towards a visible banner: nothing if it is up, show if it is loaded, otherwise
// load, whose Loaded event leads back here. The network ignores the load if one is already under
// way.
void MoPub::requestBanner() {
    if (network_.bannerShowing("banner")) return;
    if (network_.isLoaded("banner"))
        network_.show("banner");
    else
        network_.load("banner", AdKind::Banner);
}

bool MoPub::isAvailable(const std::string& adType) const {
    return answerLoaded("isAvailable", adType);
}

void MoPub::hide() {
    logCall("hide", {{"adType", "banner"}});
    // Cleared first, so a load or retry still pending cannot bring the banner back.
    bannerWanted_ = false;
    network_.hide("banner");
}

void MoPub::onNetwork(const SlotEvent& e) {
    // Reported before the switch, because showing a banner there emits an event of its own and the
    // listener must get loaded before displayed.
    reportSlot(e, kPhases);
    switch (e.what) {
    case SlotEvent::What::Loaded:
        if (e.kind == AdKind::Banner && bannerWanted_) requestBanner();
        break;
    case SlotEvent::What::LoadFailed:
        // A banner that was asked for keeps being tried, as a real banner view refreshes.
        if (e.kind == AdKind::Banner && bannerWanted_)
            network_.after(kRetryMs, [this] {
                // The banner may have been hidden during the wait.
                if (bannerWanted_) requestBanner();
            });
        break;
    case SlotEvent::What::Closed:
        // The slot was emptied when the ad was shown, so this load is accepted.
        network_.load(e.slot, e.kind);
        break;
    default:
        break;
    }
}

} // namespace platform::ads
