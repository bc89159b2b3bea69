// Stand-in for the Supersonic SDK: a start with the app key and the player's consent, loads with
// the user id, load checks and shows, by ad type ("interstitial", "offerWall", "rewardedVideo").
// Reports are records {"name" "supersonic", "phase", "type"}: "init", "loaded", "failed",
// "displayed", "rewarded" (a rewarded video watched to its end) and "closed". Owned by AdNetworks.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

struct SupersonicSettings {
    std::string appKey;
    bool hasUserConsent = false;
};

class Supersonic : public SdkStandIn {
public:
    explicit Supersonic(const AdNetworkHost& host);

    void init(Listener listener, const SupersonicSettings& settings);
    void load(const std::string& adType, const std::string& userId);
    bool isLoaded(const std::string& adType) const;
    void show(const std::string& adType);

    const std::optional<SupersonicSettings>& startSettings() const { return settings_; }
    // The user id of the latest load of each type.
    const std::map<std::string, std::string>& loadUserIds() const { return loadUserIds_; }

private:
    void onNetwork(const SlotEvent& e);

    std::optional<SupersonicSettings> settings_;
    std::map<std::string, std::string> loadUserIds_;
};

} // namespace platform::ads
