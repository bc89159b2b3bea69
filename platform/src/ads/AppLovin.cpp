#include "platform/ads/AppLovin.hpp"

namespace platform::ads {

namespace {

std::optional<AdKind> kindOf(const std::string& adType) {
    if (adType == "banner") return AdKind::Banner;
    if (adType == "interstitial") return AdKind::Interstitial;
    if (adType == "rewardedVideo") return AdKind::Rewarded;
    return std::nullopt;
}

nlohmann::json record(const char* phase, const std::string& type) {
    return {{"name", "applovin"}, {"phase", phase}, {"type", type}};
}

} // namespace

AppLovin::AppLovin(const AdNetworkHost& host) : SdkStandIn("applovin", "AppLovin", host) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void AppLovin::init(Listener listener, const AppLovinSettings& s) {
    logCall("init", {{"sdkKey", redacted(s.sdkKey)}});
    if (settings_) return;
    settings_ = s;
    listener_ = std::move(listener);
    network_.start([this] {
        auto r = record("init", "");
        r["isError"] = false;
        report(r);
    });
}

void AppLovin::setHasUserConsent(bool consent) {
    logCall("setHasUserConsent", {{"hasUserConsent", consent}});
    consent_ = consent;
}

void AppLovin::load(const std::string& adType) {
    logCall("load", {{"adType", adType}});
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    network_.load(adType, *kind);
}

bool AppLovin::isLoaded(const std::string& adType) const {
    const bool loaded = kindOf(adType) && network_.isLoaded(adType);
    logCall("isLoaded", {{"adType", adType}, {"answer", loaded}});
    return loaded;
}

void AppLovin::show(const std::string& adType, const AppLovinShowSettings& s) {
    nlohmann::json args = {{"adType", adType}};
    if (s.y) args["y"] = *s.y;
    logCall("show", args);
    if (!kindOf(adType) || !network_.started() || network_.bannerShowing(adType)) return;
    if (!network_.show(adType, s.y == "top" ? BannerPosition::Top : BannerPosition::Bottom)) {
        auto r = record("failed", adType);
        r["isError"] = true;
        reportLater(r);
    }
}

void AppLovin::hide(const std::string& adType) {
    logCall("hide", {{"adType", adType}});
    if (adType == "banner" && network_.bannerShowing(adType)) {
        network_.hide(adType);
        reportLater(record("hidden", adType));
    }
}

void AppLovin::onNetwork(const SlotEvent& e) {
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
        report(record("validationSucceeded", e.slot));
        break;
    case SlotEvent::What::Closed:
        report(record("hidden", e.slot));
        break;
    }
}

} // namespace platform::ads
