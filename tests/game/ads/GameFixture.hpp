// The whole game on a hand-stepped runtime with the real ad module over the simulated SDKs, on the
// device a test names, with the saved values it gives, in a fresh folder removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/NullRenderBackend.hpp"
#include "engine/Runtime.hpp"
#include "engine/sim/PlatformLog.hpp"
#include "game/helpers/ads.hpp"
#include "game/helpers/adsSimulator.hpp"
#include "game/helpers/context.hpp"
#include "game/startup.hpp"
#include "engine/ResourceDir.hpp"

namespace adstest {

// A scratch directory that lives exactly as long as the object: made in the constructor, deleted
// with its contents in the destructor.
class Folder {
public:
    Folder() {
        std::random_device rd;
        // Two random draws go into the name, since create_directories accepts an existing
        // directory without complaint and a repeated name would be shared.
        path_ = std::filesystem::temp_directory_path() /
                ("plinkora-ads-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~Folder() {
        // With an error code remove_all reports a failed removal instead of throwing, and an
        // exception leaving a destructor would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same directory a second time, possibly while the other object still
    // uses it.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        // The name may hold subfolders: "documents/savedData.json" first creates "documents".
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name) << text;
    }

private:
    std::filesystem::path path_;
};

// Amazon counts as Android here and differs only in store and installer; a name outside the three,
// such as "simulator", keeps the profile's defaults apart from the screen size.
inline engine::DeviceProfile device(const std::string& platform) {
    engine::DeviceProfile p;
    p.screenWidth = 320;
    p.screenHeight = 480;
    if (platform == "android" || platform == "amazon") {
        p.platformName = "android";
        p.environment = "device";
        p.targetAppStore = platform == "amazon" ? "amazon" : "google";
        p.installerName = platform == "amazon" ? "com.amazon.venezia" : "com.android.vending";
        p.androidApiLevel = 30;
    } else if (platform == "ios") {
        p.platformName = "ios";
        p.environment = "device";
        p.targetAppStore = "apple";
    }
    return p;
}

struct GameRun {
    GameRun(const std::string& platform, const std::string& savedValues,
            platform::ads::AdSimSettings settings) {
        // Written before the runtime and the game exist, into the same "documents" folder the
        // config names below, so the values are there from the start.
        folder.write("documents/savedData.json", savedValues);
        engine::RuntimeConfig config;
        config.device = device(platform);
        config.renderer = std::make_unique<engine::NullRenderBackend>(engine::PixelSize{320, 480});
        config.resourceDirectory = PLINKORA_RESOURCE_DIR;
        config.documentsDirectory = folder.file("documents");
        config.clockStartEpochSeconds = 1700000000;
        runtime = std::make_unique<engine::Runtime>(std::move(config));
        game::StartupOptions options;
        options.factories.ads = game::simulatedAdsFactory(&log, std::move(settings));
        main = std::make_unique<game::Main>(*runtime, std::move(options));
        // Only the ad records; the start-up's own record is the hub's affair.
        utilEvents = utils().eventDispatcher.connect([this](const game::UtilEvent& e) {
            if (e.type == "ads") heard.push_back(e);
        });
        // Sent only after the listener is connected, so ad records this event sets off land in
        // heard.
        runtime->systemEvent({engine::SystemEventType::ApplicationStart});
    }
    // Taken down from user to used: the listener, which writes to heard, then the game, then the
    // runtime it was built on. The log and folder, declared first, go last.
    ~GameRun() {
        utilEvents.reset();
        main.reset();
        runtime.reset();
    }

    game::Utils& utils() { return main->context().utils; }
    // The reference cast throws std::bad_cast if the game holds another kind of ads object.
    game::Ads& ads() { return dynamic_cast<game::Ads&>(*main->context().ads); }
    // The SDK calls of one kind, with what they were given.
    std::vector<nlohmann::json> calls(const std::string& sdk, const std::string& call,
                                      const char* adType = nullptr) const {
        // Without adType every matching call counts; with it, a call whose details lack the field
        // reads as "" and is left out.
        std::vector<nlohmann::json> out;
        for (auto& e : log.entries())
            if (e["source"] == sdk && e["call"] == call &&
                (!adType || e["details"].value("adType", "") == adType))
                out.push_back(e["details"]);
        return out;
    }

    Folder folder;
    engine::sim::PlatformLog log{engine::sim::PlatformLog::Entries::Kept};
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<game::Main> main;
    std::vector<game::UtilEvent> heard;
    engine::ScopedConnection utilEvents;
};

} // namespace adstest
