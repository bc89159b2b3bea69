/*
 * Runs four ad types on the simulated network and reports their slot events as JSON records.
 * bannerWanted_ holds both the wish for a banner and its position: show sets it, hide clears it,
 * and a Loaded event in between puts the banner up. Nothing is reloaded after a close or retried
 * after a failure; the caller loads again.
 */
#include "platform/ads/StartApp.hpp"

namespace platform::ads {

namespace {

constexpr SdkStandIn::SlotPhases kPhases = {"loaded", "failed", "displayed", "clicked", "reward", "hidden"};

constexpr SdkStandIn::AdTypeName kTypes[] = {{"banner", AdKind::Banner},
                                             {"interstitial", AdKind::Interstitial},
                                             {"rewardedVideo", AdKind::Rewarded},
                                             {"offerwall", AdKind::OfferWall}};

} // namespace

StartApp::StartApp(const AdNetworkHost& host) : SdkStandIn("startapp", "StartApp", host, "startApp", kTypes) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void StartApp::init(Listener listener, const StartAppSettings& s) {
    logCall("init", {{"appId", redacted(s.appId)}, {"enableReturnAds", s.enableReturnAds}});
    if (settings_) return;
    settings_ = s;
    listener_ = std::move(listener);
    network_.start([this] { report(slotRecord("init", "")); });
}

void StartApp::load(const std::string& adType) {
    logCall("load", {{"adType", adType}});
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    network_.load(adType, *kind);
}

bool StartApp::isLoaded(const std::string& adType) const {
    return answerLoaded("isLoaded", adType);
}

void StartApp::show(const std::string& adType, const StartAppShowSettings& s) {
    nlohmann::json args = {{"adType", adType}};
    // Added only when given, so the log shows what the caller passed.
    if (s.yAlign) args["yAlign"] = *s.yAlign;
    if (s.bannerType) args["bannerType"] = *s.bannerType;
    logCall("show", args);
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    if (*kind == AdKind::Banner) {
        // A missing yAlign, or one other than "top", means the bottom.
        bannerWanted_ = s.yAlign == "top" ? BannerPosition::Top : BannerPosition::Bottom;
        // A banner already up keeps its place; the new position counts from the next showing.
        if (network_.bannerShowing(adType)) return;
        if (!network_.show(adType, *bannerWanted_)) network_.load(adType, AdKind::Banner);
        return;
    }
    if (!network_.show(adType)) reportShowFailedLater(adType);
}

void StartApp::hide() {
    logCall("hide", {{"adType", "banner"}});
    bannerWanted_.reset();
    if (network_.bannerShowing("banner")) {
        network_.hide("banner");
        // The network emits nothing when a banner is hidden, so the record is made here, and only
        // if one was up.
        reportLater(slotRecord("hidden", "banner"));
    }
}

void StartApp::setUserConsent(const StartAppConsent& c) {
    logCall("setUserConsent",
            {{"consentType", c.consentType}, {"timestamp", c.timestamp}, {"enabled", c.enabled}});
    consent_ = c;
}

void StartApp::onNetwork(const SlotEvent& e) {
    // Reported first, so loaded reaches the listener before the displayed that show leads to.
    reportSlot(e, kPhases);
    if (e.what == SlotEvent::What::Loaded && e.kind == AdKind::Banner && bannerWanted_ &&
        !network_.bannerShowing(e.slot))
        network_.show(e.slot, *bannerWanted_);
}

} // namespace platform::ads
