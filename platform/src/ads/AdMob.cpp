/*
 * Logs each app call, then passes it to the simulated network and reports what happens there to
 * the listener given to init. The ad type's name doubles as the network slot, so a type has one
 * slot. Calls made before the network has started, or with an unknown type, are logged and go no
 * further in load and show.
 */
#include "platform/ads/AdMob.hpp"

namespace platform::ads {

namespace {

constexpr SdkStandIn::SlotPhases kPhases = {"loaded", "failed", "displayed", "clicked", "reward", "closed"};

constexpr SdkStandIn::AdTypeName kTypes[] = {
    {"banner", AdKind::Banner}, {"interstitial", AdKind::Interstitial}, {"rewardedVideo", AdKind::Rewarded}};

} // namespace

AdMob::AdMob(const AdNetworkHost& host) : SdkStandIn("admob", "AdMob", host, "admob", kTypes) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void AdMob::init(Listener listener, const AdMobSettings& s) {
    logCall("init", {{"appId", redacted(s.appId)}, {"testMode", s.testMode}});
    // The first init wins: a repeated one is logged but changes neither settings nor listener.
    if (settings_) return;
    settings_ = s;
    listener_ = std::move(listener);
    network_.start([this] { report(slotRecord("init", "")); });
}

void AdMob::load(const std::string& adType, const AdMobLoadSettings& s) {
    logCall("load",
            {{"adType", adType}, {"adUnitId", redacted(s.adUnitId)}, {"hasUserConsent", s.hasUserConsent}});
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    loads_[adType] = s;
    network_.load(adType, *kind);
}

bool AdMob::isLoaded(const std::string& adType) const {
    return answerLoaded("isLoaded", adType);
}

void AdMob::show(const std::string& adType, const AdMobShowSettings& s) {
    nlohmann::json args = {{"adType", adType}};
    if (s.y) args["y"] = *s.y;
    logCall("show", args);
    if (!kindOf(adType) || !network_.started()) return;
    // Showing a banner that is already up is not a failure, so it returns before the network is
    // asked.
    if (network_.bannerShowing(adType)) return;
    // An unset y compares unequal to "top", so it means the bottom, as does any other text.
    if (!network_.show(adType, s.y == "top" ? BannerPosition::Top : BannerPosition::Bottom))
        reportShowFailedLater(adType);
}

void AdMob::hide() {
    logCall("hide", {{"adType", "banner"}});
    network_.hide("banner");
}

void AdMob::onNetwork(const SlotEvent& e) {
    reportSlot(e, kPhases);
}

} // namespace platform::ads
