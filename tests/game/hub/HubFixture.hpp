// A hand-stepped runtime for one hub test, with a fresh documents folder and fake service modules
// that write every call they receive into one shared log, so tests can check what reached which
// service and in what order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TempDir.hpp"
#include <fstream>

#include "engine/NullRenderBackend.hpp"
#include "engine/Runtime.hpp"
#include "game/config.hpp"
#include "game/helpers/context.hpp"
#include "game/helpers/serviceFactories.hpp"
#include "engine/ResourceDir.hpp"

namespace hubtest {

using Log = std::vector<std::string>;

// Holds the log by reference, as the other fakes do, so the Log must outlive the module.
struct FakeAnalytics : game::AnalyticsModule {
    explicit FakeAnalytics(Log& log) : log(log) {}
    void init(const game::AnalyticsInitOptions& o) override {
        // Keeping a copy lets a test check the ids and platform after the start, which the log
        // line leaves out.
        options = o;
        log.push_back("analytics.init");
    }
    void publishEvent(const std::string& name, const std::optional<nlohmann::json>& params) override {
        // The parameters follow as compact JSON: name "vendor" with {"name":"x"} gives
        // analytics.event vendor {"name":"x"}, while absent parameters leave no trailing space.
        log.push_back("analytics.event " + name + (params ? " " + params->dump() : ""));
    }
    void logError(const std::string& error, const std::string& message) override {
        log.push_back("analytics.error " + error + " " + message);
    }
    Log& log;
    game::AnalyticsInitOptions options;
};

struct FakeAds : game::AdsModule {
    explicit FakeAds(Log& log) : log(log) {}
    void init(Listener l, const game::AdsInitOptions& o) override {
        // Tests call this listener directly to play the ad network's part, so it can be used only
        // once init has run.
        listener = std::move(l);
        options = o;
        log.push_back("ads.init");
    }
    void show(const std::string& type, const std::optional<nlohmann::json>& option) override {
        log.push_back("ads.show " + type + (option ? " " + option->dump() : ""));
    }
    bool isAvailable(const std::string& type, const std::optional<nlohmann::json>&) override {
        // Queries are logged as well as shows, so a test can tell a request that found no ad from
        // one that was never made.
        log.push_back("ads.isAvailable " + type);
        return available;
    }
    void hide(const std::string& type) override { log.push_back("ads.hide " + type); }
    Log& log;
    Listener listener;
    game::AdsInitOptions options;
    bool available = true;
};

struct FakeBackend : game::BackendModule {
    explicit FakeBackend(Log& log) : log(log) {}
    engine::Signal<const game::BackendEvent&>& eventDispatcher() override { return dispatcher; }
    void init(const std::string& platform, bool debug, bool facebook) override {
        // The flags are written only when set: android with both gives "backend.init android debug
        // facebook", with neither just "backend.init android".
        log.push_back("backend.init " + platform + (debug ? " debug" : "") + (facebook ? " facebook" : ""));
    }
    void machineConnectionRequest(const std::string& name) override { log.push_back("backend.auth " + name); }
    void requestAdditionalValues() override { log.push_back("backend.additional"); }
    void postEvent(const nlohmann::json& value, const std::string& key,
                   const std::string& attribute) override {
        log.push_back("backend.post " + key + " " + attribute);
        // The log line has only key and attribute; the value goes here in the same order, so the
        // first backend.post line belongs to posts[0].
        posts.push_back(value);
    }
    std::optional<std::string> gameSparkUserId() const override { return userId; }
    std::optional<std::string> displayName() const override { return name; }
    int64_t highscore() const override { return 0; }
    int64_t scoreRank() const override { return 0; }
    // Present and zero, unlike the user id, name and currency, which are absent until a test sets
    // them.
    std::optional<int64_t> wins() const override { return 0; }
    std::optional<double> userCurrency() const override { return currency; }
    // Plays a server answer. Taking the event by value lets a test pass a braced list.
    void send(game::BackendEvent e) { dispatcher.emit(e); }

    Log& log;
    engine::Signal<const game::BackendEvent&> dispatcher;
    std::optional<std::string> userId, name;
    std::optional<double> currency;
    std::vector<nlohmann::json> posts;
};

struct FakeGameServices : game::GameServicesModule {
    explicit FakeGameServices(Log& log) : log(log) {}
    engine::Signal<const game::GameServicesEvent&>& eventDispatcher() override { return dispatcher; }
    void init(const std::string& platform, const std::string& vendor) override {
        log.push_back("gameServices.init " + platform + " " + vendor);
        // The error goes out from inside init, so a listener has to be connected before init is
        // called to hear it.
        if (failAtInit) dispatcher.emit(game::GameServicesEvent{"gameServices", std::nullopt, true, nullptr});
    }
    std::optional<std::string> displayName() const override { return name; }
    Log& log;
    engine::Signal<const game::GameServicesEvent&> dispatcher;
    std::optional<std::string> name;
    bool failAtInit = false;
};

struct FakeAttribution : game::AttributionService {
    explicit FakeAttribution(Log& log) : log(log) {}
    void init(Listener, const std::optional<std::string>& key, bool consent) override {
        // Only the presence of the key is logged, not its value, as in "attribution.init nokey
        // consent". The listener is dropped, so this fake never reports back.
        log.push_back(std::string("attribution.init ") + (key ? "key" : "nokey") +
                      (consent ? " consent" : ""));
    }
    Log& log;
};

struct FakePush : game::PushService {
    explicit FakePush(Log& log) : log(log) {}
    // The callback is dropped, so no push message ever arrives through this fake.
    void init(const std::string& appId, const std::string& sender, Callback) override {
        log.push_back("push.init " + appId + " " + sender);
    }
    Log& log;
};

// Which fakes a test wants; each factory hands out the one object it made, for the test to drive.
struct Fakes {
    Log log;
    // These pointers own nothing. Each stays null until its factory has run, which a test can use
    // to see that a module was never made, and is valid only while the module's owner keeps it.
    FakeAnalytics* analytics = nullptr;
    FakeAds* ads = nullptr;
    FakeBackend* backend = nullptr;
    FakeGameServices* gameServices = nullptr;

    // The lambdas capture this object, so it must stay at the same address for as long as a
    // factory may be called. Without the backend its factory is left empty, which stands for a
    // game that has no backend module.
    game::ServiceFactories factories(bool withBackend = true) {
        game::ServiceFactories f;
        f.analytics = [this](game::Context&) {
            auto m = std::make_unique<FakeAnalytics>(log);
            // Taken before ownership leaves with the return; moving the unique_ptr does not move
            // the object, so the pointer stays good.
            analytics = m.get();
            return m;
        };
        f.ads = [this](game::Context&) {
            auto m = std::make_unique<FakeAds>(log);
            ads = m.get();
            return m;
        };
        if (withBackend)
            f.backend = [this](game::Context&) {
                auto m = std::make_unique<FakeBackend>(log);
                backend = m.get();
                return m;
            };
        f.gameServices = [this](game::Context&) {
            auto m = std::make_unique<FakeGameServices>(log);
            gameServices = m.get();
            return m;
        };
        // No pointer is kept for this one or for push, so tests see them through the log alone.
        f.attribution = [this](game::Context&) { return std::make_unique<FakeAttribution>(log); };
        f.push = [this](game::Context&) { return std::make_unique<FakePush>(log); };
        return f;
    }
};

constexpr double kClockStart = 1700000000; // seconds since the epoch at time 0 of each run

// The usual device of the tests, returned by value so that each case can change single fields
// before building a runtime.
inline engine::DeviceProfile androidPhone() {
    engine::DeviceProfile p;
    p.platformName = "android";
    p.environment = "device";
    p.targetAppStore = "google";
    p.installerName = "com.android.vending";
    p.androidApiLevel = 30;
    p.screenWidth = 320;
    p.screenHeight = 480;
    return p;
}

// Only the screen size is set; platform, environment and store keep the defaults of DeviceProfile.
inline engine::DeviceProfile desktopSimulator() {
    engine::DeviceProfile p;
    p.screenWidth = 320;
    p.screenHeight = 480;
    return p;
}

// Draws nothing; a saved picture is an empty file at the asked path, so tests can see that it was asked for.
struct PictureBackend : engine::NullRenderBackend {
    using engine::NullRenderBackend::NullRenderBackend;
    // The temporary stream creates the file and closes it at once. The result is false when the
    // path cannot be opened, for example in a folder that does not exist.
    bool savePng(const std::string& path) override { return bool(std::ofstream(path, std::ios::binary)); }
};

// The screen size of the device feeds both the app configuration and the renderer, so the two
// agree. The configuration is moved into the runtime at the end, so every field has to be set
// before that.
inline std::unique_ptr<engine::Runtime> makeRuntime(const engine::DeviceProfile& device,
                                                    const TempDir& documents,
                                                    std::string resources = PLINKORA_RESOURCE_DIR) {
    engine::RuntimeConfig config;
    config.device = device;
    config.app = game::appConfig(device.screenWidth, device.screenHeight);
    config.renderer =
        std::make_unique<PictureBackend>(engine::PixelSize{device.screenWidth, device.screenHeight});
    config.resourceDirectory = std::move(resources);
    config.documentsDirectory = documents.path();
    // The same start for every run makes timestamps and the random seed repeatable.
    config.clockStartEpochSeconds = kClockStart;
    return std::make_unique<engine::Runtime>(std::move(config));
}

} // namespace hubtest
