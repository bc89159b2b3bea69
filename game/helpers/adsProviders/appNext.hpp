// The Appnext adapter (module helpers/adsProviders/appNext, provider key "appNext"): it starts
// Appnext, creates its two ads (a fullscreen one for "interstitial" and a rewarded one for
// "rewarded") with the entry's placement ids and loads both, counts every load report as a start,
// loads an ad again after it closes, and sends reward and close records of type "rewarded". No
// platform's configuration selects it. Made once by the mediation through the registry; holds the
// Appnext SDK for the run.
#pragma once

#include <optional>
#include <string>

#include "game/helpers/adsProviders/adProvider.hpp"
#include "platform/ads/Appnext.hpp"

namespace game {

class AppNextAdapter : public AdProvider {
public:
    explicit AppNextAdapter(platform::ads::Appnext& sdk) : AdProvider("appNext"), sdk_(sdk) {}

    void init(const AdProviderOptions& options) override;
    void adListener(const nlohmann::json& event);
    bool isAvailable(const std::string& adType) override;
    bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) override;
    void hide(const std::string&) override {}

    bool justRewarded = false;
    std::optional<std::string> fullscreenAdKey, rewardedAdKey;

private:
    const std::optional<std::string>& handleOf(const std::string& adType) const;
    platform::ads::Appnext& sdk_;
};

} // namespace game
