/*
 * Runs interstitial, rewarded video and offer wall slots on the simulated network and passes their
 * events to the listener as JSON records. Calls to load and show take effect only once the start
 * begun by init is done. A shown ad empties its slot and nothing here refills it, so the caller
 * loads again before the next show.
 */
#include "platform/ads/Supersonic.hpp"

namespace platform::ads {

namespace {

constexpr SdkStandIn::SlotPhases kPhases = {"loaded", "failed", "displayed", "clicked", "rewarded", "closed"};

constexpr SdkStandIn::AdTypeName kTypes[] = {{"interstitial", AdKind::Interstitial},
                                             {"rewardedVideo", AdKind::Rewarded},
                                             {"offerWall", AdKind::OfferWall}};

} // namespace

Supersonic::Supersonic(const AdNetworkHost& host)
    : SdkStandIn("supersonic", "Supersonic", host, "supersonic", kTypes) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void Supersonic::init(Listener listener, const SupersonicSettings& s) {
    logCall("init", {{"appKey", redacted(s.appKey)}, {"hasUserConsent", s.hasUserConsent}});
    if (settings_) return;
    settings_ = s;
    listener_ = std::move(listener);
    network_.start([this] { report(slotRecord("init", "")); });
}

void Supersonic::load(const std::string& adType, const std::string& userId) {
    logCall("load", {{"adType", adType}, {"userId", userId}});
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    // Stored only once the type and start checks have passed; a later load of the same type
    // overwrites it.
    loadUserIds_[adType] = userId;
    network_.load(adType, *kind);
}

bool Supersonic::isLoaded(const std::string& adType) const {
    return answerLoaded("isLoaded", adType);
}

void Supersonic::show(const std::string& adType) {
    logCall("show", {{"adType", adType}});
    if (!kindOf(adType) || !network_.started()) return;
    // Fails when the ad is not loaded or another full-screen ad is up.
    if (!network_.show(adType)) reportShowFailedLater(adType);
}

void Supersonic::onNetwork(const SlotEvent& e) {
    reportSlot(e, kPhases);
}

} // namespace platform::ads
