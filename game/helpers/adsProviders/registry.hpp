// How the mediation finds an adapter module by its name ("helpers/adsProviders/" and the provider
// key): a table from module name to the factory that makes the adapter over its SDK, and what the
// factories take from the run (the SDKs, the adapters' own settings, the clock). The table is fixed
// for the program; the environment is owned by the mediation for the run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/helpers/adsProviders/adProvider.hpp"
#include "game/helpers/adsProviders/mopub.hpp"
#include "platform/ads/AdNetworks.hpp"

namespace game {

struct AdAdapterEnvironment {
    platform::ads::AdNetworks& sdks;
    MopubAdapterSettings mopub;
    std::function<int64_t()> unixSeconds; // the current time, in whole seconds since 1970
};

using AdProviderFactory = std::function<std::unique_ptr<AdProvider>(AdAdapterEnvironment&)>;

// The twelve adapter modules, by module name.
const std::map<std::string, AdProviderFactory>& adProviderModules();

} // namespace game
