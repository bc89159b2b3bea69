// The Appodeal adapter (module helpers/adsProviders/appodeal, provider key "appodeal"), the ad
// network of the simulator: it starts Appodeal with the app key, test mode and the player's
// consent, answers availability from Appodeal's loaded ads (a rewarded video for the placement
// "rewarded"; never an offer wall), shows only once the network has started, and relays its
// reports, a rewarded video's end with its reward among them. Made once by the mediation through
// the registry; holds the Appodeal SDK for the run.
#pragma once

#include "game/helpers/adsProviders/adProvider.hpp"
#include "platform/ads/Appodeal.hpp"

namespace game {

class AppodealAdapter : public AdProvider {
public:
    explicit AppodealAdapter(platform::ads::Appodeal& sdk) : AdProvider("appodeal"), sdk_(sdk) {}

    void init(const AdProviderOptions& options) override;
    void adListener(const nlohmann::json& event);
    bool isAvailable(const std::string& adType) override;
    bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) override;
    void hide(const std::string& adType) override;

private:
    platform::ads::Appodeal& sdk_;
};

} // namespace game
