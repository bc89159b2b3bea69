#include "platform/ads/StartApp.hpp"

namespace platform::ads {

namespace {

std::optional<AdKind> kindOf(const std::string& adType) {
    if (adType == "banner") return AdKind::Banner;
    if (adType == "interstitial") return AdKind::Interstitial;
    if (adType == "rewardedVideo") return AdKind::Rewarded;
    if (adType == "offerwall") return AdKind::OfferWall;
    return std::nullopt;
}

nlohmann::json record(const char* phase, const std::string& type) {
    return {{"name", "startApp"}, {"phase", phase}, {"type", type}};
}

} // namespace

StartApp::StartApp(const AdNetworkHost& host) : SdkStandIn("startapp", "StartApp", host) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void StartApp::init(Listener listener, const StartAppSettings& s) {
    logCall("init", {{"appId", redacted(s.appId)}, {"enableReturnAds", s.enableReturnAds}});
    if (settings_) return;
    settings_ = s;
    listener_ = std::move(listener);
    network_.start([this] { report(record("init", "")); });
}

void StartApp::load(const std::string& adType) {
    logCall("load", {{"adType", adType}});
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    network_.load(adType, *kind);
}

bool StartApp::isLoaded(const std::string& adType) const {
    const bool loaded = kindOf(adType) && network_.isLoaded(adType);
    logCall("isLoaded", {{"adType", adType}, {"answer", loaded}});
    return loaded;
}

void StartApp::show(const std::string& adType, const StartAppShowSettings& s) {
    nlohmann::json args = {{"adType", adType}};
    if (s.yAlign) args["yAlign"] = *s.yAlign;
    if (s.bannerType) args["bannerType"] = *s.bannerType;
    logCall("show", args);
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    if (*kind == AdKind::Banner) {
        bannerWanted_ = s.yAlign == "top" ? BannerPosition::Top : BannerPosition::Bottom;
        if (network_.bannerShowing(adType)) return;
        if (!network_.show(adType, *bannerWanted_)) network_.load(adType, AdKind::Banner);
        return;
    }
    if (!network_.show(adType)) {
        auto r = record("failed", adType);
        r["isError"] = true;
        reportLater(r);
    }
}

void StartApp::hide() {
    logCall("hide", {{"adType", "banner"}});
    bannerWanted_.reset();
    if (network_.bannerShowing("banner")) {
        network_.hide("banner");
        reportLater(record("hidden", "banner"));
    }
}

void StartApp::setUserConsent(const StartAppConsent& c) {
    logCall("setUserConsent",
            {{"consentType", c.consentType}, {"timestamp", c.timestamp}, {"enabled", c.enabled}});
    consent_ = c;
}

void StartApp::onNetwork(const SlotEvent& e) {
    switch (e.what) {
    case SlotEvent::What::Loaded:
        report(record("loaded", e.slot));
        if (e.kind == AdKind::Banner && bannerWanted_ && !network_.bannerShowing(e.slot))
            network_.show(e.slot, *bannerWanted_);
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
        report(record("hidden", e.slot));
        break;
    }
}

} // namespace platform::ads
