// The Vungle adapter (module helpers/adsProviders/vungle, provider key "vungle"): it starts Vungle
// with the app id, hands over the player's consent and loads the entry's placements once Vungle has
// started, keeps its own flag per ad type of whether a playable ad is there, and turns the end of a
// placement into reward and close records, loading the placement again. No platform's
// configuration selects it. Made once by the mediation through the registry; holds the Vungle SDK
// for the run.
#pragma once

#include <map>
#include <string>

#include "game/helpers/adsProviders/adProvider.hpp"
#include "platform/ads/Vungle.hpp"

namespace game {

class VungleAdapter : public AdProvider {
public:
    explicit VungleAdapter(platform::ads::Vungle& sdk) : AdProvider("vungle"), sdk_(sdk) {}

    void init(const AdProviderOptions& options) override;
    void adListener(const nlohmann::json& event);
    bool isAvailable(const std::string& adType) override;
    bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) override;
    void hide(const std::string&) override {}

    std::map<std::string, bool> vungleReady; // "interstitial", "rewardedVideo"

private:
    platform::ads::Vungle& sdk_;
};

} // namespace game
