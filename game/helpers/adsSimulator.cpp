/*
 * Builds the ad module for a simulator run. The factory holds only the log pointer and the
 * settings, and makes the runtime-bound objects when it is called with a context. Each call
 * bundles scheduler, display and networks into one shared run, prepares the adapter environment
 * from it and gives both to the mediation.
 */
#include "game/helpers/adsSimulator.hpp"

#include <iostream>

#include "engine/sim/Runner.hpp"
#include "game/helpers/ads.hpp"
#include "game/helpers/context.hpp"
#include "platform/ads/RuntimeAdScheduler.hpp"
#include "platform/ads/StageAdDisplay.hpp"

namespace game {

namespace {

// Everything the simulated SDKs of one run need, in the order they must be made and go.
struct SimulatedSdkRun {
    SimulatedSdkRun(engine::Runtime& runtime, engine::sim::PlatformLog* log,
                    platform::ads::AdSimSettings settings)
        : scheduler(runtime), display(runtime),
          networks({scheduler, display, log, std::move(settings), &runtime.network()}) {}
    // Scheduler and display come before networks because networks is constructed from them;
    // reverse destruction then removes networks first.
    platform::ads::RuntimeAdScheduler scheduler;
    platform::ads::StageAdDisplay display;
    platform::ads::AdNetworks networks;
};

} // namespace

std::function<std::unique_ptr<AdsModule>(Context&)>
simulatedAdsFactory(engine::sim::PlatformLog* log, platform::ads::AdSimSettings settings) {
    return [log, settings](Context& ctx) -> std::unique_ptr<AdsModule> {
        auto& runtime = ctx.runtime;
        // Settings are copied here, so the same factory can be called again with its settings
        // intact.
        auto run = std::make_shared<SimulatedSdkRun>(runtime, log, settings);
        AdAdapterEnvironment env{
            run->networks, {}, [&runtime] { return static_cast<int64_t>(runtime.wallClockSeconds()); }};
        // A failed load does not stop the ads: the problem text is printed in debug mode and
        // construction continues. Reading the debug flag requires the hub to exist already.
        const std::string problem =
            loadMopubAdapterSettings(runtime.pathForFile(kMopubAdapterSettingsFile), env.mopub);
        if (!problem.empty() && ctx.utils.isDebugMode) std::cout << problem << std::endl;
        return std::make_unique<Ads>(std::move(env), run);
    };
}

AdsFactory SimulatedAds::factory(engine::sim::Session& session) const {
    return simulatedAdsFactory(&session.platformLog, flags_.settings(session.options.headless));
}

} // namespace game
