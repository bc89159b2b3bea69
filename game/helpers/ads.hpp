// The ad module helpers/ads, the mediation between the hub and the ad networks: at start-up it
// loads and starts the adapter of each network configured for the platform, handing each the
// player's consent flags and its own dispatcher, on which the adapters' records reach the hub's
// listener unchanged; afterwards it passes the hub's show, hide and availability requests on to its
// adapters. It decides nothing about when ads appear. One object for the run, held in the context's
// `ads` slot; it owns its adapters and, with them, the SDKs they drive.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/helpers/adsModule.hpp"
#include "game/helpers/adsProviders/registry.hpp"

namespace game {

class Ads : public AdsModule {
public:
    // `environment` gives the adapters their SDKs; `sdkRun` is whatever keeps those SDKs alive, and
    // goes after the adapters. `modules` is the adapter table (the twelve adapters by default).
    explicit Ads(AdAdapterEnvironment environment, std::shared_ptr<void> sdkRun = nullptr,
                 const std::map<std::string, AdProviderFactory>* modules = nullptr);
    ~Ads() override;

    void init(Listener listerner, const AdsInitOptions& options) override;
    void show(const std::string& adType, const std::optional<nlohmann::json>& option) override;
    bool isAvailable(const std::string& adType, const std::optional<nlohmann::json>& options) override;
    void hide(const std::string& adType) override;
    void sessionStart();
    void sessionEnd();

    // The module name of a provider's adapter: "helpers/adsProviders/" and the key.
    static std::string getAdProvierImplementation(const std::string& adProviderName);

    std::map<std::string, AdProvider*> adProviders; // the started adapters, by provider key
    AdsEventDispatcher eventDispatcher;             // handed to every adapter; the hub listens on it
    std::optional<AdsInitOptions> options;
    std::string bannerLocation = "bottom";

private:
    // The module's one adapter object: loading it again gives the same one. Null for a name that
    // names no adapter.
    AdProvider* loadModule(const std::string& moduleName);

    std::shared_ptr<void> sdkRun_;
    AdAdapterEnvironment environment_;
    const std::map<std::string, AdProviderFactory>& modules_;
    std::map<std::string, std::unique_ptr<AdProvider>> loaded_; // by module name
    engine::ScopedConnection listener_;
};

} // namespace game
