/*
 * Routes the hub's ad requests to the adapters configured for one platform. init turns the
 * platform's entries into options, gets an adapter for each through loadModule, starts it and
 * files it in adProviders, which the later requests walk. That map is sorted by provider key, so
 * "admob" is asked before "appLovin" whatever the configuration's order. loaded_ owns the
 * adapters, while adProviders holds bare pointers into it. Before init the map is empty and
 * requests have no effect.
 */
#include "game/helpers/ads.hpp"

namespace game {

// modules_ is a reference, so a table passed in must outlive this object.
Ads::Ads(AdAdapterEnvironment environment, std::shared_ptr<void> sdkRun,
         const std::map<std::string, AdProviderFactory>* modules)
    : sdkRun_(std::move(sdkRun)), environment_(std::move(environment)),
      modules_(modules ? *modules : adProviderModules()) {}

Ads::~Ads() {
    // The adapters go before the dispatcher they hold and the SDKs they drive.
    adProviders.clear();
    // Destroys the adapters, once no pointer in adProviders leads to them.
    loaded_.clear();
}

std::string Ads::getAdProvierImplementation(const std::string& adProviderName) {
    return "helpers/adsProviders/" + adProviderName;
}

AdProvider* Ads::loadModule(const std::string& moduleName) {
    if (auto it = loaded_.find(moduleName); it != loaded_.end()) return it->second.get();
    auto factory = modules_.find(moduleName);
    if (factory == modules_.end()) return nullptr;
    auto adapter = factory->second(environment_);
    // Taken before the move, which leaves adapter null.
    AdProvider* raw = adapter.get();
    loaded_[moduleName] = std::move(adapter);
    return raw;
}

void Ads::init(Listener listerner, const AdsInitOptions& o) {
    // The stored options double as the started mark, so a second call's listener is dropped too.
    if (options) return; // started once per run
    // Connected before the adapters start, so that a record dispatched during their init is heard.
    listener_ = eventDispatcher.connect(std::move(listerner));
    options = o;
    if (auto row = o.adProviders.find(o.platform); row != o.adProviders.end()) {
        for (const AdProviderEntry& entry : row->second) {
            AdProviderOptions po;
            po.dispatcher = &eventDispatcher;
            po.userId = o.userId;
            po.platform = o.platform;
            po.consent = o.hasConsent;
            po.childDirectedTreatment = o.childDirectedTreatment;
            po.doNotSell = o.doNotSell;
            po.vendor = o.vendor;
            po.debug = entry.debug;
            po.id = entry.id;
            po.keys = entry.keys;
            // A provider the program has no adapter for is passed over.
            AdProvider* adapter = loadModule(getAdProvierImplementation(entry.provider));
            if (!adapter) continue;
            adapter->init(po);
            adProviders[entry.provider] = adapter;
        }
    }
    adsConsoleLine("****____:a.i OK");
}

void Ads::show(const std::string& adType, const std::optional<nlohmann::json>& option) {
    // Every banner goes to the one position, whatever the caller asked.
    const std::optional<nlohmann::json> opt =
        adType == "banner" ? std::optional<nlohmann::json>(nlohmann::json{{"y", bannerLocation}}) : option;
    // An adapter that answers false passes the request to the next; if all refuse, nothing is
    // shown.
    for (auto& [key, adapter] : adProviders)
        if (adapter->show(adType, opt)) break;
}

bool Ads::isAvailable(const std::string& adType, const std::optional<nlohmann::json>& options) {
    // Adapters after the first that has one are not asked: asking may start a load.
    for (auto& [key, adapter] : adProviders)
        if (options ? adapter->isAvailable(adType, *options) : adapter->isAvailable(adType)) return true;
    return false;
}

void Ads::hide(const std::string& adType) {
    // No note is kept of which adapter showed the ad, so all are told.
    for (auto& [key, adapter] : adProviders)
        adapter->hide(adType);
}

void Ads::sessionStart() {
    for (auto& [key, adapter] : adProviders)
        if (adapter->offersSessions()) adapter->sessionStart();
}

void Ads::sessionEnd() {
    for (auto& [key, adapter] : adProviders)
        if (adapter->offersSessions()) adapter->sessionEnd();
}

} // namespace game
