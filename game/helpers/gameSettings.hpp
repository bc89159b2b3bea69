// The game's configuration tables (`config`, module helpers/gameSettings): the tile icon packs, the
// per-platform keys and ids of the outside services, the tables of the four list pages, the words
// a display name is generated from and the ad networks of each platform. Made once by the context
// at start-up from the build settings, and kept for the run; only a leaderboard page's `data`
// changes afterwards (the sub-page puts the stored list there each time the page opens).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

struct BuildSettings;

// One tile icon pack: its code and its id, which is also the base of its ten avatars' ids.
struct StoreItem {
    std::string code;
    int imageBase = 0;
};

struct AnalyticsKeys {
    std::string gameKey;    // 32 lower-case hex digits (a secret)
    std::string gameSecret; // 40 lower-case hex digits (a secret)
};

struct AdProviderEntry {
    std::string provider;                    // the adapter's key: "mopub", "ironsource", "appodeal", ...
    std::string id;                          // the game's app id or key at that network (a secret)
    std::map<std::string, std::string> keys; // placement or unit ids by ad type
    bool debug = false;
};
void to_json(nlohmann::json& j, const AdProviderEntry& e);

// Keyed by platform ("android", "amazon", "ios", "simulator", plus the unused "ios-old").
using AdProviderTable = std::map<std::string, std::vector<AdProviderEntry>>;

// One row of a list page.
struct PageRow {
    std::string name; // the saved value of a switch row, and the stem of the row's text keys
    std::string type; // "switch" or "text"
    std::optional<std::string> url;
    std::optional<std::vector<std::string>> platform; // shown only on these platforms
};
void to_json(nlohmann::json& j, const PageRow& row);
void from_json(const nlohmann::json& j, PageRow& row);

struct PageOptions {
    int rowHeight = 0;                          // content units
    std::optional<std::string> leaderboardName; // leaderboard pages only
};

struct PageConfig {
    PageOptions options;
    // The rows in the order shown, each a PageRow as JSON; on the leaderboard pages an empty list
    // that the sub-page replaces with the stored list of leaderboard entries.
    nlohmann::json data = nlohmann::json::array();
    // The rows of a page built from PageRows (settings, privacy).
    std::vector<PageRow> rows() const;
};

struct GameConfig {
    std::vector<StoreItem> storeItems; // in the order the profile page offers them
    std::map<std::string, std::string> notificationType;
    std::map<std::string, AnalyticsKeys> analyticsIds;
    PageConfig settings, privacy, leaderboard, timedLeaderboard;
    std::vector<std::string> usernames; // UTF-8
    std::map<std::string, std::string> tenjin;
    AdProviderTable adProviders;

    // The row of a per-platform table, or nullopt when the platform has none.
    std::optional<AnalyticsKeys> analyticsIdsFor(const std::string& platform) const;
    std::optional<std::string> tenjinFor(const std::string& platform) const;
    std::optional<std::string> notificationTypeFor(const std::string& platform) const;
};

// The tables, with the keys, ids and addresses that the build settings supply.
GameConfig makeGameConfig(const BuildSettings& settings);

} // namespace game
