/*
 * Simulates a network that loads every ad type when it starts, retries failed loads after kRetryMs
 * and refills a slot when its ad closes. The app only asks for availability and shows. Banners
 * differ from the rest: show records a wish, and the banner appears when one has loaded, until
 * hide withdraws the wish.
 */
#include "platform/ads/IronSource.hpp"

namespace platform::ads {

namespace {

constexpr SdkStandIn::SlotPhases kPhases = {"loaded", "failed", "displayed", "clicked", "reward", "closed"};

constexpr SdkStandIn::AdTypeName kTypes[] = {{"interstitial", AdKind::Interstitial},
                                             {"rewardedVideo", AdKind::Rewarded},
                                             {"banner", AdKind::Banner},
                                             {"offerWall", AdKind::OfferWall}};

} // namespace

IronSource::IronSource(const AdNetworkHost& host)
    : SdkStandIn("ironsource", "ironSource", host, "ironsource", kTypes) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void IronSource::setCustomProperty(const std::string& name, const std::string& value) {
    logCall("setCustomProperty", {{"name", name}, {"value", value}});
    properties_[name] = value;
}

void IronSource::init(Listener listener, const IronSourceSettings& s) {
    logCall("init", {{"key", redacted(s.key)},
                     {"showValidateIntegrationUI", s.showValidateIntegrationUI},
                     {"hasUserConsent", s.hasUserConsent},
                     {"ccpaDoNotSell", s.ccpaDoNotSell},
                     {"coppaUnderAge", s.coppaUnderAge},
                     {"gdprUnderAge", s.gdprUnderAge},
                     {"userId", s.userId},
                     {"showDebugLog", s.showDebugLog}});
    if (settings_) return;
    settings_ = s;
    // A snapshot of the properties set before the first init. Those set afterwards change
    // properties_ but not this copy.
    startProperties_ = properties_;
    listener_ = std::move(listener);
    // The listener gets "init" first, then the segment if the behaviour has one, and load results
    // after both.
    network_.start([this] {
        report(slotRecord("init", ""));
        if (const auto& segment = network_.behaviour().segment) {
            auto r = slotRecord("segmentReceived", "");
            r["response"] = *segment;
            report(r);
        }
        for (auto& [name, kind] : kTypes)
            network_.load(name, kind);
    });
}

bool IronSource::isAvailable(const std::string& adType) const {
    return answerLoaded("isAvailable", adType);
}

void IronSource::show(const std::string& adType) {
    logCall("show", {{"adType", adType}});
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    // A banner that is not loaded yet is no failure, so none is reported. The wish stays set and
    // onNetwork shows the banner when it loads. A show before the network has started returns
    // above and leaves no wish.
    if (*kind == AdKind::Banner) {
        bannerWanted_ = true;
        if (!network_.bannerShowing(adType)) network_.show(adType);
        return;
    }
    if (!network_.show(adType)) reportShowFailedLater(adType);
}

void IronSource::hide() {
    logCall("hide", {{"adType", "banner"}});
    // Without clearing the wish, the next banner to load would appear by itself after the app had
    // hidden it.
    bannerWanted_ = false;
    network_.hide("banner");
}

void IronSource::onNetwork(const SlotEvent& e) {
    reportSlot(e, kPhases);
    switch (e.what) {
    case SlotEvent::What::Loaded:
        // The app has seen "loaded" by now, since reportSlot ran first. The visibility check keeps
        // a fresh load from showing a second time over a banner that is up.
        if (e.kind == AdKind::Banner && bannerWanted_ && !network_.bannerShowing(e.slot))
            network_.show(e.slot);
        break;
    case SlotEvent::What::LoadFailed:
        // The event may not outlive the delay, so the task holds its own slot and kind.
        network_.after(kRetryMs, [this, slot = e.slot, kind = e.kind] { network_.load(slot, kind); });
        break;
    case SlotEvent::What::Closed:
        network_.load(e.slot, e.kind);
        break;
    default:
        break;
    }
}

} // namespace platform::ads
