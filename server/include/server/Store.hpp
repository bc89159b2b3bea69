// The game backend's records in SQLite: players (one per device id) with their display name,
// balance, profile and session token digest; best scores per leaderboard; timed-game logs; push
// registrations. Every statement is prepared once and takes its values through bound parameters.
// Thread-safe (one lock around the one connection). Owned by the Service for as long as it runs;
// the file outlives it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace server {

struct Player {
    std::string id;
    std::string displayName;
    int64_t currency1 = 0;
    nlohmann::json profile = nlohmann::json::object();
    int64_t wins = 0;
};

struct DeviceSignIn {
    Player player;
    bool newPlayer = false;
    std::string authToken; // handed to the player once; only its digest is kept
};

struct LeaderboardEntry {
    std::string userId;
    std::string userName;
    int64_t rank = 0; // 1 + the number of players with a higher score, so equal scores share a rank
    int64_t score = 0;
    int64_t wins = 0;
    std::optional<int64_t> avatarNum; // from the player's stored profile
};

struct StoreOptions {
    int64_t startingBalance = 0;
};

class Store {
public:
    // Opens or creates the database. Throws std::runtime_error when the file cannot be used.
    explicit Store(const std::string& path, StoreOptions options = {});
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    static const std::vector<std::string>& leaderboards(); // "top_score", "match_game"
    static bool isLeaderboard(std::string_view code);
    static nlohmann::json defaultProfile();

    // Finds or creates the device's player and issues a fresh session token.
    DeviceSignIn signInDevice(const std::string& deviceId, const std::string& deviceOS,
                              const std::optional<std::string>& displayName);
    std::optional<std::string> playerForToken(const std::string& token);
    std::optional<Player> player(const std::string& playerId);

    void setDisplayName(const std::string& playerId, const std::string& name);
    // Keeps the best: returns whether the score became the player's best on that leaderboard.
    bool recordScore(const std::string& leaderboard, const std::string& playerId, int64_t score);
    void storeProfile(const std::string& playerId, const nlohmann::json& profile);
    void storeTimedGameLog(const std::string& playerId, const nlohmann::json& log);
    void registerPush(const std::string& playerId, const std::string& deviceOS, const std::string& pushId);

    std::vector<LeaderboardEntry> top(const std::string& leaderboard, int64_t count);
    // Changes whenever what top() gives for up to 100 entries may have changed.
    uint64_t listingVersion(const std::string& leaderboard);
    std::optional<LeaderboardEntry> entry(const std::string& leaderboard, const std::string& playerId);

    std::vector<nlohmann::json> timedGameLogs(const std::string& playerId);
    std::vector<std::string> pushIds(const std::string& playerId);
    int64_t playerCount();

    // Load tests: adds players with a score on every leaderboard, in one transaction.
    void addSyntheticPlayers(int64_t count, uint32_t seed);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::mutex mutex_;
};

} // namespace server
