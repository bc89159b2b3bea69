// The Supersonic adapter (module helpers/adsProviders/supersonic, provider key "supersonic"): it
// starts Supersonic with the app key and the player's consent, loads an offer wall, an interstitial
// and a rewarded video with the user id once Supersonic has started, loads a type again after it
// closes, and sends reward and close records of type "rewarded". Its records carry no provider. No
// platform's configuration selects it. Made once by the mediation through the registry; holds the
// Supersonic SDK for the run.
#pragma once

#include "game/helpers/adsProviders/adProvider.hpp"
#include "platform/ads/Supersonic.hpp"

namespace game {

class SupersonicAdapter : public AdProvider {
public:
    explicit SupersonicAdapter(platform::ads::Supersonic& sdk) : AdProvider("supersonic"), sdk_(sdk) {}

    void init(const AdProviderOptions& options) override;
    void adListener(const nlohmann::json& event);
    bool isAvailable(const std::string& adType) override;
    bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) override;
    void hide(const std::string&) override {}

    bool justRewarded = false;

private:
    platform::ads::Supersonic& sdk_;
};

} // namespace game
