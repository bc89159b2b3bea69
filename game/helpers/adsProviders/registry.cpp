/*
 * Links each adapter module name to a factory that builds the adapter over its SDK. A caller looks
 * up the name, calls the factory with the environment and owns the adapter it gets back. The SDK
 * is asked for only inside that call, so building the table touches no network. A new adapter
 * needs its header included here and a row in the table.
 */
#include "game/helpers/adsProviders/registry.hpp"

#include "game/helpers/adsProviders/admob.hpp"
#include "game/helpers/adsProviders/appLovin.hpp"
#include "game/helpers/adsProviders/appNext.hpp"
#include "game/helpers/adsProviders/appodeal.hpp"
#include "game/helpers/adsProviders/fbAudience.hpp"
#include "game/helpers/adsProviders/ironsource.hpp"
#include "game/helpers/adsProviders/kiip.hpp"
#include "game/helpers/adsProviders/pollfish.hpp"
#include "game/helpers/adsProviders/startApp.hpp"
#include "game/helpers/adsProviders/supersonic.hpp"
#include "game/helpers/adsProviders/vungle.hpp"

namespace game {

// Every caller gets the same const table, which lives until the program ends. Look names up with
// find or at, since a const map has no operator[].
const std::map<std::string, AdProviderFactory>& adProviderModules() {
    using Env = AdAdapterEnvironment;
    // Built once, at the first call. The factories capture nothing and take what they need from
    // the environment they are given: MopubAdapter gets its own copy of the settings,
    // StartAppAdapter its own copy of the clock. The SDKs are passed by reference and kept that
    // way, by IronsourceAdapter for one, so they must outlive the adapters.
    static const std::map<std::string, AdProviderFactory> modules = {
        {"helpers/adsProviders/mopub",
         [](Env& e) { return std::make_unique<MopubAdapter>(e.sdks.mopub(), e.mopub); }},
        {"helpers/adsProviders/ironsource",
         [](Env& e) { return std::make_unique<IronsourceAdapter>(e.sdks.ironSource()); }},
        {"helpers/adsProviders/appodeal",
         [](Env& e) { return std::make_unique<AppodealAdapter>(e.sdks.appodeal()); }},
        {"helpers/adsProviders/admob", [](Env& e) { return std::make_unique<AdmobAdapter>(e.sdks.admob()); }},
        {"helpers/adsProviders/appLovin",
         [](Env& e) { return std::make_unique<AppLovinAdapter>(e.sdks.appLovin()); }},
        {"helpers/adsProviders/appNext",
         [](Env& e) { return std::make_unique<AppNextAdapter>(e.sdks.appnext()); }},
        {"helpers/adsProviders/fbAudience",
         [](Env& e) { return std::make_unique<FbAudienceAdapter>(e.sdks.facebookAudience()); }},
        {"helpers/adsProviders/kiip", [](Env& e) { return std::make_unique<KiipAdapter>(e.sdks.kiip()); }},
        {"helpers/adsProviders/pollfish",
         [](Env& e) { return std::make_unique<PollfishAdapter>(e.sdks.pollfish()); }},
        {"helpers/adsProviders/startApp",
         [](Env& e) { return std::make_unique<StartAppAdapter>(e.sdks.startApp(), e.unixSeconds); }},
        {"helpers/adsProviders/supersonic",
         [](Env& e) { return std::make_unique<SupersonicAdapter>(e.sdks.supersonic()); }},
        {"helpers/adsProviders/vungle",
         [](Env& e) { return std::make_unique<VungleAdapter>(e.sdks.vungle()); }},
    };
    return modules;
}

} // namespace game
