// The ironSource adapter (module helpers/adsProviders/ironsource, provider key "ironsource"), the
// ad network of "ios": it hands the store name to ironSource as a custom property, starts it with
// the app key and the player's privacy settings, counts the first load of any type as the network's
// start, and relays its reports. ironSource loads its ads itself; the adapter asks for none. Made
// once by the mediation through the registry; holds the ironSource SDK for the run.
#pragma once

#include "game/helpers/adsProviders/adProvider.hpp"
#include "platform/ads/IronSource.hpp"

namespace game {

class IronsourceAdapter : public AdProvider {
public:
    explicit IronsourceAdapter(platform::ads::IronSource& sdk) : AdProvider("ironsource"), sdk_(sdk) {}

    void init(const AdProviderOptions& options) override;
    void adListener(const nlohmann::json& event);
    bool isAvailable(const std::string& adType) override { return sdk_.isAvailable(adType); }
    bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) override;
    void hide(const std::string& adType) override;

    bool justRewarded = false;

private:
    platform::ads::IronSource& sdk_;
};

} // namespace game
