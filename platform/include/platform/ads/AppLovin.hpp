// Stand-in for the AppLovin SDK: a start with the SDK key, the player's consent, loads, whether a
// type is loaded, shows (a banner at a vertical position) and hides, by ad type ("interstitial",
// "banner", "rewardedVideo"). Reports are records {"name" "applovin", "phase", "type"}: "init" (with
// "isError"), "loaded", "failed", "displayed", "clicked", "hidden", and "validationSucceeded" when
// a rewarded video earns its reward. Owned by AdNetworks.
#pragma once

#include <optional>
#include <string>

#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

struct AppLovinSettings {
    std::string sdkKey;
};

struct AppLovinShowSettings {
    std::optional<std::string> y; // a banner's position: "top" or "bottom"
};

class AppLovin : public SdkStandIn {
public:
    explicit AppLovin(const AdNetworkHost& host);

    void init(Listener listener, const AppLovinSettings& settings);
    void setHasUserConsent(bool consent);
    void load(const std::string& adType);
    bool isLoaded(const std::string& adType) const;
    void show(const std::string& adType, const AppLovinShowSettings& settings = {});
    void hide(const std::string& adType);

    const std::optional<AppLovinSettings>& startSettings() const { return settings_; }
    std::optional<bool> userConsent() const { return consent_; }

private:
    void onNetwork(const SlotEvent& e);

    std::optional<AppLovinSettings> settings_;
    std::optional<bool> consent_;
};

} // namespace platform::ads
