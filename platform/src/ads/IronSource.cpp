#include "platform/ads/IronSource.hpp"

namespace platform::ads {

namespace {

constexpr std::pair<const char*, AdKind> kTypes[] = {{"interstitial", AdKind::Interstitial},
                                                     {"rewardedVideo", AdKind::Rewarded},
                                                     {"banner", AdKind::Banner},
                                                     {"offerWall", AdKind::OfferWall}};

std::optional<AdKind> kindOf(const std::string& adType) {
    for (auto& [name, kind] : kTypes)
        if (adType == name) return kind;
    return std::nullopt;
}

nlohmann::json record(const char* phase, const std::string& type) {
    return {{"name", "ironsource"}, {"phase", phase}, {"type", type}};
}

} // namespace

IronSource::IronSource(const AdNetworkHost& host) : SdkStandIn("ironsource", "ironSource", host) {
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
    startProperties_ = properties_;
    listener_ = std::move(listener);
    network_.start([this] {
        report(record("init", ""));
        if (const auto& segment = network_.behaviour().segment)
            report(
                {{"name", "ironsource"}, {"phase", "segmentReceived"}, {"type", ""}, {"response", *segment}});
        for (auto& [name, kind] : kTypes)
            network_.load(name, kind);
    });
}

bool IronSource::isAvailable(const std::string& adType) const {
    const bool available = kindOf(adType) && network_.isLoaded(adType);
    logCall("isAvailable", {{"adType", adType}, {"answer", available}});
    return available;
}

void IronSource::show(const std::string& adType) {
    logCall("show", {{"adType", adType}});
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    if (*kind == AdKind::Banner) {
        bannerWanted_ = true;
        if (!network_.bannerShowing(adType)) network_.show(adType);
        return;
    }
    if (!network_.show(adType)) {
        auto r = record("failed", adType);
        r["isError"] = true;
        reportLater(r);
    }
}

void IronSource::hide() {
    logCall("hide", {{"adType", "banner"}});
    bannerWanted_ = false;
    network_.hide("banner");
}

void IronSource::onNetwork(const SlotEvent& e) {
    switch (e.what) {
    case SlotEvent::What::Loaded:
        report(record("loaded", e.slot));
        if (e.kind == AdKind::Banner && bannerWanted_ && !network_.bannerShowing(e.slot))
            network_.show(e.slot);
        break;
    case SlotEvent::What::LoadFailed: {
        auto r = record("failed", e.slot);
        r["isError"] = true;
        report(r);
        network_.after(kRetryMs, [this, slot = e.slot, kind = e.kind] { network_.load(slot, kind); });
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
        network_.load(e.slot, e.kind);
        break;
    }
}

} // namespace platform::ads
