// The push registration module over the engine's notification service stand-in.
#include <gtest/gtest.h>

#include "engine/Runtime.hpp"
#include "engine/sim/PlatformLog.hpp"
#include "game/helpers/notification.hpp"

using nlohmann::json;

namespace {

// Runs a game::Notification over a platform::push::NotificationService made by the module's own
// factory, with the device's platform name chosen by each test. The tests call init() first and
// then read what the listener heard, run the runtime forward, or hand events to the service
// directly. The service works on references to log and runtime, so both are declared before module
// and outlive it on destruction. The service pointer is borrowed: the factory gives ownership
// away.
struct Fixture {
    explicit Fixture(const std::string& platformName) : runtime(config(platformName)) {
        // The raw pointer is noted before the unique_ptr leaves the factory, so service stays null
        // until the module has called it.
        module = std::make_unique<game::Notification>(platformName, [this] {
            auto s = std::make_unique<platform::push::NotificationService>(runtime, log);
            service = s.get();
            return s;
        });
    }
    static engine::RuntimeConfig config(const std::string& platformName) {
        engine::RuntimeConfig c;
        c.device.platformName = platformName;
        c.device.environment = "device";
        c.device.deviceId = "phone-1";
        return c;
    }
    void init() {
        module->init([this](const game::NotifyEvent& e) {
            heard.push_back(e);
            // The token is copied at the moment of each event, because reading deviceToken after
            // init() could not show whether it was set before the listener ran.
            tokenWhenHeard.push_back(module->deviceToken);
        });
    }

    engine::sim::PlatformLog log{engine::sim::PlatformLog::Entries::Kept};
    engine::Runtime runtime;
    platform::push::NotificationService* service = nullptr;
    std::unique_ptr<game::Notification> module;
    std::vector<game::NotifyEvent> heard;
    std::vector<std::optional<std::string>> tokenWhenHeard;
};

} // namespace

TEST(Notification, OffIosTheTokenIsReadAndARegistrationRecordComesInsideInit) {
    for (const char* platformName : {"android", "linux"}) {
        Fixture f(platformName);
        f.init();
        // The runtime has not been run yet, so the one record must have come from inside init()
        // itself.
        ASSERT_EQ(f.heard.size(), 1u) << platformName;
        EXPECT_EQ(f.heard[0].name, "notify");
        EXPECT_EQ(f.heard[0].type, "remoteRegistration");
        EXPECT_TRUE(f.heard[0].data.is_null());
        ASSERT_TRUE(f.tokenWhenHeard[0]) << "the token is known when the listener hears the record";
        EXPECT_EQ(f.module->deviceToken, f.service->getDeviceToken());
        for (const auto& e : f.log.entries())
            EXPECT_NE(e["call"], "registerForPushNotifications") << platformName;
    }
}

TEST(Notification, OnIosTheTokenComesWithTheEnginesRegistrationEvent) {
    Fixture f("ios");
    f.init();
    EXPECT_TRUE(f.heard.empty());
    EXPECT_FALSE(f.module->deviceToken);
    const auto entries = f.log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["call"], "registerForPushNotifications");
    EXPECT_EQ(entries[0]["details"]["options"], json({{"useFCM", true}}));

    // Running slightly past kRegistrationMs makes sure the registration event has come due.
    f.runtime.runFor(platform::push::NotificationService::kRegistrationMs + 20);
    ASSERT_EQ(f.heard.size(), 1u);
    EXPECT_EQ(f.heard[0].type, "remoteRegistration");
    ASSERT_TRUE(f.heard[0].data.is_object());
    EXPECT_EQ(f.heard[0].data["token"], *f.module->deviceToken);
}

TEST(Notification, EveryEngineEventIsRelayedWithItsTypeAndALaterRegistrationReplacesTheToken) {
    Fixture f("android");
    f.init();
    const json events[] = {
        {{"type", "remote"}, {"alert", "Come back!"}},
        {{"type", "local"}, {"custom", {{"k", 1}}}},
        {{"type", "remoteRegistration"}, {"token", "second-token"}},
        {{"type", "somethingNew"}},
    };
    for (const auto& e : events)
        f.service->deliver(e);
    // One record comes from init() and four from deliver(), so heard[i + 1] belongs to events[i].
    ASSERT_EQ(f.heard.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f.heard[i + 1].type, events[i]["type"]);
        EXPECT_EQ(f.heard[i + 1].data, events[i]);
    }
    // The token came with the third event; the one after it carries none and must leave it alone.
    EXPECT_EQ(f.module->deviceToken, "second-token");

    // The network listener relays without touching the token.
    f.module->networkListener({{"type", "remoteRegistration"}, {"token", "third"}});
    EXPECT_EQ(f.heard.back().type, "remoteRegistration");
    EXPECT_EQ(f.module->deviceToken, "second-token");
}
