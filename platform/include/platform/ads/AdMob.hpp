// Stand-in for the AdMob SDK: a start with the app id and test mode, loads by ad type with the ad
// unit id and the player's consent, whether a type is loaded, shows (a banner at a vertical
// position) and hiding the banner; types "interstitial", "banner", "rewardedVideo". It loads only
// when asked. Reports are records {"name" "admob", "phase", "type"}: "init", "loaded", "failed",
// "displayed", "clicked", "reward", "closed". Owned by AdNetworks.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

struct AdMobSettings {
    std::string appId;
    bool testMode = false;
};

struct AdMobLoadSettings {
    std::string adUnitId;
    bool hasUserConsent = false;
};

struct AdMobShowSettings {
    std::optional<std::string> y; // a banner's position: "top" or "bottom"
};

class AdMob : public SdkStandIn {
public:
    explicit AdMob(const AdNetworkHost& host);

    void init(Listener listener, const AdMobSettings& settings);
    void load(const std::string& adType, const AdMobLoadSettings& settings);
    bool isLoaded(const std::string& adType) const;
    void show(const std::string& adType, const AdMobShowSettings& settings = {});
    void hide();

    const std::optional<AdMobSettings>& startSettings() const { return settings_; }
    // The settings of the latest load of each type.
    const std::map<std::string, AdMobLoadSettings>& loadSettings() const { return loads_; }

private:
    void onNetwork(const SlotEvent& e);

    std::optional<AdMobSettings> settings_;
    std::map<std::string, AdMobLoadSettings> loads_;
};

} // namespace platform::ads
