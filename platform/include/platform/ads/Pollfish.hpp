// Stand-in for the Pollfish SDK: a start with the API key and the request UUID, survey loads (in
// custom mode or not), whether a survey is loaded, showing and hiding it. Reports are records
// {"name" "pollfish", "phase"}: "init", "loaded" with "data" the survey's details as JSON text
// (among them "surveyPrice", 0 for a survey that does not pay), "notAvailable", "displayed",
// "completed" and "closed". Owned by AdNetworks.
#pragma once

#include <optional>
#include <string>

#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

struct PollfishSettings {
    std::string apiKey;
    std::string requestUUID;
};

struct PollfishLoadSettings {
    bool customMode = false;
};

class Pollfish : public SdkStandIn {
public:
    // What a paying survey pays, in the SDK's units.
    static constexpr int64_t kPayingSurveyPrice = 95;

    explicit Pollfish(const AdNetworkHost& host);

    void init(Listener listener, const PollfishSettings& settings);
    void load(const PollfishLoadSettings& settings);
    bool isLoaded() const;
    void show();
    void hide();

    const std::optional<PollfishSettings>& startSettings() const { return settings_; }
    int loadsRequested() const { return loads_; }

private:
    void onNetwork(const SlotEvent& e);

    std::optional<PollfishSettings> settings_;
    int loads_ = 0;
};

} // namespace platform::ads
