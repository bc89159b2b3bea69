#include "server/Store.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <shared_mutex>
#include <stdexcept>

#include <SQLiteCpp/SQLiteCpp.h>

#include "platform/backend/Protocol.hpp"

namespace server {

namespace protocol = platform::backend::protocol;

namespace {

constexpr int kSchemaVersion = 1;

const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id TEXT PRIMARY KEY,
  device_id TEXT NOT NULL UNIQUE,
  device_os TEXT NOT NULL,
  display_name TEXT NOT NULL,
  currency1 INTEGER NOT NULL,
  profile TEXT NOT NULL,
  avatar_num INTEGER,
  wins INTEGER NOT NULL DEFAULT 0,
  token_hash TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS players_token ON players(token_hash);
CREATE TABLE IF NOT EXISTS scores(
  leaderboard TEXT NOT NULL,
  player_id TEXT NOT NULL REFERENCES players(id),
  score INTEGER NOT NULL,
  achieved_at INTEGER NOT NULL,
  PRIMARY KEY(leaderboard, player_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_rank ON scores(leaderboard, score DESC, achieved_at, player_id);
CREATE TABLE IF NOT EXISTS timed_game_logs(
  id INTEGER PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id),
  received_at INTEGER NOT NULL,
  log TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS timed_game_logs_player ON timed_game_logs(player_id);
CREATE TABLE IF NOT EXISTS push_registrations(
  player_id TEXT NOT NULL REFERENCES players(id),
  push_id TEXT NOT NULL,
  device_os TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY(player_id, push_id)
) WITHOUT ROWID;
)sql";

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<int64_t> wholeField(const nlohmann::json& record, const char* name) {
    auto it = record.find(name);
    if (it == record.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
    return it->get<int64_t>();
}

// Resets a prepared statement when the call using it ends, whichever way it ends.
struct Use {
    SQLite::Statement& s;
    explicit Use(SQLite::Statement& statement) : s(statement) {}
    ~Use() {
        s.tryReset();
        try {
            s.clearBindings();
        } catch (...) {
        }
    }
};

} // namespace

struct Store::Impl {
    SQLite::Database db;
    StoreOptions options;
    SQLite::Statement playerByDevice, playerById, playerByToken, insertPlayer, setToken, setName, setProfile;
    SQLite::Statement upsertScore, topScores, ownScore, countAbove;
    SQLite::Statement insertLog, logsOf, upsertPush, pushOf, countPlayers;
    int64_t lastStamp = 0;

    // The head of each leaderboard, kept in memory: reads of it are most of the traffic and need no
    // SQL while nothing that shows in it has changed. Filled and emptied with the store's lock held.
    static constexpr int64_t kListedEntries = 100;
    struct Listing {
        bool valid = false;
        uint64_t version = 0;
        std::vector<LeaderboardEntry> entries;
    };
    std::map<std::string, Listing, std::less<>> listings;
    std::shared_mutex listingsMutex;

    static bool lists(const Listing& l, const std::string& playerId) {
        for (const auto& e : l.entries)
            if (e.userId == playerId) return true;
        return false;
    }

    // A change the listing cannot rule out showing in it: the listing goes, and its version moves on.
    void forgetListingsWith(const std::string& playerId) {
        std::unique_lock lock(listingsMutex);
        for (const auto& code : leaderboards()) {
            auto& l = listings[code];
            if (l.valid && !lists(l, playerId)) continue;
            l.valid = false;
            ++l.version;
        }
    }

    void scoreChanged(const std::string& leaderboard, const std::string& playerId, int64_t score) {
        std::unique_lock lock(listingsMutex);
        auto& l = listings[leaderboard];
        if (l.valid && int64_t(l.entries.size()) >= kListedEntries && score < l.entries.back().score &&
            !lists(l, playerId))
            return;
        l.valid = false;
        ++l.version;
    }

    std::optional<std::vector<LeaderboardEntry>> listed(const std::string& leaderboard, int64_t count) {
        std::shared_lock lock(listingsMutex);
        auto it = listings.find(leaderboard);
        if (it == listings.end() || !it->second.valid) return std::nullopt;
        const auto& entries = it->second.entries;
        return std::vector<LeaderboardEntry>(
            entries.begin(), entries.begin() + std::min<int64_t>(count, int64_t(entries.size())));
    }

    std::vector<LeaderboardEntry> queryTop(const std::string& leaderboard, int64_t count);

    // Orders equal scores by who reached them first: strictly increasing, even within one
    // millisecond or should the clock step back.
    int64_t nextStamp() {
        lastStamp = std::max(nowMs(), lastStamp + 1);
        return lastStamp;
    }

    Impl(const std::string& path, StoreOptions o)
        : db(open(path)), options(o),
          playerByDevice(
              db, "SELECT id, display_name, currency1, profile, wins FROM players WHERE device_id = ?"),
          playerById(db, "SELECT id, display_name, currency1, profile, wins FROM players WHERE id = ?"),
          playerByToken(db, "SELECT id FROM players WHERE token_hash = ?"),
          insertPlayer(db, "INSERT INTO players(id, device_id, device_os, display_name, currency1, profile, "
                           "avatar_num, wins, token_hash, created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          setToken(db, "UPDATE players SET token_hash = ?, device_os = ? WHERE id = ?"),
          setName(db, "UPDATE players SET display_name = ? WHERE id = ?"),
          setProfile(db, "UPDATE players SET profile = ?, avatar_num = ?, wins = ? WHERE id = ?"),
          upsertScore(db, "INSERT INTO scores(leaderboard, player_id, score, achieved_at) VALUES(?, ?, ?, ?) "
                          "ON CONFLICT(leaderboard, player_id) DO UPDATE SET score = excluded.score, "
                          "achieved_at = excluded.achieved_at WHERE excluded.score > scores.score"),
          topScores(db, "SELECT s.player_id, p.display_name, s.score, p.wins, p.avatar_num FROM scores s "
                        "JOIN players p ON p.id = s.player_id WHERE s.leaderboard = ? "
                        "ORDER BY s.score DESC, s.achieved_at, s.player_id LIMIT ?"),
          ownScore(db, "SELECT s.score, p.display_name, p.wins, p.avatar_num FROM scores s "
                       "JOIN players p ON p.id = s.player_id WHERE s.leaderboard = ? AND s.player_id = ?"),
          countAbove(db, "SELECT COUNT(*) FROM scores WHERE leaderboard = ? AND score > ?"),
          insertLog(db, "INSERT INTO timed_game_logs(player_id, received_at, log) VALUES(?, ?, ?)"),
          logsOf(db, "SELECT log FROM timed_game_logs WHERE player_id = ? ORDER BY id"),
          upsertPush(db, "INSERT INTO push_registrations(player_id, push_id, device_os, updated_at) "
                         "VALUES(?, ?, ?, ?) ON CONFLICT(player_id, push_id) DO UPDATE SET "
                         "device_os = excluded.device_os, updated_at = excluded.updated_at"),
          pushOf(db,
                 "SELECT push_id FROM push_registrations WHERE player_id = ? ORDER BY updated_at, push_id"),
          countPlayers(db, "SELECT COUNT(*) FROM players") {
        lastStamp = db.execAndGet("SELECT COALESCE(MAX(achieved_at), 0) FROM scores").getInt64();
    }

    static SQLite::Database open(const std::string& path) {
        SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX);
        db.setBusyTimeout(5000);
        // WAL with NORMAL sync: a crash can lose the last commits but never leaves a broken file.
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("PRAGMA synchronous = NORMAL");
        db.exec("PRAGMA foreign_keys = ON");
        const int version = db.execAndGet("PRAGMA user_version").getInt();
        if (version > kSchemaVersion)
            throw std::runtime_error("the database was written by a newer version of the service");
        SQLite::Transaction tx(db);
        db.exec(kSchema);
        db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
        tx.commit();
        return db;
    }

    Player readPlayer(SQLite::Statement& s) {
        Player p;
        p.id = s.getColumn(0).getString();
        p.displayName = s.getColumn(1).getString();
        p.currency1 = s.getColumn(2).getInt64();
        // Written only after validation; should the file have been edited into something unreadable, the
        // player still signs in with a default profile and the stored text stays as it is.
        auto profile = protocol::parseFrame(s.getColumn(3).getString());
        p.profile = profile && profile->is_object() ? std::move(*profile) : defaultProfile();
        p.wins = s.getColumn(4).getInt64();
        return p;
    }

    std::optional<Player> findPlayer(SQLite::Statement& s, const std::string& key) {
        Use use(s);
        s.bind(1, key);
        if (!s.executeStep()) return std::nullopt;
        return readPlayer(s);
    }

    static void bindOptional(SQLite::Statement& s, int index, const std::optional<int64_t>& value) {
        if (value)
            s.bind(index, *value);
        else
            s.bind(index);
    }
};

Store::Store(const std::string& path, StoreOptions options) {
    try {
        impl_ = std::make_unique<Impl>(path, options);
    } catch (const SQLite::Exception& e) {
        throw std::runtime_error(std::string("cannot use the database ") + path + ": " + e.what());
    }
}

Store::~Store() = default;

const std::vector<std::string>& Store::leaderboards() {
    static const std::vector<std::string> codes = {"top_score", "match_game"};
    return codes;
}

bool Store::isLeaderboard(std::string_view code) {
    for (const auto& c : leaderboards())
        if (c == code) return true;
    return false;
}

nlohmann::json Store::defaultProfile() {
    return {{"avatarNum", 1}, {"gamePackId", 1}, {"gamesPlayed", 0}, {"wins", 0}};
}

DeviceSignIn Store::signInDevice(const std::string& deviceId, const std::string& deviceOS,
                                 const std::optional<std::string>& displayName) {
    std::lock_guard lock(mutex_);
    DeviceSignIn result;
    result.authToken = protocol::randomHex(32);
    const std::string tokenHash = protocol::sha256Hex(result.authToken);
    if (auto existing = impl_->findPlayer(impl_->playerByDevice, deviceId)) {
        Use use(impl_->setToken);
        impl_->setToken.bind(1, tokenHash);
        impl_->setToken.bind(2, deviceOS);
        impl_->setToken.bind(3, existing->id);
        impl_->setToken.exec();
        result.player = std::move(*existing);
        return result;
    }
    Player p;
    p.id = protocol::randomHex(12);
    p.displayName = displayName.value_or("");
    p.currency1 = impl_->options.startingBalance;
    p.profile = defaultProfile();
    p.wins = 0;
    auto& s = impl_->insertPlayer;
    Use use(s);
    s.bind(1, p.id);
    s.bind(2, deviceId);
    s.bind(3, deviceOS);
    s.bind(4, p.displayName);
    s.bind(5, p.currency1);
    s.bind(6, protocol::dump(p.profile));
    s.bind(7, int64_t(1));
    s.bind(8, p.wins);
    s.bind(9, tokenHash);
    s.bind(10, nowMs());
    s.exec();
    result.player = std::move(p);
    result.newPlayer = true;
    return result;
}

std::optional<std::string> Store::playerForToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    auto& s = impl_->playerByToken;
    Use use(s);
    s.bind(1, protocol::sha256Hex(token));
    if (!s.executeStep()) return std::nullopt;
    return s.getColumn(0).getString();
}

std::optional<Player> Store::player(const std::string& playerId) {
    std::lock_guard lock(mutex_);
    return impl_->findPlayer(impl_->playerById, playerId);
}

void Store::setDisplayName(const std::string& playerId, const std::string& name) {
    std::lock_guard lock(mutex_);
    auto& s = impl_->setName;
    Use use(s);
    s.bind(1, name);
    s.bind(2, playerId);
    s.exec();
    impl_->forgetListingsWith(playerId);
}

bool Store::recordScore(const std::string& leaderboard, const std::string& playerId, int64_t score) {
    std::lock_guard lock(mutex_);
    auto& s = impl_->upsertScore;
    Use use(s);
    s.bind(1, leaderboard);
    s.bind(2, playerId);
    s.bind(3, score);
    s.bind(4, impl_->nextStamp());
    const bool best = s.exec() > 0;
    if (best) impl_->scoreChanged(leaderboard, playerId, score);
    return best;
}

void Store::storeProfile(const std::string& playerId, const nlohmann::json& profile) {
    std::lock_guard lock(mutex_);
    auto& s = impl_->setProfile;
    Use use(s);
    s.bind(1, protocol::dump(profile));
    Impl::bindOptional(s, 2, wholeField(profile, "avatarNum"));
    s.bind(3, wholeField(profile, "wins").value_or(0));
    s.bind(4, playerId);
    s.exec();
    impl_->forgetListingsWith(playerId);
}

void Store::storeTimedGameLog(const std::string& playerId, const nlohmann::json& log) {
    std::lock_guard lock(mutex_);
    auto& s = impl_->insertLog;
    Use use(s);
    s.bind(1, playerId);
    s.bind(2, nowMs());
    s.bind(3, protocol::dump(log));
    s.exec();
}

void Store::registerPush(const std::string& playerId, const std::string& deviceOS,
                         const std::string& pushId) {
    std::lock_guard lock(mutex_);
    auto& s = impl_->upsertPush;
    Use use(s);
    s.bind(1, playerId);
    s.bind(2, pushId);
    s.bind(3, deviceOS);
    s.bind(4, nowMs());
    s.exec();
}

std::vector<LeaderboardEntry> Store::Impl::queryTop(const std::string& leaderboard, int64_t count) {
    auto& s = topScores;
    Use use(s);
    s.bind(1, leaderboard);
    s.bind(2, count);
    std::vector<LeaderboardEntry> entries;
    while (s.executeStep()) {
        LeaderboardEntry e;
        e.userId = s.getColumn(0).getString();
        e.userName = s.getColumn(1).getString();
        e.score = s.getColumn(2).getInt64();
        e.wins = s.getColumn(3).getInt64();
        if (!s.getColumn(4).isNull()) e.avatarNum = s.getColumn(4).getInt64();
        // Ordered by score, so the first is ranked 1 and each later one shares the rank of an equal score.
        if (entries.empty())
            e.rank = 1;
        else
            e.rank = e.score == entries.back().score ? entries.back().rank : int64_t(entries.size()) + 1;
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<LeaderboardEntry> Store::top(const std::string& leaderboard, int64_t count) {
    if (count > Impl::kListedEntries) {
        std::lock_guard lock(mutex_);
        return impl_->queryTop(leaderboard, count);
    }
    if (auto entries = impl_->listed(leaderboard, count)) return std::move(*entries);
    std::lock_guard lock(mutex_);
    if (auto entries = impl_->listed(leaderboard, count)) return std::move(*entries); // filled meanwhile
    auto entries = impl_->queryTop(leaderboard, Impl::kListedEntries);
    {
        std::unique_lock listingLock(impl_->listingsMutex);
        auto& l = impl_->listings[leaderboard];
        l.valid = true;
        l.entries = entries;
    }
    entries.resize(std::min<std::size_t>(entries.size(), std::size_t(count)));
    return entries;
}

std::optional<LeaderboardEntry> Store::entry(const std::string& leaderboard, const std::string& playerId) {
    std::lock_guard lock(mutex_);
    LeaderboardEntry e;
    {
        auto& s = impl_->ownScore;
        Use use(s);
        s.bind(1, leaderboard);
        s.bind(2, playerId);
        if (!s.executeStep()) return std::nullopt;
        e.userId = playerId;
        e.score = s.getColumn(0).getInt64();
        e.userName = s.getColumn(1).getString();
        e.wins = s.getColumn(2).getInt64();
        if (!s.getColumn(3).isNull()) e.avatarNum = s.getColumn(3).getInt64();
    }
    auto& s = impl_->countAbove;
    Use use(s);
    s.bind(1, leaderboard);
    s.bind(2, e.score);
    s.executeStep();
    e.rank = s.getColumn(0).getInt64() + 1;
    return e;
}

std::vector<nlohmann::json> Store::timedGameLogs(const std::string& playerId) {
    std::lock_guard lock(mutex_);
    auto& s = impl_->logsOf;
    Use use(s);
    s.bind(1, playerId);
    std::vector<nlohmann::json> logs;
    while (s.executeStep()) {
        auto log = protocol::parseFrame(s.getColumn(0).getString());
        logs.push_back(log ? std::move(*log) : nlohmann::json());
    }
    return logs;
}

std::vector<std::string> Store::pushIds(const std::string& playerId) {
    std::lock_guard lock(mutex_);
    auto& s = impl_->pushOf;
    Use use(s);
    s.bind(1, playerId);
    std::vector<std::string> ids;
    while (s.executeStep())
        ids.push_back(s.getColumn(0).getString());
    return ids;
}

int64_t Store::playerCount() {
    std::lock_guard lock(mutex_);
    Use use(impl_->countPlayers);
    impl_->countPlayers.executeStep();
    return impl_->countPlayers.getColumn(0).getInt64();
}

void Store::addSyntheticPlayers(int64_t count, uint32_t seed) {
    std::lock_guard lock(mutex_);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> score(0, 200000);
    std::uniform_int_distribution<int64_t> avatar(1, 10);
    std::uniform_int_distribution<int64_t> wins(0, 50);
    const int64_t now = nowMs();
    SQLite::Transaction tx(impl_->db);
    auto& p = impl_->insertPlayer;
    auto& s = impl_->upsertScore;
    for (int64_t i = 0; i < count; ++i) {
        const std::string id = protocol::randomHex(12);
        const int64_t playerWins = wins(random);
        nlohmann::json profile = defaultProfile();
        profile["avatarNum"] = avatar(random);
        profile["wins"] = playerWins;
        {
            Use use(p);
            p.bind(1, id);
            p.bind(2, "synthetic-" + id);
            p.bind(3, "synthetic");
            p.bind(4, "Player " + std::to_string(i + 1));
            p.bind(5, impl_->options.startingBalance);
            p.bind(6, protocol::dump(profile));
            p.bind(7, profile["avatarNum"].get<int64_t>());
            p.bind(8, playerWins);
            p.bind(9);
            p.bind(10, now);
            p.exec();
        }
        for (const auto& board : leaderboards()) {
            Use use(s);
            s.bind(1, board);
            s.bind(2, id);
            s.bind(3, score(random));
            s.bind(4, impl_->nextStamp());
            s.exec();
        }
    }
    tx.commit();
    std::unique_lock listingLock(impl_->listingsMutex);
    for (auto& [code, l] : impl_->listings) {
        l.valid = false;
        ++l.version;
    }
}

uint64_t Store::listingVersion(const std::string& leaderboard) {
    std::shared_lock lock(impl_->listingsMutex);
    auto it = impl_->listings.find(leaderboard);
    return it == impl_->listings.end() ? 0 : it->second.version;
}

} // namespace server
