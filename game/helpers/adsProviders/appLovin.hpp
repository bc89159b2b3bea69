// The AppLovin adapter (module helpers/adsProviders/appLovin, provider key "appLovin"): it starts
// AppLovin with the SDK key, sets the player's consent and loads its three types once AppLovin has
// started, loads a type again after it is hidden and whenever it cannot show one, puts its banner at
// the bottom, and turns the reward validation reports into reward and close records. No platform's
// configuration selects it. Made once by the mediation through the registry; holds the AppLovin
// SDK for the run.
#pragma once

#include "game/helpers/adsProviders/adProvider.hpp"
#include "platform/ads/AppLovin.hpp"

namespace game {

class AppLovinAdapter : public AdProvider {
public:
    explicit AppLovinAdapter(platform::ads::AppLovin& sdk) : AdProvider("appLovin"), sdk_(sdk) {}

    void init(const AdProviderOptions& options) override;
    void adListener(const nlohmann::json& event);
    bool isAvailable(const std::string& adType) override;
    bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) override;
    void hide(const std::string& adType) override;

    bool bannerUp = false;

private:
    platform::ads::AppLovin& sdk_;
};

} // namespace game
