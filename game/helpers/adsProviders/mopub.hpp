// The MoPub adapter (module helpers/adsProviders/mopub, provider key "mopub"), the ad network of
// "android" and "amazon": it registers Tapjoy and Pangle for MoPub to mediate, starts MoPub with
// the player's privacy settings and the platform's ad units, loads an interstitial and a rewarded
// video and puts the banner up at MoPub's first start report, and relays MoPub's reports. Made
// once by the mediation through the registry; holds the MoPub SDK for the run.
#pragma once

#include <map>
#include <string>

#include "game/helpers/adsProviders/adProvider.hpp"
#include "platform/ads/MoPub.hpp"

namespace game {

// The adapter's own settings of the deployment, all secrets: the ad units per platform and the
// keys of the two mediated networks. Read from "helpers/adsProviders/mopub.json" among the
// resources; values the file lacks are empty.
struct MopubAdapterSettings {
    struct Units {
        std::string interUnit;  // 32 lower-case hex digits
        std::string bannerUnit; // 32 lower-case hex digits
    };
    std::map<std::string, Units> units; // "android" and "amazon"
    std::string tapjoySdkKey;           // 60 letters and digits
    std::string pangleAppId;            // 7 decimal digits
};
// Why not, when the file cannot be read whole (never a value); the settings keep what it had.
std::string loadMopubAdapterSettings(const std::string& path, MopubAdapterSettings& settings);

class MopubAdapter : public AdProvider {
public:
    MopubAdapter(platform::ads::MoPub& sdk, MopubAdapterSettings settings);

    void init(const AdProviderOptions& options) override;
    void adListener(const nlohmann::json& event);
    bool isAvailable(const std::string& adType) override;
    bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) override;
    void hide(const std::string& adType) override;

    bool justRewarded = false;
    const MopubAdapterSettings& units() const { return settings_; }

private:
    platform::ads::MoPub& sdk_;
    MopubAdapterSettings settings_;
};

} // namespace game
