// The Facebook Audience Network adapter (module helpers/adsProviders/fbAudience, provider key
// "fbAudience"): it starts the network, loads the entry's banner and interstitial placements once
// it has started, loads the interstitial again after it closes, serves only the types that have a
// placement id, and writes "++++ here" at every hide. No platform's configuration selects it. Made
// once by the mediation through the registry; holds the Audience Network SDK for the run.
#pragma once

#include "game/helpers/adsProviders/adProvider.hpp"
#include "platform/ads/FacebookAudience.hpp"

namespace game {

class FbAudienceAdapter : public AdProvider {
public:
    explicit FbAudienceAdapter(platform::ads::FacebookAudience& sdk) : AdProvider("fbAudience"), sdk_(sdk) {}

    void init(const AdProviderOptions& options) override;
    void adListener(const nlohmann::json& event);
    bool isAvailable(const std::string& adType) override;
    bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) override;
    void hide(const std::string& adType) override;

private:
    void load(const std::string& adType);
    platform::ads::FacebookAudience& sdk_;
};

} // namespace game
