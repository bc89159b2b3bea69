#include "platform/ads/MoPub.hpp"

namespace platform::ads {

namespace {

std::optional<AdKind> kindOf(const std::string& adType) {
    if (adType == "banner") return AdKind::Banner;
    if (adType == "interstitial") return AdKind::Interstitial;
    if (adType == "rewardedVideo") return AdKind::Rewarded;
    return std::nullopt;
}

nlohmann::json record(const char* phase, const std::string& type) {
    return {{"name", "mopub"}, {"phase", phase}, {"type", type}};
}

nlohmann::json toJson(const MoPubSettings& s) {
    return {{"interUnit", SdkStandIn::redacted(s.interUnit)},
            {"bannerUnit", SdkStandIn::redacted(s.bannerUnit)},
            {"showValidateIntegrationUI", s.showValidateIntegrationUI},
            {"hasUserConsent", s.hasUserConsent},
            {"ccpaDoNotSell", s.ccpaDoNotSell},
            {"coppaUnderAge", s.coppaUnderAge},
            {"gdprUnderAge", s.gdprUnderAge},
            {"userId", s.userId},
            {"showDebugLog", s.showDebugLog}};
}

} // namespace

MoPub::MoPub(const AdNetworkHost& host) : SdkStandIn("mopub", "MoPub", host) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void MoPub::registerNetwork(const std::string& name, const std::string& key,
                            std::vector<std::string> placements) {
    logCall("registerNetwork", {{"network", name}, {"key", redacted(key)}, {"placements", placements}});
    mediated_.push_back({name, key, std::move(placements)});
}

void MoPub::init(Listener listener, const MoPubSettings& settings) {
    logCall("init", toJson(settings));
    if (settings_) return;
    settings_ = settings;
    listener_ = std::move(listener);
    network_.start([this] {
        report(record("init", ""));
        if (const auto& segment = network_.behaviour().segment)
            report({{"name", "mopub"}, {"phase", "segmentReceived"}, {"type", ""}, {"response", *segment}});
    });
}

void MoPub::load(const std::string& adType) {
    logCall("load", {{"adType", adType}});
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    network_.load(adType, *kind);
}

void MoPub::show(const std::string& adType) {
    logCall("show", {{"adType", adType}});
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    if (*kind == AdKind::Banner) {
        bannerWanted_ = true;
        requestBanner();
        return;
    }
    if (!network_.show(adType))
        reportLater({{"name", "mopub"}, {"phase", "failed"}, {"type", adType}, {"isError", true}});
}

void MoPub::requestBanner() {
    if (network_.bannerShowing("banner")) return;
    if (network_.isLoaded("banner"))
        network_.show("banner");
    else
        network_.load("banner", AdKind::Banner);
}

bool MoPub::isAvailable(const std::string& adType) const {
    const bool available = kindOf(adType) && network_.isLoaded(adType);
    logCall("isAvailable", {{"adType", adType}, {"answer", available}});
    return available;
}

void MoPub::hide() {
    logCall("hide", {{"adType", "banner"}});
    bannerWanted_ = false;
    network_.hide("banner");
}

void MoPub::onNetwork(const SlotEvent& e) {
    switch (e.what) {
    case SlotEvent::What::Loaded:
        report(record("loaded", e.slot));
        if (e.kind == AdKind::Banner && bannerWanted_) requestBanner();
        break;
    case SlotEvent::What::LoadFailed: {
        auto r = record("failed", e.slot);
        r["isError"] = true;
        report(r);
        // A banner that was asked for keeps being tried, as a real banner view refreshes.
        if (e.kind == AdKind::Banner && bannerWanted_)
            network_.after(kRetryMs, [this] {
                if (bannerWanted_) requestBanner();
            });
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
