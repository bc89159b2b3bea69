// Stand-in for the ironSource SDK: custom properties, a start with the app key and the player's
// privacy settings, availability and shows by ad type ("interstitial", "rewardedVideo", "banner",
// "offerWall"), and hiding the banner. It loads every type by itself once started and again after
// each close (and after a load that brought nothing), reporting each load. Reports are records
// {"name" "ironsource", "phase", "type"}: "init", "loaded", "failed", "displayed", "clicked",
// "reward", "closed", "segmentReceived" (with "response"). Owned by AdNetworks.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

struct IronSourceSettings {
    std::string key; // the app key
    bool showValidateIntegrationUI = false;
    bool hasUserConsent = false;
    bool ccpaDoNotSell = false;
    bool coppaUnderAge = false;
    bool gdprUnderAge = false;
    std::string userId;
    bool showDebugLog = false;
};

class IronSource : public SdkStandIn {
public:
    explicit IronSource(const AdNetworkHost& host);

    void setCustomProperty(const std::string& name, const std::string& value);
    void init(Listener listener, const IronSourceSettings& settings);
    bool isAvailable(const std::string& adType) const;
    void show(const std::string& adType);
    void hide();

    const std::optional<IronSourceSettings>& startSettings() const { return settings_; }
    // The custom properties as they stood when the SDK started.
    const std::map<std::string, std::string>& startProperties() const { return startProperties_; }
    const std::map<std::string, std::string>& customProperties() const { return properties_; }

private:
    void onNetwork(const SlotEvent& e);

    std::optional<IronSourceSettings> settings_;
    std::map<std::string, std::string> properties_, startProperties_;
    bool bannerWanted_ = false;
};

} // namespace platform::ads
