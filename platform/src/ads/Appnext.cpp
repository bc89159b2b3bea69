/*
 * Simulates a network where the app first creates an ad, gets a key for it, and then loads, checks
 * and shows the ad by that key. The key is also the network slot, so several ads of one type can
 * exist side by side. Loads asked for after init wait for the network to start; a show before the
 * start is dropped.
 */
#include "platform/ads/Appnext.hpp"

namespace platform::ads {

Appnext::Appnext(const AdNetworkHost& host) : SdkStandIn("appnext", "Appnext", host) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

// A key that was not created here gives an empty adType.
nlohmann::json Appnext::record(const char* event, const std::string& adKey) const {
    auto it = ads_.find(adKey);
    return {{"name", "appnext"},
            {"event", event},
            {"adKey", adKey},
            {"adType", it == ads_.end() ? "" : it->second.adType}};
}

void Appnext::init(Listener listener) {
    logCall("init");
    if (initialised_) return;
    initialised_ = true;
    listener_ = std::move(listener);
    // Nothing is reported to the listener at this point; the start just releases the loads that
    // were waiting.
    network_.start([this] { runStartedQueue(); });
}

std::string Appnext::createAd(const std::string& adType, const std::string& placementId) {
    std::string key;
    // Other types get no ad: the returned key is empty, and later calls with it find nothing. The
    // log line comes after this so that it can carry the key.
    if (adType == "fullscreen" || adType == "rewarded") {
        key = "appnext-ad-" + std::to_string(nextAd_++);
        ads_[key] = {adType, placementId};
    }
    logCall("createAd", {{"adType", adType}, {"placementId", placementId}, {"adKey", key}});
    return key;
}

void Appnext::loadAd(const std::string& adKey) {
    logCall("loadAd", {{"adKey", adKey}});
    auto it = ads_.find(adKey);
    if (!initialised_ || it == ads_.end()) return;
    const AdKind kind = it->second.adType == "rewarded" ? AdKind::Rewarded : AdKind::Interstitial;
    // Key and kind are captured by value, since the load may run after this call has returned.
    whenStarted([this, adKey, kind] { network_.load(adKey, kind); });
}

bool Appnext::isAdLoaded(const std::string& adKey) const {
    const bool loaded = network_.isLoaded(adKey);
    logCall("isAdLoaded", {{"adKey", adKey}, {"answer", loaded}});
    return loaded;
}

void Appnext::showAd(const std::string& adKey) {
    logCall("showAd", {{"adKey", adKey}});
    if (!network_.started() || !ads_.count(adKey)) return;
    if (!network_.show(adKey)) reportLater(record("adError", adKey));
}

// Two records stand for more than their names say: "adError" covers failed loads as well as failed
// shows, and a reward is reported as "videoEnded".
void Appnext::onNetwork(const SlotEvent& e) {
    switch (e.what) {
    case SlotEvent::What::Loaded:
        report(record("adLoaded", e.slot));
        break;
    case SlotEvent::What::LoadFailed:
        report(record("adError", e.slot));
        break;
    case SlotEvent::What::Shown:
        report(record("adOpened", e.slot));
        break;
    case SlotEvent::What::Clicked:
        report(record("adClicked", e.slot));
        break;
    case SlotEvent::What::Rewarded:
        report(record("videoEnded", e.slot));
        break;
    case SlotEvent::What::Closed:
        report(record("adClosed", e.slot));
        break;
    }
}

} // namespace platform::ads
