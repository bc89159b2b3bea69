/*
 * Checks the settings file in the resource folder and the tables that makeGameConfig builds from
 * it. Tests that need real values load the file afresh through a shared helper, so no test depends
 * on another or on their order. The first test holds each value to a written form; the table tests
 * then compare ids with the loaded settings, not with literals, so a replaced key of the same form
 * passes everywhere. Names, row order and platform gaps are literals here and must change along
 * with the tables.
 */
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempDir.hpp"
#include "game/helpers/buildSettings.hpp"
#include "game/helpers/gameSettings.hpp"
#include "engine/ResourceDir.hpp"

using namespace game;
using testing::ElementsAre;

namespace {

// Keeps the order of the rows, so an ElementsAre on the result checks order and count as well as
// the names.
std::vector<std::string> names(const std::vector<PageRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.name);
    return out;
}

// The check inside is non-fatal: if loading reports a problem, the calling test is marked failed
// but still runs on with the settings that came back.
BuildSettings shipped() {
    auto loaded = loadBuildSettings(std::string(PLINKORA_RESOURCE_DIR) + "/settings.json");
    EXPECT_EQ(loaded.problem, "");
    return loaded.settings;
}

} // namespace

TEST(BuildSettingsFile, EveryValueHasTheFormItsServiceExpects) {
    const BuildSettings s = shipped();
    const struct {
        const char* what;
        // A reference into s, which therefore has to be declared before this table and outlive it.
        const std::string& value;
        const char* pattern;
    } forms[] = {
        {"analytics game key", s.analyticsGameKey, "[0-9a-f]{32}"},
        {"analytics game secret", s.analyticsGameSecret, "[0-9a-f]{40}"},
        {"attribution key", s.tenjinApiKey, "[A-Z0-9]{32}"},
        {"push app id", s.pushAppId, "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"},
        {"push sender", s.pushSenderId, "[0-9]{12}"},
        {"mopub id", s.mopubId, "[0-9a-f]{8}"},
        {"ironsource id", s.ironsourceId, "[0-9a-f]{8}"},
        {"appodeal id", s.appodealId, "[0-9a-f]{48}"},
        {"backend key", s.backendApiKey, "[A-Za-z0-9]{12}"},
        {"backend secret", s.backendApiSecret, "[A-Za-z0-9]{32}"},
        {"game privacy", s.gamePrivacyUrl, "https://.+"},
        {"appodeal privacy", s.appodealPrivacyUrl, "https://.+"},
        {"mopub privacy", s.mopubPrivacyUrl, "https://.+"},
        {"application id", s.applicationId, "[a-z][a-z0-9_]*(\\.[a-z][a-z0-9_]*)+"},
    };
    // regex_match needs the whole value to fit, so "[0-9]{12}" refuses 13 digits as well as 11. A
    // failure prints only the label, which keeps the value itself out of the test log.
    for (const auto& f : forms)
        EXPECT_TRUE(std::regex_match(f.value, std::regex(f.pattern))) << f.what;
}

TEST(BuildSettingsFile, AMissingOrBrokenFileLeavesTheValuesEmptyAndNamesNoSecret) {
    hubtest::TempDir dir;
    // The file has not been written yet, so this is the missing case.
    auto missing = loadBuildSettings(dir.file("settings.json"));
    EXPECT_NE(missing.problem, "");
    EXPECT_EQ(missing.settings.analyticsGameKey, "");

    // The number 42 stands where text is expected. That one value stays empty and is reported by
    // its dotted path, while the good gameKey beside it is still taken.
    dir.write("settings.json", R"({"analytics": {"gameKey": "0123456789abcdef0123456789abcdef"},
                                   "backend": {"apiSecret": 42}})");
    auto partial = loadBuildSettings(dir.file("settings.json"));
    EXPECT_EQ(partial.settings.analyticsGameKey, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(partial.settings.backendApiSecret, "");
    EXPECT_THAT(partial.problem, testing::HasSubstr("backend.apiSecret"));
    // The key is these 16 characters twice over, so even half of it quoted in the message would be
    // caught.
    EXPECT_THAT(partial.problem, testing::Not(testing::HasSubstr("0123456789abcdef")));

    // Valid JSON, but an array at the top instead of an object, must be reported too.
    dir.write("settings.json", "[]");
    EXPECT_NE(loadBuildSettings(dir.file("settings.json")).problem, "");
}

TEST(ConfigTables, IconPacksGiveThePackAndAvatarIdsInOrder) {
    const GameConfig c = makeGameConfig(shipped());
    std::vector<std::string> codes;
    std::vector<int> bases;
    for (const auto& item : c.storeItems) {
        codes.push_back(item.code);
        bases.push_back(item.imageBase);
    }
    EXPECT_THAT(codes, ElementsAre("monsters2019", "hearts2019", "eggs2019", "cats2019", "animals2019",
                                   "robots2019"));
    // Both lists are filled in the same pass, so positions pair up: the third pack, eggs2019, has
    // base 300.
    EXPECT_THAT(bases, ElementsAre(100, 200, 300, 400, 500, 600));
}

TEST(ConfigTables, PerPlatformRowsAndTheirGaps) {
    const BuildSettings s = shipped();
    const GameConfig c = makeGameConfig(s);
    EXPECT_EQ(c.notificationTypeFor("amazon"), "kindle");
    EXPECT_EQ(c.notificationTypeFor("android"), "FCM");
    EXPECT_EQ(c.notificationTypeFor("ios"), "FCM");
    EXPECT_EQ(c.notificationTypeFor("simulator"), std::nullopt);

    for (const char* p : {"android", "amazon", "simulator"}) {
        auto keys = c.analyticsIdsFor(p);
        // Fatal, because the lines below dereference keys.
        ASSERT_TRUE(keys) << p;
        EXPECT_EQ(keys->gameKey, s.analyticsGameKey);
        EXPECT_EQ(keys->gameSecret, s.analyticsGameSecret);
    }
    EXPECT_FALSE(c.analyticsIdsFor("ios"));

    for (const char* p : {"ios", "android", "amazon"})
        EXPECT_EQ(c.tenjinFor(p), s.tenjinApiKey) << p;
    EXPECT_EQ(c.tenjinFor("simulator"), std::nullopt);
}

TEST(ConfigTables, AdProvidersPerPlatform) {
    const BuildSettings s = shipped();
    const GameConfig c = makeGameConfig(s);
    const struct {
        const char* platform;
        const char* provider;
        std::string id;
    } rows[] = {{"amazon", "mopub", s.mopubId},
                {"android", "mopub", s.mopubId},
                {"ios", "ironsource", s.ironsourceId},
                {"simulator", "appodeal", s.appodealId},
                {"ios-old", "appodeal", s.appodealId}};
    // With the lookups of five different platforms below, the equal size shows that the table
    // holds no further platform.
    EXPECT_EQ(c.adProviders.size(), std::size(rows));
    for (const auto& r : rows) {
        // at() throws for an absent platform, which fails the test instead of adding an empty
        // entry.
        const auto& list = c.adProviders.at(r.platform);
        ASSERT_EQ(list.size(), 1u) << r.platform;
        EXPECT_EQ(list[0].provider, r.provider);
        EXPECT_EQ(list[0].id, r.id);
        EXPECT_TRUE(list[0].keys.empty());
        EXPECT_FALSE(list[0].debug);
    }
}

TEST(ConfigTables, PageTables) {
    const BuildSettings s = shipped();
    const GameConfig c = makeGameConfig(s);
    EXPECT_EQ(c.settings.options.rowHeight, 75);
    EXPECT_THAT(names(c.settings.rows()), ElementsAre("sound", "targetedAds", "gdprcoppa", "doNotSell"));
    for (const auto& row : c.settings.rows()) {
        EXPECT_EQ(row.type, "switch");
        EXPECT_FALSE(row.url || row.platform) << row.name;
    }

    EXPECT_EQ(c.privacy.options.rowHeight, 100);
    const auto privacy = c.privacy.rows();
    EXPECT_THAT(names(privacy), ElementsAre("game_privacy", "APPODEAL_CONSENT", "MOPUB_CONSENT"));
    EXPECT_EQ(privacy[0].url, s.gamePrivacyUrl);
    EXPECT_EQ(privacy[1].url, s.appodealPrivacyUrl);
    EXPECT_EQ(privacy[2].url, s.mopubPrivacyUrl);
    // The first row lists all four platforms, and the other two split them: ios and amazon in one,
    // android and simulator in the other. A platform is thus named by exactly two rows.
    EXPECT_THAT(*privacy[0].platform, ElementsAre("android", "simulator", "ios", "amazon"));
    EXPECT_THAT(*privacy[1].platform, ElementsAre("ios", "amazon"));
    EXPECT_THAT(*privacy[2].platform, ElementsAre("android", "simulator"));
    for (const auto& row : privacy)
        EXPECT_EQ(row.type, "text");

    EXPECT_EQ(c.leaderboard.options.rowHeight, 100);
    EXPECT_EQ(c.leaderboard.options.leaderboardName, "top_score");
    EXPECT_TRUE(c.leaderboard.data.empty());
    EXPECT_EQ(c.timedLeaderboard.options.rowHeight, 100);
    EXPECT_EQ(c.timedLeaderboard.options.leaderboardName, "match_game");
    EXPECT_TRUE(c.timedLeaderboard.data.empty());
    EXPECT_FALSE(c.settings.options.leaderboardName);
}

TEST(ConfigTables, TheNineteenNameWords) {
    // Default settings are enough, as the words do not come from the settings file. Accented words
    // are compared byte by byte, so this source and the table must use the same encoding.
    const GameConfig c = makeGameConfig(BuildSettings{});
    EXPECT_THAT(c.usernames, ElementsAre("manzana", "aguacate", "banana", "arándano", "chirimoya", "cereza",
                                         "toronja", "coco", "pepino", "dátil", "higo", "melón", "uva",
                                         "limón", "mango", "naranja", "papaya", "melocotón", "pera"));
}
