// The AdMob adapter (module helpers/adsProviders/admob, provider key "admob"): it starts AdMob with
// the app id and test mode, loads an interstitial and a banner with the entry's unit ids and the
// player's consent once AdMob has started, loads a type again after it closes, and relays every
// AdMob report (a rewarded video's reward without its type). No platform's configuration selects
// it. Made once by the mediation through the registry; holds the AdMob SDK for the run.
#pragma once

#include "game/helpers/adsProviders/adProvider.hpp"
#include "platform/ads/AdMob.hpp"

namespace game {

class AdmobAdapter : public AdProvider {
public:
    explicit AdmobAdapter(platform::ads::AdMob& sdk) : AdProvider("admob"), sdk_(sdk) {}

    void init(const AdProviderOptions& options) override;
    void adListener(const nlohmann::json& event);
    bool isAvailable(const std::string& adType) override;
    bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) override;
    void hide(const std::string& adType) override;

private:
    void load(const std::string& adType);
    platform::ads::AdMob& sdk_;
};

} // namespace game
