// What the hub needs of the ad module (helpers/ads): the records it hands over and hears, and the
// interface the module implements. The hub creates the module in its start-up (`adsInit`) through
// the factory in ServiceFactories and keeps it in the context's `ads` slot for the run; while no
// factory is set the slot stays empty and every ad request does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/helpers/gameSettings.hpp"

namespace game {

// Handed with the interstitial that follows an end dialog.
struct InterstitialOptions {
    std::string momentId;    // "win" or "nice_try"
    int64_t momentValue = 0; // the score
};
void to_json(nlohmann::json& j, const InterstitialOptions& o);

struct AdsInitOptions {
    std::string platform;
    bool isDebugMode = false;
    bool isRewarded = true;
    bool isOfferWall = true;
    bool hasConsent = true;
    AdProviderTable adProviders;
    bool childDirectedTreatment = false;
    bool doNotSell = false;
    std::string userId;
    std::string vendor;
};

// The record an ad adapter dispatches; the hub hears it unchanged.
struct AdsEvent {
    std::string name = "ads";
    std::optional<std::string> provider;
    std::optional<std::string> type;  // the ad type; "" in an init record
    std::optional<std::string> phase; // "init", "loaded", "reward", "closed", "segmentReceived", ...
    std::optional<double> amount;
    nlohmann::json response; // null when absent
    nlohmann::json data;     // null when absent
};

class AdsModule {
public:
    using Listener = std::function<void(const AdsEvent&)>;
    virtual ~AdsModule() = default;

    virtual void init(Listener listerner, const AdsInitOptions& options) = 0;
    // `option`: {y = "bottom"} for a banner, an InterstitialOptions as JSON, or absent.
    virtual void show(const std::string& adType, const std::optional<nlohmann::json>& option) = 0;
    virtual bool isAvailable(const std::string& adType, const std::optional<nlohmann::json>& options) = 0;
    virtual void hide(const std::string& adType) = 0;
};

} // namespace game
