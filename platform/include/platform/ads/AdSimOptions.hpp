// The simulator's command-line flags for the ad networks (--ads-config FILE, --ads-start-delay MS,
// --ads-fill [KIND=]RATE, --ads-load-delay [KIND=]MS, --ads-rewarded-watched yes|no,
// --ads-survey-pays yes|no, --ads-auto-close MS, --ads-seed N) and the settings they make. The game's
// start-up registers the flags before parsing and owns this object for the run; the flags' handlers
// write into it, so it must outlive the parse.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/sim/Options.hpp"
#include "platform/ads/AdBehaviour.hpp"

namespace platform::ads {

class AdSimOptions {
public:
    // Headless runs close a full-screen ad by itself this long after it can be closed, unless the
    // file or a flag says otherwise; in a window the player closes it.
    static constexpr double kHeadlessAutoCloseMs = 2000;

    void registerFlags(engine::sim::OptionParser& parser);

    // Reads the behaviour file now; why not, when it cannot be read or is not a valid behaviour.
    std::optional<std::string> loadFile(const std::string& path);
    // One flag's value, as the parser hands it over; why not, when the value is not valid.
    std::optional<std::string> applyFlag(const std::string& flag, const std::string& value);

    // The file first, then the flags in the order they were given.
    AdSimSettings settings(bool headless) const;

private:
    nlohmann::json file_ = nlohmann::json::object();
    nlohmann::json flags_ = nlohmann::json::object();
};

} // namespace platform::ads
