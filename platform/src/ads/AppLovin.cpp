/*
 * Puts the app's calls in the log and forwards them to the simulated network, whose slot events
 * come back as records for the listener. The app loads each ad itself: nothing is loaded at start
 * or again after an ad closes. Load and show act only once the network has started, and slots are
 * named by ad type.
 */
#include "platform/ads/AppLovin.hpp"

namespace platform::ads {

namespace {

// The phases are matched by position: a reward is reported as "validationSucceeded" and a closed
// ad as "hidden".
constexpr SdkStandIn::SlotPhases kPhases = {"loaded", "failed", "displayed", "clicked", "validationSucceeded",
                                            "hidden"};

constexpr SdkStandIn::AdTypeName kTypes[] = {
    {"banner", AdKind::Banner}, {"interstitial", AdKind::Interstitial}, {"rewardedVideo", AdKind::Rewarded}};

} // namespace

AppLovin::AppLovin(const AdNetworkHost& host) : SdkStandIn("applovin", "AppLovin", host, "applovin", kTypes) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void AppLovin::init(Listener listener, const AppLovinSettings& s) {
    logCall("init", {{"sdkKey", redacted(s.sdkKey)}});
    // A second init stops here, so the first listener and settings stay for the life of the
    // object.
    if (settings_) return;
    settings_ = s;
    listener_ = std::move(listener);
    network_.start([this] {
        auto r = slotRecord("init", "");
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
    return answerLoaded("isLoaded", adType);
}

void AppLovin::show(const std::string& adType, const AppLovinShowSettings& s) {
    nlohmann::json args = {{"adType", adType}};
    if (s.y) args["y"] = *s.y;
    logCall("show", args);
    // An unset or unknown y falls through to the bottom. A banner already on screen makes the call
    // a no-op, not a failed show.
    if (!kindOf(adType) || !network_.started() || network_.bannerShowing(adType)) return;
    if (!network_.show(adType, s.y == "top" ? BannerPosition::Top : BannerPosition::Bottom))
        reportShowFailedLater(adType);
}

void AppLovin::hide(const std::string& adType) {
    logCall("hide", {{"adType", adType}});
    // Only a visible banner can be hidden. Its "hidden" record is made here and sent later, so the
    // listener does not run inside the app's own call.
    if (adType == "banner" && network_.bannerShowing(adType)) {
        network_.hide(adType);
        reportLater(slotRecord("hidden", adType));
    }
}

void AppLovin::onNetwork(const SlotEvent& e) {
    reportSlot(e, kPhases);
}

} // namespace platform::ads
