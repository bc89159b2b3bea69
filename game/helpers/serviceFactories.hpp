// How the hub gets the service modules that live outside it: one factory per module, set by
// `main` before the context is made. An empty factory means the module is not part of this build;
// the hub's operations for it then do nothing. Owned by the context for the run.
#pragma once

#include <functional>
#include <memory>

#include "game/helpers/adsModule.hpp"
#include "game/helpers/analyticsModule.hpp"
#include "game/helpers/backendModule.hpp"
#include "game/helpers/gameServicesModule.hpp"
#include "game/helpers/outsideServices.hpp"
#include "platform/storeReview/StoreReview.hpp"

namespace game {

struct Context;

struct ServiceFactories {
    std::function<std::unique_ptr<AdsModule>(Context&)> ads;
    std::function<std::unique_ptr<AnalyticsModule>(Context&)> analytics;
    std::function<std::unique_ptr<BackendModule>(Context&)> backend;
    std::function<std::unique_ptr<GameServicesModule>(Context&)> gameServices;
    std::function<std::unique_ptr<AttributionService>(Context&)> attribution;
    std::function<std::unique_ptr<PushService>(Context&)> push;
    // The platform's store-review prompt, made each time the game scene offers it.
    std::function<std::unique_ptr<platform::storeReview::StoreReviewService>(Context&)> storeReview;
};

} // namespace game
