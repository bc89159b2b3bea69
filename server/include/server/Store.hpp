// The game backend's records in SQLite: players (one per device id) with their display name,
// balance, profile and session token digest; best scores per leaderboard; timed-game logs; push
// registrations. Every statement is prepared once and takes its values through bound parameters.
//
// Writes never hold up reads. Every write goes to the store's one writer thread, which commits
// whatever is queued in one transaction, then refreshes the leaderboard heads the commit changed,
// and only then reports each write's outcome: a write is reported committed only once it is, and a
// read made after that sees it. Reads run on connections of their own (the file is in WAL mode), and
// the first 100 entries of a leaderboard come from its head in memory.
//
// Thread-safe. A write's callback runs on the writer thread and must not wait for another write.
// Owned by the Service for as long as it runs; destroying it commits what is queued and ends the
// writer. The file outlives it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
    std::function<void(const std::string&)> logger; // why a write failed; called from the writer thread
};

// How a queued write ended: true once committed, false when nothing of it was kept.
using Committed = std::function<void(bool committed)>;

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

    // Writes, queued; each callback is called once, from the writer thread.
    // Finds or creates the device's player and issues a fresh session token (nullopt: it failed).
    void signInDevice(const std::string& deviceId, const std::string& deviceOS,
                      const std::optional<std::string>& displayName,
                      std::function<void(std::optional<DeviceSignIn>)> done);
    void setDisplayName(const std::string& playerId, const std::string& name, Committed done);
    // Keeps the player's best score on that leaderboard.
    void recordScore(const std::string& leaderboard, const std::string& playerId, int64_t score,
                     Committed done);
    void storeProfile(const std::string& playerId, const nlohmann::json& profile, Committed done);
    void storeTimedGameLog(const std::string& playerId, const nlohmann::json& log, Committed done);
    void registerPush(const std::string& playerId, const std::string& deviceOS, const std::string& pushId,
                      Committed done);

    // The same writes, waiting for their commit; they throw std::runtime_error when it fails.
    DeviceSignIn signInDevice(const std::string& deviceId, const std::string& deviceOS,
                              const std::optional<std::string>& displayName);
    void setDisplayName(const std::string& playerId, const std::string& name);
    void recordScore(const std::string& leaderboard, const std::string& playerId, int64_t score);
    void storeProfile(const std::string& playerId, const nlohmann::json& profile);

    std::optional<std::string> playerForToken(const std::string& token);
    std::optional<Player> player(const std::string& playerId);

    std::vector<LeaderboardEntry> top(const std::string& leaderboard, int64_t count);
    // Changes whenever what top() gives for up to 100 entries may have changed.
    uint64_t listingVersion(const std::string& leaderboard);
    std::optional<LeaderboardEntry> entry(const std::string& leaderboard, const std::string& playerId);

    std::vector<nlohmann::json> timedGameLogs(const std::string& playerId);
    std::vector<std::string> pushIds(const std::string& playerId);
    int64_t playerCount();

    // Load tests: adds players with a score on every leaderboard, in one transaction; waits for it.
    void addSyntheticPlayers(int64_t count, uint32_t seed);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
