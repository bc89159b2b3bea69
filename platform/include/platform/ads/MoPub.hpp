// Stand-in for the MoPub SDK: networks registered for it to mediate, a start with ad units and the
// player's privacy settings, loads and shows by ad type ("interstitial", "banner", "rewardedVideo"),
// availability, and hiding the banner. Reports are records {"name" "mopub", "phase", "type"}: the
// phases "init", "loaded", "failed", "displayed", "clicked", "reward", "closed" and
// "segmentReceived" (with "response"). It loads a type again by itself after an ad of it has closed,
// and a banner asked for before it has loaded goes up once it has. Owned by AdNetworks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

struct MoPubSettings {
    std::string interUnit;
    std::string bannerUnit;
    bool showValidateIntegrationUI = false;
    bool hasUserConsent = false;
    bool ccpaDoNotSell = false;
    bool coppaUnderAge = false;
    bool gdprUnderAge = false;
    std::string userId;
    bool showDebugLog = false;
};

struct MoPubMediatedNetwork {
    std::string name;
    std::string key; // the network's SDK key or app id
    std::vector<std::string> placements;
};

class MoPub : public SdkStandIn {
public:
    explicit MoPub(const AdNetworkHost& host);

    void registerNetwork(const std::string& name, const std::string& key,
                         std::vector<std::string> placements);
    void init(Listener listener, const MoPubSettings& settings);
    void load(const std::string& adType);
    void show(const std::string& adType);
    bool isAvailable(const std::string& adType) const;
    void hide();

    const std::optional<MoPubSettings>& startSettings() const { return settings_; }
    const std::vector<MoPubMediatedNetwork>& mediatedNetworks() const { return mediated_; }

private:
    void onNetwork(const SlotEvent& e);
    void requestBanner();

    std::optional<MoPubSettings> settings_;
    std::vector<MoPubMediatedNetwork> mediated_;
    bool bannerWanted_ = false;
};

} // namespace platform::ads
