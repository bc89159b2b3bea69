// The contract every ad network adapter (module helpers/adsProviders/<key>) fulfils towards the
// mediation helpers/ads: started once with an AdProviderOptions, then asked to show or hide an ad
// type and whether one is available. It drives its network's SDK and turns the SDK's reports into
// AdsEvent records, dispatched on the mediation's dispatcher. Each adapter is one object for the
// run, owned by the mediation; the SDK it drives outlives it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Signal.hpp"
#include "game/helpers/adsModule.hpp"

namespace game {

using AdsEventDispatcher = engine::Signal<const AdsEvent&>;

struct AdProviderOptions {
    AdsEventDispatcher* dispatcher = nullptr;
    std::string userId;
    std::string platform;
    bool consent = false;
    bool childDirectedTreatment = false;
    bool doNotSell = false;
    std::string vendor;
    bool debug = false;
    std::string id;                          // the network's app id or key (a secret)
    std::map<std::string, std::string> keys; // placement or unit ids by ad type
};

// Puts the player's consent, sale and age choices and id into the start settings of an SDK that
// takes them field by field.
template <typename Settings> void applyPlayerChoices(Settings& s, const AdProviderOptions& o) {
    s.hasUserConsent = o.consent;
    s.ccpaDoNotSell = o.doNotSell;
    s.coppaUnderAge = o.childDirectedTreatment;
    s.gdprUnderAge = o.childDirectedTreatment;
    s.userId = o.userId;
}

class AdProvider {
public:
    explicit AdProvider(std::string name) : providerName(std::move(name)) {}
    virtual ~AdProvider() = default;
    AdProvider(const AdProvider&) = delete;
    AdProvider& operator=(const AdProvider&) = delete;

    virtual void init(const AdProviderOptions& options) = 0;
    virtual bool isAvailable(const std::string& adType) = 0;
    // Asked in its place when the caller gave options; a network that reads none answers as above.
    virtual bool isAvailable(const std::string& adType, const nlohmann::json& options) {
        return isAvailable(adType);
    }
    // True when the ad was shown or handed to the network; the mediation stops at the first true.
    virtual bool show(const std::string& adType, const std::optional<nlohmann::json>& opt) = 0;
    virtual void hide(const std::string& adType) = 0;

    // Only networks that keep sessions offer the pair.
    virtual bool offersSessions() const { return false; }
    virtual void sessionStart() {}
    virtual void sessionEnd() {}

    std::string providerName; // sent as `provider`
    AdProviderOptions options;
    bool isReady = false;

protected:
    void dispatch(const AdsEvent& event) const {
        if (options.dispatcher) options.dispatcher->emit(event);
    }
    // The record {provider, type "", phase "init"}.
    AdsEvent initRecord() const;
    static AdsEvent record(std::optional<std::string> provider, std::optional<std::string> type,
                           std::optional<std::string> phase);
    // With `debug` set: the label, a tab, and the report as indented JSON text.
    void debugPrint(const char* label, const nlohmann::json& report) const;
    // A text field of an SDK report; absent when the report has none (or not as a text).
    static std::optional<std::string> textOf(const nlohmann::json& report, const char* key);
    // The entry's id for the ad type, "" when it has none (handed to the SDK as it is).
    std::string keyOf(const std::string& adType) const;
    bool hasKey(const std::string& adType) const { return options.keys.count(adType) > 0; }
    // A callback for the SDK that does nothing once this adapter is gone.
    template <typename Fn> auto guarded(Fn fn) const {
        return [alive = std::weak_ptr<int>(alive_), fn = std::move(fn)](const auto&... args) {
            if (alive.lock()) fn(args...);
        };
    }

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Lines written whatever the debug mode; every adapter and the mediation write through it.
void adsConsoleLine(const std::string& line);

} // namespace game
