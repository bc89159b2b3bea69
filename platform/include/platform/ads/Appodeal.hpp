// Stand-in for the Appodeal SDK: a start with the app key and its settings, whether an ad type is
// loaded, whether one can be shown for a named placement, shows with settings (a banner's vertical
// alignment, a rewarded video's placement) and hides, by ad type ("banner", "interstitial",
// "rewardedVideo"). It caches every type by itself once started and again after each show.
// Reports are records {"name" "appodeal", "phase", "type"}: "init", "loaded", "failed", "displayed",
// "clicked", "closed", "playbackBegan", and "playbackEnded" with "data" {"name" "reward", "amount"}
// when a rewarded video has been watched to its end. Owned by AdNetworks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

struct AppodealSettings {
    std::string appKey;
    bool disableWriteExternalPermissionCheck = false;
    bool testMode = false;
    bool hasUserConsent = false;
    bool childDirectedTreatment = false;
    std::vector<std::string> disableNetworks;
};

struct AppodealShowSettings {
    std::optional<std::string> yAlign;    // a banner's: "top" or "bottom"
    std::optional<std::string> placement; // a rewarded video's
};

class Appodeal : public SdkStandIn {
public:
    explicit Appodeal(const AdNetworkHost& host);

    void init(Listener listener, const AppodealSettings& settings);
    bool isLoaded(const std::string& adType) const;
    bool canShow(const std::string& adType, const std::string& placement) const;
    void show(const std::string& adType, const AppodealShowSettings& settings = {});
    void hide(const std::string& adType);

    const std::optional<AppodealSettings>& startSettings() const { return settings_; }

private:
    void onNetwork(const SlotEvent& e);

    std::optional<AppodealSettings> settings_;
};

} // namespace platform::ads
