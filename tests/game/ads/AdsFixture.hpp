// One ad adapter (or the whole mediation) over the simulated SDKs on a hand-stepped clock: the
// records it dispatches, written short as "provider|type|phase" ("-" for an absent field), and
// what it asked of its SDK, read back from the platform log.
#pragma once

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/sim/PlatformLog.hpp"
#include "game/helpers/adsProviders/registry.hpp"
#include "platform/ads/AdNetworks.hpp"

namespace adstest {

inline platform::ads::AdSimSettings quickSettings() {
    platform::ads::AdSimSettings s;
    s.defaults.startDelayMs = 300;
    for (auto& t : s.defaults.types)
        t = {1.0, 100};
    s.defaults.videoMs = 3000;
    s.defaults.autoCloseMs = 1000;
    return s;
}

inline std::string shortRecord(const game::AdsEvent& e) {
    std::string s = e.provider.value_or("-") + "|" + e.type.value_or("-") + "|" + e.phase.value_or("-");
    if (e.amount) {
        const double a = *e.amount;
        s += "|amount=" + (a == static_cast<double>(static_cast<int64_t>(a))
                               ? std::to_string(static_cast<int64_t>(a))
                               : nlohmann::json(a).dump());
    }
    if (!e.data.is_null()) s += "|data=" + e.data.dump();
    if (!e.response.is_null()) s += "|response=" + e.response.dump();
    return s;
}

struct AdapterRun {
    explicit AdapterRun(platform::ads::AdSimSettings settings = quickSettings())
        : networks({clock, display, &log, std::move(settings)}), env{networks, mopubSettings(),
                                                                     [] { return int64_t{1700000000}; }} {
        log.setClock([this] { return clock.nowMs(); });
        connection = dispatcher.connect([this](const game::AdsEvent& e) { events.push_back(e); });
    }

    static game::MopubAdapterSettings mopubSettings() {
        game::MopubAdapterSettings s;
        s.units["android"] = {std::string(32, 'a'), std::string(32, 'b')};
        s.units["amazon"] = {std::string(32, 'c'), std::string(32, 'd')};
        s.tapjoySdkKey = std::string(60, 'T');
        s.pangleAppId = "1234567";
        return s;
    }

    game::AdProviderOptions options(std::map<std::string, std::string> keys = {}, bool debug = false) {
        game::AdProviderOptions o;
        o.dispatcher = &dispatcher;
        o.platform = "android";
        o.consent = true;
        o.vendor = "comandroidvending";
        o.id = "app-id";
        o.userId = "user-7";
        o.keys = std::move(keys);
        o.debug = debug;
        return o;
    }

    // The adapter module's adapter, made the way the mediation makes it.
    template <typename Adapter> std::unique_ptr<Adapter> make(const std::string& key) {
        auto made = game::adProviderModules().at("helpers/adsProviders/" + key)(env);
        return std::unique_ptr<Adapter>(static_cast<Adapter*>(made.release()));
    }

    std::vector<std::string> records() const {
        std::vector<std::string> out;
        for (auto& e : events)
            out.push_back(shortRecord(e));
        return out;
    }
    // The SDK calls of one kind, with what they were given.
    std::vector<nlohmann::json> calls(const std::string& sdk, const std::string& call) const {
        std::vector<nlohmann::json> out;
        for (auto& e : log.entries())
            if (e["source"] == sdk && e["call"] == call) out.push_back(e["details"]);
        return out;
    }
    // One field of each SDK call of one kind ("" where absent).
    std::vector<std::string> callField(const std::string& sdk, const std::string& call,
                                       const char* field) const {
        std::vector<std::string> out;
        for (auto& d : calls(sdk, call))
            out.push_back(d.contains(field) ? d[field].get<std::string>() : "");
        return out;
    }

    platform::ads::ManualAdScheduler clock;
    platform::ads::HeadlessAdDisplay display;
    engine::sim::PlatformLog log{engine::sim::PlatformLog::Entries::Kept};
    platform::ads::AdNetworks networks;
    game::AdAdapterEnvironment env;
    game::AdsEventDispatcher dispatcher;
    std::vector<game::AdsEvent> events;
    engine::ScopedConnection connection;
};

// What reaches standard output while it is alive.
class ConsoleCapture {
public:
    ConsoleCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~ConsoleCapture() { std::cout.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(buffer_.str());
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

private:
    std::ostringstream buffer_;
    std::streambuf* old_;
};

inline nlohmann::json report(std::initializer_list<std::pair<const std::string, nlohmann::json>> fields) {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : fields)
        j[k] = v;
    return j;
}

// A report sequence an SDK stand-in gives an adapter, and the records it should become.
struct Sequence {
    const char* name;
    std::vector<nlohmann::json> reports;
    std::vector<std::string> records;
};

// A report with its phase and, when given, its ad type.
inline nlohmann::json phase(const char* p, const char* type = nullptr) {
    nlohmann::json j = {{"phase", p}};
    if (type) j["type"] = type;
    return j;
}

} // namespace adstest
