// The stand-ins of the outside services on a device without a network: analytics keeps its events
// and sends them once the network is back, attribution and push wait to reach their servers, and
// the store's review prompt never gets ready. Read back from the platform log.
#include <fstream>

#include <gtest/gtest.h>

#include "../hub/TempDir.hpp"
#include "engine/Runtime.hpp"
#include "engine/sim/PlatformLog.hpp"
#include "platform/analytics/AnalyticsSdk.hpp"
#include "platform/attribution/Attribution.hpp"
#include "platform/push/PushNotifications.hpp"
#include "platform/storeReview/StoreReview.hpp"

using nlohmann::json;

namespace {

// A platform log written to a file of its own, read back line by line.
struct Log {
    Log() {
        std::string error;
        EXPECT_TRUE(log.openFile(dir.file("platform.log"), error)) << error;
    }
    std::vector<json> entries() const {
        std::vector<json> out;
        std::ifstream in(dir.file("platform.log"));
        for (std::string line; std::getline(in, line);)
            out.push_back(json::parse(line));
        return out;
    }
    std::vector<std::string> calls(const std::string& source) const {
        std::vector<std::string> out;
        for (const auto& e : entries())
            if (e["source"] == source) out.push_back(e["call"]);
        return out;
    }
    hubtest::TempDir dir;
    engine::sim::PlatformLog log;
};

} // namespace

TEST(OfflineStandIns, AnalyticsKeepsItsEventsUntilTheNetworkIsBack) {
    engine::NetworkReachability network(false);
    Log log;
    platform::analytics::AnalyticsSdk sdk(log.log, "21.04.01", &network);
    sdk.addDesignEvent("early"); // before the start: dropped, not kept
    sdk.initialize("key", "secret");
    sdk.addDesignEvent("scene:menu");
    sdk.addErrorEvent(platform::analytics::Severity::Error, "unhandledError:boom");
    EXPECT_EQ(sdk.queued(), 2u);
    network.set(std::nullopt); // a device that cannot tell is taken as connected
    EXPECT_EQ(sdk.queued(), 0u);
    sdk.addDesignEvent("scene:game");
    network.set(true);
    EXPECT_EQ(log.calls("analytics"),
              (std::vector<std::string>{"addDesignEvent", "initialize", "addDesignEvent", "addErrorEvent",
                                        "sendQueued", "addDesignEvent"}));
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0]["details"]["dropped"], "not initialized");
    EXPECT_EQ(entries[2]["details"]["queued"], "offline");
    EXPECT_EQ(entries[4]["details"]["events"], 2);
    EXPECT_FALSE(entries[5]["details"].contains("queued"));
}

TEST(OfflineStandIns, AttributionAndPushReachTheirServersOnlyOnceTheNetworkIsBack) {
    for (bool offline : {false, true}) {
        engine::NetworkReachability network(!offline);
        Log log;
        platform::attribution::Attribution attribution(log.log, &network);
        platform::push::PushNotifications push(log.log, &network);
        attribution.init(nullptr, std::string(32, 'k'), true);
        push.init("0c2e7a4e-4b1a-4c53-9c1e-2f5d5c7f9a10", "123456789012", nullptr);
        EXPECT_EQ(attribution.connected(), !offline);
        EXPECT_EQ(push.registered(), !offline);
        network.set(true);
        network.set(false);
        network.set(true); // each reaches its server once
        // Online each reaches its server with the start; offline once, when the network is back.
        const std::vector<std::string> attributionCalls{"init", "connect"}, pushCalls{"init", "registered"};
        EXPECT_EQ(
            log.calls("attribution"),
            std::vector<std::string>(attributionCalls.begin(), attributionCalls.begin() + (offline ? 2 : 1)));
        EXPECT_EQ(log.calls("pushNotifications"),
                  std::vector<std::string>(pushCalls.begin(), pushCalls.begin() + (offline ? 2 : 1)));
        const auto entries = log.entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries[0]["details"].contains("waitingForNetwork"), offline);
    }
    // Without a key the attribution service never starts, online or not.
    engine::NetworkReachability network(false);
    Log log;
    platform::attribution::Attribution attribution(log.log, &network);
    attribution.init(nullptr, std::nullopt, true);
    network.set(true);
    EXPECT_EQ(log.calls("attribution"), (std::vector<std::string>{"init"}));
}

TEST(OfflineStandIns, TheReviewPromptIsNeverReadyOffline) {
    for (bool offline : {false, true}) {
        engine::Runtime runtime;
        runtime.setNetworkConnected(!offline);
        engine::sim::PlatformLog log;
        platform::storeReview::SimulatedStoreReview review(runtime, &log, false);
        int ready = 0;
        review.init([&](const platform::storeReview::ReviewEvent& e) { ready += e.status == "ready"; });
        runtime.runFor(1000);
        EXPECT_EQ(ready, offline ? 0 : 1) << offline;
    }
}
