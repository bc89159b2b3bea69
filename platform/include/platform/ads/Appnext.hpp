// Stand-in for the Appnext SDK: a start, ads created by kind ("fullscreen" or "rewarded") with a
// placement id, each known by the handle the SDK gives back, and loads, load checks and shows by
// handle. Loads asked for before the SDK has started wait for it. Reports are records
// {"name" "appnext", "event", "adKey" (the handle), "adType"}: "adLoaded", "adError", "adOpened",
// "adClicked", "videoEnded" (a rewarded ad watched to its end) and "adClosed". Owned by AdNetworks.
#pragma once

#include <map>
#include <string>

#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

class Appnext : public SdkStandIn {
public:
    explicit Appnext(const AdNetworkHost& host);

    void init(Listener listener);
    // The new ad's handle; "" for a kind the SDK does not know.
    std::string createAd(const std::string& adType, const std::string& placementId);
    void loadAd(const std::string& adKey);
    bool isAdLoaded(const std::string& adKey) const;
    void showAd(const std::string& adKey);

    struct Ad {
        std::string adType;
        std::string placementId;
    };
    const std::map<std::string, Ad>& ads() const { return ads_; }

private:
    void onNetwork(const SlotEvent& e);
    nlohmann::json record(const char* event, const std::string& adKey) const;

    bool initialised_ = false;
    std::map<std::string, Ad> ads_;
    int nextAd_ = 1;
};

} // namespace platform::ads
