// The facts the device reports about itself (what a phone's system-info query gives). The
// desktop simulator fills one from its flags to imitate an Android, Amazon or iOS device; the
// engine owns it for the run and hands it out read-only.
#pragma once

#include <optional>
#include <string>

namespace engine {

struct DeviceProfile {
    // The engine's platform name: "android", "ios", or the desktop's own ("linux") in the simulator.
    std::string platformName = "linux";
    // "simulator" when the engine runs as its desktop simulator, "device" on a phone.
    std::string environment = "simulator";
    // The store the build targets: "google", "amazon" or "apple"; "none" in the simulator.
    std::string targetAppStore = "none";
    // Package name of the store that installed the app; absent when sideloaded or not asked.
    std::optional<std::string> installerName;
    std::optional<int> androidApiLevel;
    std::string language = "en";                 // the locale's (or, on iOS, the interface's) language code
    int screenWidth = 360;                       // pixels, portrait
    int screenHeight = 640;                      // pixels, portrait
    int safeAreaTop = 0;                         // pixels hidden under the status bar or notch
    // At the start of the run (absent when the device cannot tell); the Runtime's network() has it from then on.
    std::optional<bool> networkConnected = true;
    std::string deviceId = "simulator-device-0001";
    std::string androidVersionCode = "210401"; // empty outside Android
    std::string model = "Simulator";
};

} // namespace engine
