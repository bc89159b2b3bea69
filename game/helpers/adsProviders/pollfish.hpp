// The Pollfish adapter (module helpers/adsProviders/pollfish, provider key "pollfish"): it starts
// Pollfish with the API key and the user id, asks for a survey in custom mode once Pollfish has
// started, offers a "poll" only while the last loaded survey pays, and sends a bare close record
// when a survey closes. Its records carry no provider. No platform's configuration selects it.
// Made once by the mediation through the registry; holds the Pollfish SDK for the run.
#pragma once

#include "game/helpers/adsProviders/adProvider.hpp"
#include "platform/ads/Pollfish.hpp"

namespace game {

class PollfishAdapter : public AdProvider {
public:
    // Its records name no provider, so it has no provider name to send.
    explicit PollfishAdapter(platform::ads::Pollfish& sdk) : AdProvider(""), sdk_(sdk) {}

    void init(const AdProviderOptions& options) override;
    void adListener(const nlohmann::json& event);
    bool isAvailable(const std::string& adType) override;
    bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) override;
    void hide(const std::string& adType) override;

    bool surverWithMoney = false;

private:
    platform::ads::Pollfish& sdk_;
};

} // namespace game
