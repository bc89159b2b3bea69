/*
 * Checks which addresses the simulator agrees to open and what its system calls leave in the
 * platform log. The first test puts a table of addresses straight to the check; the second sends
 * calls through a service object that opens no browser and reads the kept entries back in call
 * order.
 */
#include <gtest/gtest.h>

#include "engine/sim/SimSystemServices.hpp"

namespace {

using namespace engine::sim;

TEST(SimSystemServices, OnlyWebAndMailAddressesLeaveTheApp) {
    // The scheme may be in capitals but needs something after it, and a line break spoils even a
    // web address.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:support@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"https://", false},
        {"", false},
        {"https://example.com/\nrm -rf", false},
        {"ftp://example.com", false},
    };
    for (auto [url, allowed] : cases)
        EXPECT_EQ(isOpenableUrl(url), allowed) << url;
}

TEST(SimSystemServices, HeadlessCallsOnlyReachThePlatformLog) {
    PlatformLog log{PlatformLog::Entries::Kept};
    SimSystemServices system(log, /*openInBrowser=*/false);
    EXPECT_TRUE(system.openURL("https://example.com"));
    EXPECT_FALSE(system.openURL("file:///etc/passwd"));
    system.setStatusBarHidden(true);
    system.setSystemUiVisibility("immersiveSticky");
    auto lines = log.entries();
    // The refused address is logged too, so four calls give four entries.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["details"], (nlohmann::json{{"url", "https://example.com"}, {"opened", true}}));
    EXPECT_EQ(lines[1]["details"]["opened"], false);
    EXPECT_EQ(lines[2]["call"], "setStatusBarHidden");
    EXPECT_EQ(lines[2]["details"]["hidden"], true);
    EXPECT_EQ(lines[3]["details"]["mode"], "immersiveSticky");
}

} // namespace
