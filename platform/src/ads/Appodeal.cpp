/*
 * Simulates a network that keeps its own ads in stock, so the app has no load call. The start
 * loads every type, a failed load is tried again after kRetryMs, and a closed ad is replaced at
 * once. The app asks whether an ad is there and shows it; slot events return to its listener as
 * records.
 */
#include "platform/ads/Appodeal.hpp"

namespace platform::ads {

namespace {

constexpr SdkStandIn::SlotPhases kPhases = {"loaded",  "failed",        "displayed",
                                            "clicked", "playbackEnded", "closed"};

constexpr SdkStandIn::AdTypeName kTypes[] = {
    {"banner", AdKind::Banner}, {"interstitial", AdKind::Interstitial}, {"rewardedVideo", AdKind::Rewarded}};

} // namespace

Appodeal::Appodeal(const AdNetworkHost& host) : SdkStandIn("appodeal", "Appodeal", host, "appodeal", kTypes) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void Appodeal::init(Listener listener, const AppodealSettings& s) {
    logCall("init", {{"appKey", redacted(s.appKey)},
                     {"disableWriteExternalPermissionCheck", s.disableWriteExternalPermissionCheck},
                     {"testMode", s.testMode},
                     {"hasUserConsent", s.hasUserConsent},
                     {"childDirectedTreatment", s.childDirectedTreatment},
                     {"disableNetworks", s.disableNetworks}});
    if (settings_) return;
    settings_ = s;
    listener_ = std::move(listener);
    network_.start([this] {
        report(slotRecord("init", ""));
        // Loading begins after the "init" record, so the listener hears of the start before any
        // load result.
        for (auto& [name, kind] : kTypes)
            network_.load(name, kind);
    });
}

bool Appodeal::isLoaded(const std::string& adType) const {
    return answerLoaded("isLoaded", adType);
}

// The placement is only logged; the answer depends on the ad type alone.
bool Appodeal::canShow(const std::string& adType, const std::string& placement) const {
    const bool can = kindOf(adType) && network_.isLoaded(adType);
    logCall("canShow", {{"adType", adType}, {"placement", placement}, {"answer", can}});
    return can;
}

void Appodeal::show(const std::string& adType, const AppodealShowSettings& s) {
    nlohmann::json args = {{"adType", adType}};
    if (s.yAlign) args["yAlign"] = *s.yAlign;
    if (s.placement) args["placement"] = *s.placement;
    logCall("show", args);
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    if (*kind == AdKind::Banner && network_.bannerShowing(adType)) return;
    // With no yAlign the comparison is false and the banner goes to the bottom. The value matters
    // for banners, but is passed for every type.
    const auto position = s.yAlign == "top" ? BannerPosition::Top : BannerPosition::Bottom;
    if (!network_.show(adType, position)) reportShowFailedLater(adType);
}

void Appodeal::hide(const std::string& adType) {
    logCall("hide", {{"adType", adType}});
    // The other types are full-screen ads, which the app cannot take down through this call.
    if (adType == "banner") network_.hide(adType);
}

void Appodeal::onNetwork(const SlotEvent& e) {
    // A reward needs a data part that reportSlot is not given, so it is built here: a
    // rewardQuantity of 5 is sent as {name "reward", amount 5}.
    if (e.what == SlotEvent::What::Rewarded) {
        auto r = slotRecord(kPhases.rewarded, e.slot);
        r["data"] = {{"name", "reward"}, {"amount", network_.behaviour().rewardQuantity}};
        report(r);
        return;
    }
    reportSlot(e, kPhases);
    switch (e.what) {
    case SlotEvent::What::LoadFailed:
        // Slot and kind are copied into the task because the event is a reference that may be gone
        // when the delay ends.
        network_.after(kRetryMs, [this, slot = e.slot, kind = e.kind] { network_.load(slot, kind); });
        break;
    case SlotEvent::What::Shown:
        // A rewarded video thus sends two records on opening, "displayed" and then
        // "playbackBegan".
        if (e.kind == AdKind::Rewarded) report(slotRecord("playbackBegan", e.slot));
        break;
    case SlotEvent::What::Closed:
        // The "closed" record has already gone out above, so the listener learns of the closing
        // before the next load begins.
        network_.load(e.slot, e.kind);
        break;
    default:
        break;
    }
}

} // namespace platform::ads
