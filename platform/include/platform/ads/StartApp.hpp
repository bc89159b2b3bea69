// Stand-in for the StartApp SDK: a start with the app id and return ads, loads, load checks,
// shows (a banner with its alignment and type, loaded by the SDK itself when none is) and hiding
// the banner, by ad type ("interstitial", "rewardedVideo", "offerwall", "banner"); and the
// player's consent with its kind and time. Reports are records {"name" "startApp", "phase",
// "type"}: "init", "loaded", "failed", "displayed", "clicked", "reward" and "hidden". Owned by
// AdNetworks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

struct StartAppSettings {
    std::string appId;
    bool enableReturnAds = false;
};

struct StartAppShowSettings {
    std::optional<std::string> yAlign;     // a banner's: "top" or "bottom"
    std::optional<std::string> bannerType; // "standard", "cover", ...
};

struct StartAppConsent {
    std::string consentType;
    int64_t timestamp = 0; // Unix seconds
    bool enabled = false;
};

class StartApp : public SdkStandIn {
public:
    explicit StartApp(const AdNetworkHost& host);

    void init(Listener listener, const StartAppSettings& settings);
    void load(const std::string& adType);
    bool isLoaded(const std::string& adType) const;
    void show(const std::string& adType, const StartAppShowSettings& settings = {});
    void hide();
    void setUserConsent(const StartAppConsent& consent);

    const std::optional<StartAppSettings>& startSettings() const { return settings_; }
    const std::optional<StartAppConsent>& userConsent() const { return consent_; }

private:
    void onNetwork(const SlotEvent& e);

    std::optional<StartAppSettings> settings_;
    std::optional<StartAppConsent> consent_;
    std::optional<BannerPosition> bannerWanted_;
};

} // namespace platform::ads
