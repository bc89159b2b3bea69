#include "platform/ads/Supersonic.hpp"

namespace platform::ads {

namespace {

std::optional<AdKind> kindOf(const std::string& adType) {
    if (adType == "interstitial") return AdKind::Interstitial;
    if (adType == "rewardedVideo") return AdKind::Rewarded;
    if (adType == "offerWall") return AdKind::OfferWall;
    return std::nullopt;
}

nlohmann::json record(const char* phase, const std::string& type) {
    return {{"name", "supersonic"}, {"phase", phase}, {"type", type}};
}

} // namespace

Supersonic::Supersonic(const AdNetworkHost& host) : SdkStandIn("supersonic", "Supersonic", host) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void Supersonic::init(Listener listener, const SupersonicSettings& s) {
    logCall("init", {{"appKey", redacted(s.appKey)}, {"hasUserConsent", s.hasUserConsent}});
    if (settings_) return;
    settings_ = s;
    listener_ = std::move(listener);
    network_.start([this] { report(record("init", "")); });
}

void Supersonic::load(const std::string& adType, const std::string& userId) {
    logCall("load", {{"adType", adType}, {"userId", userId}});
    auto kind = kindOf(adType);
    if (!kind || !network_.started()) return;
    loadUserIds_[adType] = userId;
    network_.load(adType, *kind);
}

bool Supersonic::isLoaded(const std::string& adType) const {
    const bool loaded = kindOf(adType) && network_.isLoaded(adType);
    logCall("isLoaded", {{"adType", adType}, {"answer", loaded}});
    return loaded;
}

void Supersonic::show(const std::string& adType) {
    logCall("show", {{"adType", adType}});
    if (!kindOf(adType) || !network_.started()) return;
    if (!network_.show(adType)) {
        auto r = record("failed", adType);
        r["isError"] = true;
        reportLater(r);
    }
}

void Supersonic::onNetwork(const SlotEvent& e) {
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
        report(record("rewarded", e.slot));
        break;
    case SlotEvent::What::Closed:
        report(record("closed", e.slot));
        break;
    }
}

} // namespace platform::ads
