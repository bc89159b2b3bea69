// Stand-in for the Facebook Audience Network SDK: a start, loads of a "banner" (with a size) or an
// "interstitial" by placement id, whether a placement is loaded, shows by placement (a banner at a
// vertical alignment) and hides by placement. Reports are records {"name" "fbAudience", "phase",
// "type", "placementId"}: "init", "loaded", "failed", "displayed", "clicked", "closed". A load
// without a placement id fails. Owned by AdNetworks.
#pragma once

#include <optional>
#include <string>

#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

struct FacebookLoadSettings {
    std::string placementId;
    std::optional<std::string> bannerSize; // "BANNER_HEIGHT_50", "BANNER_HEIGHT_90"
};

struct FacebookShowSettings {
    std::optional<std::string> yAlign; // a banner's: "top" or "bottom"
};

class FacebookAudience : public SdkStandIn {
public:
    explicit FacebookAudience(const AdNetworkHost& host);

    void init(Listener listener);
    void load(const std::string& adType, const FacebookLoadSettings& settings);
    bool isLoaded(const std::string& placementId) const;
    void show(const std::string& adType, const std::string& placementId,
              const FacebookShowSettings& settings = {});
    void hide(const std::string& placementId);

private:
    void onNetwork(const SlotEvent& e);
    nlohmann::json record(const char* phase, const std::string& placementId, AdKind kind) const;

    bool initialised_ = false;
};

} // namespace platform::ads
