/*
 * Serves banners and interstitials whose slots are named by placement id, not by ad type, so
 * several placements can be loaded at once. The app loads each one itself after the network has
 * started; earlier loads and shows are logged and dropped. Network events become records with the
 * phase, type and placement, and failures also carry isError.
 */
#include "platform/ads/FacebookAudience.hpp"

namespace platform::ads {

FacebookAudience::FacebookAudience(const AdNetworkHost& host)
    : SdkStandIn("fbaudience", "Audience Network", host) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

// Any kind but a banner is written as "interstitial", which fits because load lets no third type
// through.
nlohmann::json FacebookAudience::record(const char* phase, const std::string& placementId,
                                        AdKind kind) const {
    return {{"name", "fbAudience"},
            {"phase", phase},
            {"type", kind == AdKind::Banner ? "banner" : "interstitial"},
            {"placementId", placementId}};
}

void FacebookAudience::init(Listener listener) {
    logCall("init");
    if (initialised_) return;
    initialised_ = true;
    listener_ = std::move(listener);
    // The init record is built by hand: it belongs to no placement, and its type is empty.
    network_.start([this] { report({{"name", "fbAudience"}, {"phase", "init"}, {"type", ""}}); });
}

void FacebookAudience::load(const std::string& adType, const FacebookLoadSettings& s) {
    nlohmann::json args = {{"adType", adType}, {"placementId", s.placementId}};
    if (s.bannerSize) args["bannerSize"] = *s.bannerSize;
    logCall("load", args);
    if (!network_.started() || (adType != "banner" && adType != "interstitial")) return;
    const AdKind kind = adType == "banner" ? AdKind::Banner : AdKind::Interstitial;
    // An empty id could not name a slot, so the network is not asked. The failure is sent later,
    // as a real load's answer would be, not from inside load.
    if (s.placementId.empty()) {
        auto r = record("failed", s.placementId, kind);
        r["isError"] = true;
        r["response"] = "no placement id";
        reportLater(r);
        return;
    }
    network_.load(s.placementId, kind);
}

bool FacebookAudience::isLoaded(const std::string& placementId) const {
    const bool loaded = network_.isLoaded(placementId);
    logCall("isLoaded", {{"placementId", placementId}, {"answer", loaded}});
    return loaded;
}

void FacebookAudience::show(const std::string& adType, const std::string& placementId,
                            const FacebookShowSettings& s) {
    nlohmann::json args = {{"adType", adType}, {"placementId", placementId}};
    if (s.yAlign) args["yAlign"] = *s.yAlign;
    logCall("show", args);
    // The check is by placement: a banner already up under this id makes the call a no-op, while a
    // banner under another id does not stop it here.
    if (!network_.started() || network_.bannerShowing(placementId)) return;
    if (!network_.show(placementId, s.yAlign == "top" ? BannerPosition::Top : BannerPosition::Bottom)) {
        // No slot event comes with a refused show, so the type in the record is taken from the
        // caller's adType. In the records made by onNetwork it comes from the kind given at load.
        auto r = record("failed", placementId, adType == "banner" ? AdKind::Banner : AdKind::Interstitial);
        r["isError"] = true;
        reportLater(r);
    }
}

void FacebookAudience::hide(const std::string& placementId) {
    logCall("hide", {{"placementId", placementId}});
    network_.hide(placementId);
}

void FacebookAudience::onNetwork(const SlotEvent& e) {
    switch (e.what) {
    case SlotEvent::What::Loaded:
        report(record("loaded", e.slot, e.kind));
        break;
    // The same phase "failed" serves loads and shows; this one has no response text, unlike the
    // failure for an empty placement id.
    case SlotEvent::What::LoadFailed: {
        auto r = record("failed", e.slot, e.kind);
        r["isError"] = true;
        report(r);
        break;
    }
    case SlotEvent::What::Shown:
        report(record("displayed", e.slot, e.kind));
        break;
    case SlotEvent::What::Clicked:
        report(record("clicked", e.slot, e.kind));
        break;
    case SlotEvent::What::Rewarded:
        break; // it serves no rewarded ads
    case SlotEvent::What::Closed:
        report(record("closed", e.slot, e.kind));
        break;
    }
}

} // namespace platform::ads
