/*
 * Builds the configuration tables and converts list rows between PageRow and JSON. Page data is
 * held as JSON so that a page can carry either typed rows or stored leaderboard entries; page()
 * writes rows in that form and rows() reads them back. The per-platform tables are plain maps, and
 * a platform without a row is a normal case that the lookups report as nullopt. Build settings are
 * copied in, so the result does not depend on them afterwards.
 */
#include "game/helpers/gameSettings.hpp"

#include "game/helpers/buildSettings.hpp"

namespace game {

void to_json(nlohmann::json& j, const AdProviderEntry& e) {
    // The output includes the network id, which is a secret, so this JSON must not be logged.
    j = {{"provider", e.provider}, {"id", e.id}, {"keys", e.keys}, {"debug", e.debug}};
}

void to_json(nlohmann::json& j, const PageRow& row) {
    j = {{"name", row.name}, {"type", row.type}};
    // An absent option leaves its key out instead of writing null, and from_json turns the missing
    // key back into an empty option.
    if (row.url) j["url"] = *row.url;
    if (row.platform) j["platform"] = *row.platform;
}

void from_json(const nlohmann::json& j, PageRow& row) {
    // A missing name or type becomes empty, but one that is present with a non-string value makes
    // value() throw.
    row.name = j.value("name", "");
    row.type = j.value("type", "");
    // Cleared first, so a reused row cannot keep an old address or platform list when the JSON has
    // none.
    row.url.reset();
    row.platform.reset();
    if (auto u = j.find("url"); u != j.end() && u->is_string()) row.url = u->get<std::string>();
    // A value that is not an array is ignored, but an array holding a non-string element throws.
    if (auto p = j.find("platform"); p != j.end() && p->is_array())
        row.platform = p->get<std::vector<std::string>>();
}

std::vector<PageRow> PageConfig::rows() const {
    std::vector<PageRow> out;
    for (const auto& item : data)
        if (item.is_object()) out.push_back(item.get<PageRow>());
    return out;
}

namespace {

// Returns a copy, and uses find rather than operator[], which would not compile on a const map.
template <typename T>
std::optional<T> rowOf(const std::map<std::string, T>& table, const std::string& platform) {
    auto found = table.find(platform);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

PageConfig page(int rowHeight, std::vector<PageRow> rows, std::optional<std::string> leaderboardName = {}) {
    PageConfig config;
    config.options.rowHeight = rowHeight;
    config.options.leaderboardName = std::move(leaderboardName);
    // The push converts each row through to_json. With no rows, data stays the empty array it
    // starts as, not null, which is what the leaderboard pages begin with.
    for (const auto& row : rows)
        config.data.push_back(row);
    return config;
}

} // namespace

std::optional<AnalyticsKeys> GameConfig::analyticsIdsFor(const std::string& platform) const {
    return rowOf(analyticsIds, platform);
}
std::optional<std::string> GameConfig::tenjinFor(const std::string& platform) const {
    return rowOf(tenjin, platform);
}
std::optional<std::string> GameConfig::notificationTypeFor(const std::string& platform) const {
    return rowOf(notificationType, platform);
}

GameConfig makeGameConfig(const BuildSettings& s) {
    GameConfig c;
    // The bases lie 100 apart, which keeps each pack's ten avatar ids clear of the next pack's.
    c.storeItems = {{"monsters2019", 100}, {"hearts2019", 200},  {"eggs2019", 300},
                    {"cats2019", 400},     {"animals2019", 500}, {"robots2019", 600}};

    // There is no "simulator" row, so notificationTypeFor("simulator") gives nullopt.
    c.notificationType = {{"amazon", "kindle"}, {"android", "FCM"}, {"ios", "FCM"}};

    const AnalyticsKeys keys{s.analyticsGameKey, s.analyticsGameSecret};
    // Leaving "ios" out is what keeps analytics unstarted there: the lookup gives nullopt, and the
    // analytics module's init returns without keys.
    c.analyticsIds = {{"android", keys}, {"amazon", keys}, {"simulator", keys}};

    // The two empty braces are the address and the platform list, which switch rows do not have.
    c.settings = page(75, {{"sound", "switch", {}, {}},
                           {"targetedAds", "switch", {}, {}},
                           {"gdprcoppa", "switch", {}, {}},
                           {"doNotSell", "switch", {}, {}}});
    c.privacy = page(
        100,
        {{"game_privacy", "text", s.gamePrivacyUrl,
          std::vector<std::string>{"android", "simulator", "ios", "amazon"}},
         {"APPODEAL_CONSENT", "text", s.appodealPrivacyUrl, std::vector<std::string>{"ios", "amazon"}},
         {"MOPUB_CONSENT", "text", s.mopubPrivacyUrl, std::vector<std::string>{"android", "simulator"}}});
    // The second argument is an empty row list; the third names the board.
    c.leaderboard = page(100, {}, "top_score");
    c.timedLeaderboard = page(100, {}, "match_game");

    c.usernames = {"manzana", "aguacate", "banana", "arándano",  "chirimoya", "cereza", "toronja",
                   "coco",    "pepino",   "dátil",  "higo",      "melón",     "uva",    "limón",
                   "mango",   "naranja",  "papaya", "melocotón", "pera"};

    c.tenjin = {{"ios", s.tenjinApiKey}, {"android", s.tenjinApiKey}, {"amazon", s.tenjinApiKey}};

    // Makes a list of exactly one network, with no placement ids and debug off. The table's type
    // allows several entries for a platform.
    auto entry = [](const char* provider, const std::string& id) {
        return std::vector<AdProviderEntry>{AdProviderEntry{provider, id, {}, false}};
    };
    c.adProviders = {{"amazon", entry("mopub", s.mopubId)},
                     {"android", entry("mopub", s.mopubId)},
                     {"ios", entry("ironsource", s.ironsourceId)},
                     {"simulator", entry("appodeal", s.appodealId)},
                     // Kept from an earlier set-up; no platform takes this key.
                     {"ios-old", entry("appodeal", s.appodealId)}};
    return c;
}

} // namespace game
