/*
 * Models an ad SDK on top of simulated ad slots. Calls are logged and passed to network_, and the
 * slot events that come back through onNetwork leave as JSON reports with a type such as
 * adAvailable or adEnd. init has to be accepted first: until the network has started, load and
 * show do nothing beyond logging.
 */
#include "platform/ads/Vungle.hpp"

#include <algorithm>
#include <cctype>

namespace platform::ads {

Vungle::Vungle(const AdNetworkHost& host) : SdkStandIn("vungle", "Vungle", host) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

AdKind Vungle::kindOfPlacement(const std::string& placementId) {
    std::string lower = placementId;
    // Lower case first, so "MyRewardSlot" matches as well. The unsigned char parameter matters
    // because std::tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // The order decides mixed names: "reward_banner" is Rewarded, and an id with neither word is
    // an Interstitial.
    if (lower.find("reward") != std::string::npos) return AdKind::Rewarded;
    if (lower.find("banner") != std::string::npos) return AdKind::Banner;
    return AdKind::Interstitial;
}

void Vungle::init(const std::string& name, const std::string& appId, Listener listener) {
    logCall("init", {{"name", name}, {"appId", redacted(appId)}});
    // Checked after logging, so a repeated or misnamed init still shows in the log but leaves the
    // first listener in place.
    if (initialised_ || name != "vungle") return;
    initialised_ = true;
    listener_ = std::move(listener);
    network_.start([this] { report({{"name", "vungle"}, {"type", "adInitialize"}}); });
}

void Vungle::updateConsentStatus(int status, const std::string& version) {
    logCall("updateConsentStatus", {{"status", status}, {"version", version}});
    consent_ = VungleConsent{status, version};
}

void Vungle::load(const std::string& placementId) {
    logCall("load", {{"placementId", placementId}});
    if (!network_.started() || placementId.empty()) return;
    network_.load(placementId, kindOfPlacement(placementId));
}

void Vungle::show(const VungleShowSettings& s) {
    logCall("show", {{"placementId", s.placementId}, {"userTag", s.userTag}});
    if (!network_.started()) return;
    lastUserTag_ = s.userTag;
    if (!network_.show(s.placementId))
        reportLater(
            {{"name", "vungle"}, {"type", "adLog"}, {"message", "no playable ad for " + s.placementId}});
}

void Vungle::onNetwork(const SlotEvent& e) {
    switch (e.what) {
    case SlotEvent::What::Loaded:
    // Both outcomes share one report type; isAdPlayable tells them apart, true for Loaded and
    // false for LoadFailed.
    case SlotEvent::What::LoadFailed:
        report({{"name", "vungle"},
                {"type", "adAvailable"},
                {"placementID", e.slot},
                {"isAdPlayable", e.what == SlotEvent::What::Loaded}});
        break;
    case SlotEvent::What::Shown:
        report({{"name", "vungle"}, {"type", "adStart"}, {"placementID", e.slot}});
        break;
    case SlotEvent::What::Clicked:
    // Neither event is reported when it happens; completion reaches the listener as completedView
    // once the ad closes.
    case SlotEvent::What::Rewarded:
        break;
    case SlotEvent::What::Closed:
        report({{"name", "vungle"},
                {"type", "adEnd"},
                {"placementID", e.slot},
                {"completedView", e.completed},
                {"wasCallToActionClicked", false}});
        break;
    }
}

} // namespace platform::ads
