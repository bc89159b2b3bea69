// Stand-in for the Vungle SDK: a start with a name, the app id and the callback, the player's
// consent status with the version of the consent message, loads by placement id and shows by
// placement with a user tag. A placement's kind is the SDK's affair, set on its dashboard: here an
// id that contains "reward" is a rewarded video, one that contains "banner" a banner, any other an
// interstitial. Reports are records {"name" "vungle", "type"}: "adInitialize", "adAvailable" with
// "placementID" and "isAdPlayable", "adStart", and "adEnd" with "placementID" and "completedView".
// Owned by AdNetworks.
#pragma once

#include <optional>
#include <string>

#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

struct VungleShowSettings {
    std::string placementId;
    std::string userTag;
};

struct VungleConsent {
    int status = 0; // 1 consented, 2 not
    std::string version;
};

class Vungle : public SdkStandIn {
public:
    explicit Vungle(const AdNetworkHost& host);

    void init(const std::string& name, const std::string& appId, Listener listener);
    void updateConsentStatus(int status, const std::string& version);
    void load(const std::string& placementId);
    void show(const VungleShowSettings& settings);

    const std::optional<VungleConsent>& consent() const { return consent_; }
    const std::optional<std::string>& lastUserTag() const { return lastUserTag_; }
    static AdKind kindOfPlacement(const std::string& placementId);

private:
    void onNetwork(const SlotEvent& e);

    bool initialised_ = false;
    std::optional<VungleConsent> consent_;
    std::optional<std::string> lastUserTag_;
};

} // namespace platform::ads
