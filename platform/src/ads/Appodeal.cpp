#include "platform/ads/Appodeal.hpp"

namespace platform::ads {

namespace {

constexpr std::pair<const char*, AdKind> kTypes[] = {
    {"banner", AdKind::Banner}, {"interstitial", AdKind::Interstitial}, {"rewardedVideo", AdKind::Rewarded}};

std::optional<AdKind> kindOf(const std::string& adType) {
    for (auto& [name, kind] : kTypes)
        if (adType == name) return kind;
    return std::nullopt;
}

nlohmann::json record(const char* phase, const std::string& type) {
    return {{"name", "appodeal"}, {"phase", phase}, {"type", type}};
}

} // namespace

Appodeal::Appodeal(const AdNetworkHost& host) : SdkStandIn("appodeal", "Appodeal", host) {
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
        report(record("init", ""));
        for (auto& [name, kind] : kTypes)
            network_.load(name, kind);
    });
}

bool Appodeal::isLoaded(const std::string& adType) const {
    const bool loaded = kindOf(adType) && network_.isLoaded(adType);
    logCall("isLoaded", {{"adType", adType}, {"answer", loaded}});
    return loaded;
}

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
    const auto position = s.yAlign == "top" ? BannerPosition::Top : BannerPosition::Bottom;
    if (!network_.show(adType, position)) {
        auto r = record("failed", adType);
        r["isError"] = true;
        reportLater(r);
    }
}

void Appodeal::hide(const std::string& adType) {
    logCall("hide", {{"adType", adType}});
    if (adType == "banner") network_.hide(adType);
}

void Appodeal::onNetwork(const SlotEvent& e) {
    switch (e.what) {
    case SlotEvent::What::Loaded:
        report(record("loaded", e.slot));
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
        if (e.kind == AdKind::Rewarded) report(record("playbackBegan", e.slot));
        break;
    case SlotEvent::What::Clicked:
        report(record("clicked", e.slot));
        break;
    case SlotEvent::What::Rewarded: {
        auto r = record("playbackEnded", e.slot);
        r["data"] = {{"name", "reward"}, {"amount", network_.behaviour().rewardQuantity}};
        report(r);
        break;
    }
    case SlotEvent::What::Closed:
        report(record("closed", e.slot));
        network_.load(e.slot, e.kind);
        break;
    }
}

} // namespace platform::ads
