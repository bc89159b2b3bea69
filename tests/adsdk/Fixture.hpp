// A run of simulated ad networks on a hand-stepped clock, with the display kept headless and every
// report an SDK sends collected in order.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/sim/PlatformLog.hpp"
#include "platform/ads/AdNetworks.hpp"

struct AdSdkRun {
    explicit AdSdkRun(platform::ads::AdSimSettings settings = {})
        : networks({clock, display, &log, std::move(settings)}) {
        log.setClock([this] { return clock.nowMs(); });
    }

    platform::ads::SdkStandIn::Listener collect() {
        return [this](const nlohmann::json& e) { reports.push_back(e); };
    }
    // The reports' values of one field, in order ("" where it is absent).
    std::vector<std::string> field(const char* name) const {
        std::vector<std::string> out;
        for (auto& r : reports)
            out.push_back(r.contains(name) ? r[name].get<std::string>() : "");
        return out;
    }
    std::vector<nlohmann::json> logOf(const std::string& source, const std::string& call) const {
        std::vector<nlohmann::json> out;
        for (auto& e : log.entries())
            if (e["source"] == source && e["call"] == call) out.push_back(e["details"]);
        return out;
    }

    platform::ads::ManualAdScheduler clock;
    platform::ads::HeadlessAdDisplay display;
    engine::sim::PlatformLog log{engine::sim::PlatformLog::Entries::Kept};
    platform::ads::AdNetworks networks;
    std::vector<nlohmann::json> reports;
};

// Every kind of ad fills at once after a fixed delay; networks start after 300 ms.
inline platform::ads::AdSimSettings quickSettings(double autoCloseMs = 1000) {
    platform::ads::AdSimSettings s;
    s.defaults.startDelayMs = 300;
    for (auto& t : s.defaults.types)
        t = {1.0, 100};
    s.defaults.videoMs = 3000;
    s.defaults.autoCloseMs = autoCloseMs;
    return s;
}
