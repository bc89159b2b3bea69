// The simulated ad network every SDK stand-in is built on: it starts after a delay, loads ads into
// named slots (an ad type, a placement id or a handle, as the SDK names them), fills them by the
// run's fill rates from a seeded generator, shows them on the AdDisplay, plays rewarded videos to
// their reward, and reports each of these steps to the SDK facade that owns it. While the device is
// offline no load brings an ad, as a request that cannot leave the phone brings none. The facade turns the
// reports into its own vocabulary. Owned by its facade for the run; every call it schedules is
// dropped once it is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/NetworkReachability.hpp"
#include "engine/sim/PlatformLog.hpp"
#include "platform/ads/AdBehaviour.hpp"
#include "platform/ads/AdDisplay.hpp"
#include "platform/ads/AdScheduler.hpp"

namespace platform::ads {

// What the shared parts of a run give each network.
struct AdNetworkHost {
    AdScheduler& scheduler;
    AdDisplay& display;
    engine::sim::PlatformLog* log = nullptr; // null: nothing is logged
    AdSimSettings settings;
    const engine::NetworkReachability* network = nullptr; // null: always reachable
};

struct SlotEvent {
    enum class What { Loaded, LoadFailed, Shown, Clicked, Rewarded, Closed };
    What what = What::Loaded;
    std::string slot;
    AdKind kind = AdKind::Interstitial;
    bool completed = false; // Closed: a video was watched, a survey answered, to its end
};

class SimulatedAdNetwork {
public:
    using Listener = std::function<void(const SlotEvent&)>;

    // key: the network's name in settings and logs ("mopub"); displayName: on screen ("MoPub").
    SimulatedAdNetwork(std::string key, std::string displayName, const AdNetworkHost& host);
    ~SimulatedAdNetwork();
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    const std::string& key() const { return key_; }
    const std::string& displayName() const { return displayName_; }
    const NetworkBehaviour& behaviour() const { return behaviour_; }
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // Calls onStarted once the start delay has passed; started() is true from then on. A second
    // start does nothing.
    void start(std::function<void()> onStarted);
    bool started() const { return started_; }
    bool starting() const { return starting_; }

    // Loads an ad of the kind into the slot; a slot already loading or loaded is left as it is.
    void load(const std::string& slot, AdKind kind);
    bool isLoaded(const std::string& slot) const;
    bool isLoading(const std::string& slot) const;
    // Shows the slot's loaded ad: a banner stays up (and stays loaded) until hidden; a full-screen
    // ad empties its slot and stays until closed. False when nothing is loaded, or when a full-screen
    // ad is already on screen.
    bool show(const std::string& slot, BannerPosition position = BannerPosition::Bottom);
    // Takes the slot's banner down, or closes its full-screen ad early.
    void hide(const std::string& slot);
    bool bannerShowing(const std::string& slot) const;
    // The slot whose full-screen ad this network has on screen.
    std::optional<std::string> fullscreenSlot() const;

    // Runs fn later on the run's clock, unless this network is gone by then.
    void after(double delayMs, std::function<void()> fn);
    double nowMs() const { return host_.scheduler.nowMs(); }
    // One line of the platform log with this network as its source.
    void log(std::string_view call, const nlohmann::json& details = nlohmann::json::object()) const;

private:
    enum class State { Empty, Loading, Loaded };
    struct Slot {
        AdKind kind = AdKind::Interstitial;
        State state = State::Empty;
        bool bannerUp = false;
    };
    struct OnScreen {
        std::string slot;
        AdKind kind;
        uint64_t id;
        FullscreenView view;
    };

    bool drawFill(AdKind kind);
    bool online() const;
    void emit(SlotEvent::What what, const std::string& slot, AdKind kind, bool completed = false);
    bool showFullscreen(const std::string& slot, Slot& s);
    void tickVideo(uint64_t id);
    void endVideo(uint64_t id);
    void closeFullscreen(uint64_t id, bool completed, const char* why);

    std::string key_, displayName_;
    AdNetworkHost host_;
    NetworkBehaviour behaviour_;
    Listener listener_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::mt19937_64 rng_;
    bool starting_ = false, started_ = false;
    std::map<std::string, Slot> slots_;
    std::optional<OnScreen> onScreen_;
    uint64_t nextShowId_ = 1;
};

} // namespace platform::ads
