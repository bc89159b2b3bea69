// The settings of the build: every key, id and address that identifies the game to an outside
// service, read once at start-up from "settings.json" among the resources. Several are secrets:
// nothing here is ever printed or logged. Owned by the context for the run.
#pragma once

#include <string>

namespace game {

struct BuildSettings {
    std::string applicationId;
    // Analytics (the same pair on "android", "amazon" and "simulator").
    std::string analyticsGameKey;    // 32 lower-case hex digits
    std::string analyticsGameSecret; // 40 lower-case hex digits
    // Install attribution ("ios", "android" and "amazon").
    std::string tenjinApiKey; // 32 upper-case letters and digits
    // Push notifications.
    std::string pushAppId;    // a lower-case UUID, 36 characters
    std::string pushSenderId; // 12 decimal digits
    // Ad networks' app ids.
    std::string mopubId;      // 8 lower-case hex digits ("android" and "amazon")
    std::string ironsourceId; // 8 lower-case hex digits ("ios")
    std::string appodealId;   // 48 lower-case hex digits ("simulator", "ios-old")
    // Privacy-policy addresses of the privacy page.
    std::string gamePrivacyUrl;
    std::string appodealPrivacyUrl;
    std::string mopubPrivacyUrl;
    // The game backend.
    std::string backendApiKey;    // 12 letters and digits
    std::string backendApiSecret; // 32 letters and digits
    std::string backendEndpoint;  // the service's address; "embedded" for the local service in-process
};

struct BuildSettingsResult {
    BuildSettings settings;
    // Empty when the file was read whole; otherwise why some values are empty (never a value).
    std::string problem;
};

// Reads the settings file. A missing, undecodable or partial file leaves the values it lacks
// empty, so the services that need them stay unstarted; the game still runs.
BuildSettingsResult loadBuildSettings(const std::string& path);

} // namespace game
