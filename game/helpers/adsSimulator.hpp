// The ad module of a simulator run: the mediation over the simulated ad network SDKs, which run on
// the engine's clock, draw their ads above the stage and write every call and report to the
// platform log. The factory goes into the hub's service factories; what it makes owns the SDKs and
// lives in the context's `ads` slot for the run.
#pragma once

#include <functional>
#include <memory>

#include "engine/sim/PlatformLog.hpp"
#include "game/helpers/adsModule.hpp"
#include "platform/ads/AdBehaviour.hpp"

namespace game {

struct Context;

// The MoPub adapter's own settings, among the resources.
inline constexpr const char* kMopubAdapterSettingsFile = "helpers/adsProviders/mopub.json";

std::function<std::unique_ptr<AdsModule>(Context&)>
simulatedAdsFactory(engine::sim::PlatformLog* log, platform::ads::AdSimSettings settings);

} // namespace game
