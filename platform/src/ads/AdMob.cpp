#include "platform/ads/AdMob.hpp"

namespace platform::ads {

namespace {

std::optional<AdKind> kindOf(const std::string& adType) {
    if (adType == "banner") return AdKind::Banner;
    if (adType == "interstitial") return AdKind::Interstitial;
    if (adType == "rewardedVideo") return AdKind::Rewarded;
    return std::nullopt;
}

nlohmann::json record(const char* phase, const std::string& type) {
    return {{"name", "admob"}, {"phase", phase}, {"type", type}};
}

} // namespace

AdMob::AdMob(const AdNetworkHost& host) : SdkStandIn("admob", "AdMob", host) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void AdMob::init(Listener listener, const AdMobSettings& s) {
    logCall("init", {{"appId", redacted(s.appId)}, {"testMode", s.testMode}});
    if (settings_) return;
    settings_ = s;
    listener_ = std::move(listener);
    network_.start([this] { report(record("init", "")); });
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
    const bool loaded = kindOf(adType) && network_.isLoaded(adType);
    logCall("isLoaded", {{"adType", adType}, {"answer", loaded}});
    return loaded;
}

void AdMob::show(const std::string& adType, const AdMobShowSettings& s) {
    nlohmann::json args = {{"adType", adType}};
    if (s.y) args["y"] = *s.y;
    logCall("show", args);
    if (!kindOf(adType) || !network_.started()) return;
    if (network_.bannerShowing(adType)) return;
    if (!network_.show(adType, s.y == "top" ? BannerPosition::Top : BannerPosition::Bottom)) {
        auto r = record("failed", adType);
        r["isError"] = true;
        reportLater(r);
    }
}

void AdMob::hide() {
    logCall("hide", {{"adType", "banner"}});
    network_.hide("banner");
}

void AdMob::onNetwork(const SlotEvent& e) {
    switch (e.what) {
    case SlotEvent::What::Loaded:
        report(record("loaded", e.slot));
        break;
    case SlotEvent::What::LoadFailed: {
        auto r = record("failed", e.slot);
        r["isError"] = true;
        report(r);
        break;
    }
    case SlotEvent::What::Shown:
        report(record("displayed", e.slot));
        break;
    case SlotEvent::What::Clicked:
        report(record("clicked", e.slot));
        break;
    case SlotEvent::What::Rewarded:
        report(record("reward", e.slot));
        break;
    case SlotEvent::What::Closed:
        report(record("closed", e.slot));
        break;
    }
}

} // namespace platform::ads
