// The Kiip adapter (module helpers/adsProviders/kiip, provider key "kiip"): it starts Kiip with the
// entry's id and interstitial key, starts a session, turns an interstitial request that names a
// moment (an end dialog's InterstitialOptions) into a saved Kiip moment whose reward pop-up it
// shows, and a reward that Kiip hands over into a reward record with its quantity. It reports no ad
// as available and never answers that it showed one. No platform's configuration selects it. Made
// once by the mediation through the registry; holds the Kiip SDK for the run.
#pragma once

#include "game/helpers/adsProviders/adProvider.hpp"
#include "platform/ads/Kiip.hpp"

namespace game {

class KiipAdapter : public AdProvider {
public:
    explicit KiipAdapter(platform::ads::Kiip& sdk) : AdProvider("kiip"), sdk_(sdk) {}

    void init(const AdProviderOptions& options) override;
    // Kiip's content callback.
    void adListener(const platform::ads::KiipContent& content);
    bool isAvailable(const std::string&) override { return false; }
    bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) override;
    void hide(const std::string&) override {}

    bool offersSessions() const override { return true; }
    void sessionStart() override;
    void sessionEnd() override;

private:
    platform::ads::Kiip& sdk_;
};

} // namespace game
