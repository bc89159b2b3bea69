// The ad module of a simulator run: the mediation over the simulated ad network SDKs, which run on
// the device's clock, fill nothing while the device is offline, suspend the game while a
// full-screen ad is up, draw their ads above the stage and write every call and report to the
// platform log, behaving as the --ads-* flags (or their file) say. The game's entry keeps one
// SimulatedAds for the run: it adds the flags before the command line is read and then hands the
// factory to the hub's services; what the factory makes owns the SDKs and lives in the context's
// `ads` slot.
#pragma once

#include <functional>
#include <memory>

#include "engine/sim/Options.hpp"
#include "engine/sim/PlatformLog.hpp"
#include "game/helpers/adsModule.hpp"
#include "platform/ads/AdSimOptions.hpp"

namespace engine::sim {
class Session;
}

namespace game {

struct Context;

// The MoPub adapter's own settings, among the resources.
inline constexpr const char* kMopubAdapterSettingsFile = "helpers/adsProviders/mopub.json";

using AdsFactory = std::function<std::unique_ptr<AdsModule>(Context&)>;

// The ad module over simulated SDKs that behave as `settings` say, logging to `log` (may be null).
AdsFactory simulatedAdsFactory(engine::sim::PlatformLog* log, platform::ads::AdSimSettings settings);

class SimulatedAds {
public:
    void registerFlags(engine::sim::OptionParser& parser) { flags_.registerFlags(parser); }
    // The factory for this run, with the flags as they were given.
    AdsFactory factory(engine::sim::Session& session) const;

private:
    platform::ads::AdSimOptions flags_;
};

} // namespace game
