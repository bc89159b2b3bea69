// The StartApp adapter (module helpers/adsProviders/startApp, provider key "startApp"): it starts
// StartApp with the app id, loads an interstitial, a rewarded video and an offer wall and hands
// over the player's consent once StartApp has started, loads a type again after it is hidden, puts
// a standard banner at the bottom without waiting for one to load, and sends reward and close
// records. No platform's configuration selects it. Made once by the mediation through the
// registry; holds the StartApp SDK for the run.
#pragma once

#include <cstdint>
#include <functional>

#include "game/helpers/adsProviders/adProvider.hpp"
#include "platform/ads/StartApp.hpp"

namespace game {

class StartAppAdapter : public AdProvider {
public:
    // unixSeconds: the current time, as the consent's time stamp.
    StartAppAdapter(platform::ads::StartApp& sdk, std::function<int64_t()> unixSeconds)
        : AdProvider("startApp"), sdk_(sdk), unixSeconds_(std::move(unixSeconds)) {}

    void init(const AdProviderOptions& options) override;
    void adListener(const nlohmann::json& event);
    bool isAvailable(const std::string& adType) override;
    bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) override;
    void hide(const std::string& adType) override;

    bool justRewarded = false;

private:
    platform::ads::StartApp& sdk_;
    std::function<int64_t()> unixSeconds_;
};

} // namespace game
