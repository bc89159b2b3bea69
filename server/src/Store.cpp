#include "server/Store.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include "platform/backend/Protocol.hpp"

namespace server {

namespace protocol = platform::backend::protocol;

namespace {

// Stored in the file as user_version. A new file reads 0 there, so it passes the check in open()
// and is stamped with this number once the schema is in place.
constexpr int kSchemaVersion = 1;

// The user_version a database file holds, read from its bytes as SQLite lays them out: the main
// file's header, or the newest committed copy of page 1 in its write-ahead log. Opening the file
// through SQLite would replay that log into the shared-memory index, and closing it would check the
// log into the main file and delete both, so a file that is to be refused is only read here.
// nullopt when the file is absent, empty or not a database: SQLite then decides.
class StoredVersion {
public:
    static std::optional<int32_t> of(const std::string& path) {
        RegularFile db(path);
        unsigned char header[100];
        if (!db.read(header, sizeof header)) return std::nullopt;
        static const char kMagic[] = "SQLite format 3";
        if (!std::equal(kMagic, kMagic + sizeof kMagic, header)) return std::nullopt;
        int32_t version = int32_t(be32(header + 60));
        if (auto logged = fromLog(path + "-wal")) version = *logged;
        return version;
    }

private:
    // A regular file opened for reading only, without waiting for a writer if it is anything else.
    struct RegularFile {
        int fd = -1;
        explicit RegularFile(const std::string& path)
            : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
            struct stat info {};
            if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
                ::close(fd);
                fd = -1;
            }
        }
        ~RegularFile() {
            if (fd >= 0) ::close(fd);
        }
        RegularFile(const RegularFile&) = delete;
        RegularFile& operator=(const RegularFile&) = delete;
        // Fills `into` whole; false at the end of the file or on an error.
        bool read(unsigned char* into, std::size_t size) {
            std::size_t done = 0;
            while (fd >= 0 && done < size) {
                const ssize_t n = ::read(fd, into + done, size - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                done += std::size_t(n);
            }
            return fd >= 0;
        }
    };

    static uint32_t be32(const unsigned char* p) {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }
    static uint32_t le32(const unsigned char* p) {
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
    }

    // The log's running checksum over `size` bytes (a multiple of 8).
    static void checksum(const unsigned char* p, std::size_t size, bool bigEndian, uint32_t sum[2]) {
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            sum[0] += (bigEndian ? be32(p + i) : le32(p + i)) + sum[1];
            sum[1] += (bigEndian ? be32(p + i + 4) : le32(p + i + 4)) + sum[0];
        }
    }

    // The user_version of the last committed frame of page 1, when the log has one. Frames count
    // up to the first one whose salt or checksum does not match, and only up to the last commit.
    static std::optional<int32_t> fromLog(const std::string& walPath) {
        RegularFile wal(walPath);
        unsigned char header[32];
        if (!wal.read(header, sizeof header)) return std::nullopt;
        const uint32_t magic = be32(header);
        if ((magic & 0xFFFFFFFEu) != 0x377F0682u || be32(header + 4) != 3007000u) return std::nullopt;
        const bool bigEndian = magic & 1;
        const uint32_t pageSize = be32(header + 8);
        if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return std::nullopt;
        uint32_t sum[2] = {0, 0};
        checksum(header, 24, bigEndian, sum);
        if (sum[0] != be32(header + 24) || sum[1] != be32(header + 28)) return std::nullopt;

        std::optional<int32_t> committed, pending;
        std::vector<unsigned char> frame(24 + std::size_t(pageSize));
        while (wal.read(frame.data(), frame.size())) {
            const unsigned char* f = frame.data();
            if (std::memcmp(f + 8, header + 16, 8) != 0) break; // a frame of an earlier log
            checksum(f, 8, bigEndian, sum);
            checksum(f + 24, pageSize, bigEndian, sum);
            if (sum[0] != be32(f + 16) || sum[1] != be32(f + 20)) break;
            if (be32(f) == 1) pending = int32_t(be32(f + 24 + 60));
            if (be32(f + 4) != 0) committed = pending; // a commit: the frames so far hold
        }
        return committed;
    }
};

// Runs at every open. IF NOT EXISTS leaves an existing table as it is, so a column edited here
// reaches new files only. The UNIQUE device_id gives a device one player, and the key of scores
// gives a player one row per leaderboard. scores_rank has the same order as kTopScores, so a top
// can be read from the index without sorting.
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

// Wall clock time, which can repeat or step back. That is good enough for the stored dates, but
// the order of scores needs nextStamp().
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Gives nothing for a missing field, text, or a number with a fraction part such as 3.0, so
// callers choose their own default instead of storing a rounded value.
std::optional<int64_t> wholeField(const nlohmann::json& record, const char* name) {
    auto it = record.find(name);
    if (it == record.end() || !it->is_number_integer()) return std::nullopt;
    // JSON integers can be unsigned and reach beyond int64_t. 9223372036854775808, one above
    // INT64_MAX, would turn negative in the conversion below, so it counts as absent.
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
    return it->get<int64_t>();
}

// Resets a prepared statement when the call using it ends, whichever way it ends.
struct Use {
    SQLite::Statement& s;
    explicit Use(SQLite::Statement& statement) : s(statement) {}
    // SQLite refuses new bindings on a stepped statement until it is reset, and an unfinished
    // SELECT keeps its read snapshot open, which limits what a checkpoint can copy. Clearing the
    // bindings may throw, and a destructor must not let that out.
    ~Use() {
        s.tryReset();
        try {
            s.clearBindings();
        } catch (...) {
        }
    }
};

// Shared by the writer and the readers, so a head kept in memory and a list read by SQL agree in
// content and order. achieved_at puts the earlier of two equal scores first.
constexpr const char* kTopScores =
    "SELECT s.player_id, p.display_name, s.score, p.wins, p.avatar_num FROM scores s "
    "JOIN players p ON p.id = s.player_id WHERE s.leaderboard = ? "
    "ORDER BY s.score DESC, s.achieved_at, s.player_id LIMIT ?";

// Equal scores share a rank and the next lower one skips ahead: 90, 80, 80, 70 are ranked 1, 2, 2,
// 4, the last because three entries are already listed when it is reached. An unknown leaderboard
// gives an empty list.
std::vector<LeaderboardEntry> queryTop(SQLite::Statement& s, const std::string& leaderboard, int64_t count) {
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

// findPlayer reads these columns by position, so their order here and the indexes there must
// change together. The trailing space lets a WHERE clause be appended.
constexpr const char* kPlayerColumns = "SELECT id, display_name, currency1, profile, wins FROM players ";

// Works with both statements built on kPlayerColumns, by id or by device. Both columns are unique,
// so one step is enough to get the only possible row.
std::optional<Player> findPlayer(SQLite::Statement& s, const std::string& key) {
    Use use(s);
    s.bind(1, key);
    if (!s.executeStep()) return std::nullopt;
    Player p;
    p.id = s.getColumn(0).getString();
    p.displayName = s.getColumn(1).getString();
    p.currency1 = s.getColumn(2).getInt64();
    // Written only after validation; should the file have been edited into something unreadable, the
    // player still signs in with a default profile and the stored text stays as it is.
    auto profile = protocol::parseFrame(s.getColumn(3).getString());
    p.profile = profile && profile->is_object() ? std::move(*profile) : Store::defaultProfile();
    p.wins = s.getColumn(4).getInt64();
    return p;
}

// Binding an index without a value stores NULL, which keeps "no value" apart from 0.
void bindOptional(SQLite::Statement& s, int index, const std::optional<int64_t>& value) {
    if (value)
        s.bind(index, *value);
    else
        s.bind(index);
}

// A connection of its own for the reads of one thread at a time; in WAL mode it reads the last
// commit and never waits for the writer.
struct Reader {
    // Declared before the statements: they are prepared on it and have to be finalized before it
    // closes, and members are destroyed in reverse order.
    SQLite::Database db;
    SQLite::Statement playerById, playerByToken, topScores, ownEntry, logsOf, pushOf, countPlayers;

    // Preparing the statements needs the tables to exist, which holds because Impl opens its own
    // connection and creates the schema before a Reader can be made. NOMUTEX means SQLite does not
    // lock the connection itself, so two threads must not share one at the same time; Lease sees
    // to that.
    explicit Reader(const std::string& path)
        : db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX),
          playerById(db, std::string(kPlayerColumns) + "WHERE id = ?"),
          playerByToken(db, "SELECT id FROM players WHERE token_hash = ?"), topScores(db, kTopScores),
          // One statement, so the rank is counted on the same snapshot as the score.
          ownEntry(
              db, "SELECT s.score, p.display_name, p.wins, p.avatar_num, "
                  "(SELECT COUNT(*) FROM scores a WHERE a.leaderboard = s.leaderboard AND a.score > s.score) "
                  "FROM scores s JOIN players p ON p.id = s.player_id "
                  "WHERE s.leaderboard = ? AND s.player_id = ?"),
          logsOf(db, "SELECT log FROM timed_game_logs WHERE player_id = ? ORDER BY id"),
          pushOf(db,
                 "SELECT push_id FROM push_registrations WHERE player_id = ? ORDER BY updated_at, push_id"),
          countPlayers(db, "SELECT COUNT(*) FROM players") {
        db.setBusyTimeout(5000);
        // The connection is opened read-write, but from here on a statement that would change the
        // database fails, so the writer thread stays the one source of changes.
        db.exec("PRAGMA query_only = ON");
    }
};

// What readers see of a leaderboard's first entries; replaced whole by the writer after each commit
// that may change it, never changed in place.
struct Head {
    // Goes up with each replacement, even when the entries turn out the same or could not be read.
    // An unchanged version therefore means an unchanged head, while a new one only means it may
    // differ.
    uint64_t version = 0;
    bool valid = false; // false when it could not be read back after a commit: reads then go to SQL
    std::vector<LeaderboardEntry> entries;
};

// One write waiting for the writer: `apply` runs inside the batch's transaction and throws to fail;
// `done` hears the outcome after the commit.
struct PendingWrite {
    std::function<void()> apply;
    // Called on the writer thread, with false when `apply` threw or the commit failed. It must not
    // wait for another write of the same store: the thread it would wait for is the one it is
    // running on.
    Committed done;
};

} // namespace

struct Store::Impl {
    // The largest count top() can answer from memory. A longer list goes to SQL.
    static constexpr int64_t kHeadEntries = 100;
    // Bounds how long one transaction runs, and with it how long the first write of a batch waits
    // for its answer.
    static constexpr std::size_t kMaxBatch = 512;

    std::string path;
    StoreOptions options;

    // The writer's connection and statements, used by the writer thread only (and by the constructor
    // before it starts).
    SQLite::Database db;
    SQLite::Statement playerByDevice, insertPlayer, setToken, setName, setProfile, upsertScore, topScores;
    SQLite::Statement insertLog, upsertPush;
    // The highest achieved_at handed out so far. Only nextStamp() moves it once the constructor
    // has loaded it.
    int64_t lastStamp = 0;
    std::set<std::string> headsToRefresh; // by the writes of the batch being committed

    std::mutex headsMutex; // held only to take or replace a head's pointer
    // Gets an entry for each leaderboard in the constructor, and later only the pointers are
    // replaced. std::less<> allows a lookup by string_view without building a string.
    std::map<std::string, std::shared_ptr<const Head>, std::less<>> heads;

    std::mutex readersMutex;
    // Grows to the largest number of reads that ever ran at once, and those connections stay open
    // for the life of the store.
    std::vector<std::unique_ptr<Reader>> idleReaders;

    std::mutex queueMutex;
    std::condition_variable queued;
    std::vector<PendingWrite> queue;
    bool stopping = false;
    std::thread writer;

    // Checkpoints copy the log back into the file and wait for the disk: done on a thread and a
    // connection of their own, so that they hold up neither the commits nor the reads.
    static constexpr int kCheckpointPages = 1000;
    SQLite::Database checkpointDb;
    std::mutex checkpointMutex;
    std::condition_variable checkpointWanted;
    bool checkpointDue = false;
    bool checkpointStop = false;
    std::thread checkpointer;

    // The order of the members matters here: open() creates the file, switches it to WAL and lays
    // down the schema before the statements are prepared and the checkpoint connection is opened.
    // The threads start last, when everything they touch exists.
    Impl(const std::string& p, StoreOptions o)
        : path(p), options(std::move(o)), db(open(path)),
          playerByDevice(db, std::string(kPlayerColumns) + "WHERE device_id = ?"),
          insertPlayer(db, "INSERT INTO players(id, device_id, device_os, display_name, currency1, profile, "
                           "avatar_num, wins, token_hash, created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          setToken(db, "UPDATE players SET token_hash = ?, device_os = ? WHERE id = ?"),
          setName(db, "UPDATE players SET display_name = ? WHERE id = ?"),
          setProfile(db, "UPDATE players SET profile = ?, avatar_num = ?, wins = ? WHERE id = ?"),
          upsertScore(db, "INSERT INTO scores(leaderboard, player_id, score, achieved_at) VALUES(?, ?, ?, ?) "
                          "ON CONFLICT(leaderboard, player_id) DO UPDATE SET score = excluded.score, "
                          "achieved_at = excluded.achieved_at WHERE excluded.score > scores.score"),
          topScores(db, kTopScores),
          insertLog(db, "INSERT INTO timed_game_logs(player_id, received_at, log) VALUES(?, ?, ?)"),
          upsertPush(db, "INSERT INTO push_registrations(player_id, push_id, device_os, updated_at) "
                         "VALUES(?, ?, ?, ?) ON CONFLICT(player_id, push_id) DO UPDATE SET "
                         "device_os = excluded.device_os, updated_at = excluded.updated_at"),
          checkpointDb(path, SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX) {
        // Carries the order of equal scores over a restart: even if the clock is now behind the
        // newest stored score, new stamps continue above it. An empty table gives 0.
        lastStamp = db.execAndGet("SELECT COALESCE(MAX(achieved_at), 0) FROM scores").getInt64();
        for (const auto& code : leaderboards()) {
            heads[code] = std::make_shared<Head>();
            headsToRefresh.insert(code);
        }
        // Done before the threads start, so the writer's connection is still used by one thread,
        // and the first top() can already come from memory. The heads go from version 0 to 1 here.
        refreshHeads();
        // Takes the place of the automatic checkpoint that each commit would otherwise run itself.
        sqlite3_wal_hook(db.getHandle(), &Impl::walGrew, this);
        checkpointer = std::thread([this] { checkpointLoop(); });
        writer = std::thread([this] { writeLoop(); });
    }

    // Writes already queued are still committed and their callbacks called before this returns;
    // enqueue() refuses later ones. The writer is joined first because its last commits can still
    // call walGrew, which signals the checkpointer.
    ~Impl() {
        {
            std::lock_guard lock(queueMutex);
            stopping = true;
        }
        queued.notify_all();
        writer.join();
        {
            std::lock_guard lock(checkpointMutex);
            checkpointStop = true;
        }
        checkpointWanted.notify_all();
        checkpointer.join();
    }

    // SQLite calls this on the committing thread after a commit, with the number of pages now in
    // the log. It only raises a flag, so the commit does not wait for the disk work. While the log
    // stays at 1000 pages or more, each commit asks again, which also retries a checkpoint that
    // readers kept from finishing.
    static int walGrew(void* self, sqlite3*, const char*, int pages) {
        if (pages >= kCheckpointPages) {
            auto& impl = *static_cast<Impl*>(self);
            {
                std::lock_guard lock(impl.checkpointMutex);
                impl.checkpointDue = true;
            }
            impl.checkpointWanted.notify_one();
        }
        // Another code would be reported as an error of the commit, although the data is already
        // committed, and the batch would be answered as failed.
        return SQLITE_OK;
    }

    void checkpointLoop() {
        std::unique_lock lock(checkpointMutex);
        for (;;) {
            checkpointWanted.wait(lock, [&] { return checkpointDue || checkpointStop; });
            if (checkpointStop) return;
            // Cleared before the work starts, so a commit that asks during the checkpoint sets it
            // again and gets another round. The lock is dropped meanwhile because walGrew takes it
            // on the writer thread.
            checkpointDue = false;
            lock.unlock();
            try {
                // Passive: copies what no reader still needs and never waits for the writer or readers.
                checkpointDb.exec("PRAGMA wal_checkpoint(PASSIVE)");
            } catch (const std::exception& e) {
                log(std::string("checkpoint failed: ") + e.what());
            }
            lock.lock();
        }
    }

    static SQLite::Database open(const std::string& path) {
        // A file of a newer version is refused before anything in it changes: its journal mode, its
        // log and the log's index included.
        const char* const newer = "the database was written by a newer version of the service";
        if (auto version = StoredVersion::of(path); version && *version > kSchemaVersion)
            throw std::runtime_error(newer);
        SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        db.setBusyTimeout(5000);
        if (db.execAndGet("PRAGMA user_version").getInt() > kSchemaVersion) throw std::runtime_error(newer);
        // WAL: readers never wait for the writer. NORMAL sync: a crash can lose the last commits but
        // never leaves a broken file.
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("PRAGMA synchronous = NORMAL");
        db.exec("PRAGMA foreign_keys = ON");
        SQLite::Transaction tx(db);
        db.exec(kSchema);
        db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
        tx.commit();
        return db;
    }

    void log(const std::string& line) const {
        if (options.logger) options.logger(line);
    }

    // --- reads ---

    // A reader connection for the caller's use until the lease ends.
    class Lease {
    public:
        // The lock covers only the pool. Opening a file and preparing statements takes far longer,
        // so a new Reader is made outside it and other reads are not held up.
        explicit Lease(Impl& impl) : impl_(impl) {
            {
                std::lock_guard lock(impl_.readersMutex);
                if (!impl_.idleReaders.empty()) {
                    reader_ = std::move(impl_.idleReaders.back());
                    impl_.idleReaders.pop_back();
                }
            }
            if (!reader_) reader_ = std::make_unique<Reader>(impl_.path);
        }
        // In the read methods the lease is declared before the Use, so the statement is reset
        // first and a connection returns to the pool with no read left open.
        ~Lease() {
            std::lock_guard lock(impl_.readersMutex);
            impl_.idleReaders.push_back(std::move(reader_));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Reader* operator->() const { return reader_.get(); }

    private:
        Impl& impl_;
        std::unique_ptr<Reader> reader_;
    };

    // The caller gets a share of the head and can read it without a lock; it stays alive and
    // unchanged even if the writer replaces it meanwhile. An unknown leaderboard gives null.
    std::shared_ptr<const Head> head(std::string_view leaderboard) {
        std::lock_guard lock(headsMutex);
        auto it = heads.find(leaderboard);
        return it == heads.end() ? nullptr : it->second;
    }

    // --- writes, on the writer thread ---

    void enqueue(std::function<void()> apply, Committed done) {
        {
            std::lock_guard lock(queueMutex);
            // Checked under the same lock that sets it, so a write is either refused here or sure
            // to be seen by the writer before it ends.
            if (stopping) throw std::logic_error("the store is closing");
            queue.push_back({std::move(apply), std::move(done)});
        }
        queued.notify_one();
    }

    void writeLoop() {
        for (;;) {
            // Whatever gathered during the previous commit goes into the next one, so many small
            // writes share one transaction. The order of the queue is kept.
            std::vector<PendingWrite> batch;
            {
                std::unique_lock lock(queueMutex);
                queued.wait(lock, [&] { return stopping || !queue.empty(); });
                if (queue.empty()) return; // stopping, and everything queued is committed
                // With 1300 writes queued, the rounds take 512, 512 and 276; the wait above passes
                // at once while some are left.
                if (queue.size() <= kMaxBatch) {
                    batch.swap(queue);
                } else {
                    batch.assign(std::make_move_iterator(queue.begin()),
                                 std::make_move_iterator(queue.begin() + kMaxBatch));
                    queue.erase(queue.begin(), queue.begin() + kMaxBatch);
                }
            }
            const std::vector<bool> committed = commit(batch);
            // Runs before the callbacks, so that a peer answered after its write finds the change
            // in top().
            refreshHeads();
            for (std::size_t i = 0; i < batch.size(); ++i) {
                // One callback that throws must not end the thread or keep the rest of the batch
                // from hearing their outcome.
                try {
                    batch[i].done(committed[i]);
                } catch (const std::exception& e) {
                    log(std::string("a write's outcome could not be delivered: ") + e.what());
                }
            }
        }
    }

    // Runs the batch in one transaction, each write under a savepoint of its own so that one that
    // fails takes nothing else with it. Returns which writes are kept.
    std::vector<bool> commit(std::vector<PendingWrite>& batch) {
        // Matches the batch by index. An entry set to true is provisional until the commit
        // succeeds.
        std::vector<bool> kept(batch.size(), false);
        try {
            SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
            for (std::size_t i = 0; i < batch.size(); ++i) {
                db.exec("SAVEPOINT one_write");
                try {
                    batch[i].apply();
                    kept[i] = true;
                } catch (const std::exception& e) {
                    log(std::string("write failed: ") + e.what());
                    // Undoes this write but leaves the savepoint itself in place, so the RELEASE
                    // below is needed after a failure as well as after a success.
                    db.exec("ROLLBACK TO one_write");
                }
                db.exec("RELEASE one_write");
            }
            tx.commit();
        } catch (const std::exception& e) {
            log(std::string("commit failed: ") + e.what());
            // The transaction as a whole is gone, including writes whose `apply` succeeded, so
            // none may be reported as kept.
            kept.assign(batch.size(), false);
        }
        return kept;
    }

    // Reads back the heads the batch may have changed; a head that cannot be read is marked so, and
    // reads of it go to SQL until a later commit reads it back.
    void refreshHeads() {
        for (auto it = headsToRefresh.begin(); it != headsToRefresh.end();) {
            auto next = std::make_shared<Head>();
            // Built aside and swapped in as a whole, so a reader sees either the old head or the
            // new one. Taking the old version without holding the lock across the query is fine
            // because only this thread replaces heads.
            next->version = head(*it)->version + 1;
            try {
                next->entries = queryTop(topScores, *it, kHeadEntries);
                next->valid = true;
            } catch (const std::exception& e) {
                log("cannot read the leaderboard " + *it + " back: " + e.what());
            }
            {
                std::lock_guard lock(headsMutex);
                heads[*it] = next;
            }
            // A head that could not be read stays in the set and is tried again after the next
            // batch, whatever that batch contains.
            it = next->valid ? headsToRefresh.erase(it) : std::next(it);
        }
    }

    bool listed(const Head& h, const std::string& playerId) const {
        for (const auto& e : h.entries)
            if (e.userId == playerId) return true;
        return false;
    }

    // A change to what a listed player shows (name, wins, avatar).
    void playerChanged(const std::string& playerId) {
        // Looks at the heads as they were before the batch. A player who enters one within the
        // same batch is covered too, since the improved score marks that leaderboard itself.
        for (const auto& code : leaderboards()) {
            auto h = head(code);
            if (!h->valid || listed(*h, playerId)) headsToRefresh.insert(code);
        }
    }

    void scoreImproved(const std::string& leaderboard, const std::string& playerId, int64_t score) {
        // Scores only go up, so a place in a full head only gets harder to reach. With 100 entries
        // ending at 500, a 499 from an unlisted player cannot enter and the read is saved; a 500
        // or more causes a refresh. The leaderboard must be one of leaderboards(), as head() has
        // nothing for others.
        auto h = head(leaderboard);
        if (h->valid && int64_t(h->entries.size()) >= kHeadEntries && score < h->entries.back().score &&
            !listed(*h, playerId))
            return;
        headsToRefresh.insert(leaderboard);
    }

    // Orders equal scores by who reached them first: strictly increasing, even within one
    // millisecond or should the clock step back.
    int64_t nextStamp() {
        // With 1000 as the last stamp, a clock at 1000 gives 1001, one that then steps back to 990
        // gives 1002, and one at 2000 gives 2000. A stamp whose write is dropped leaves a gap,
        // which does not affect the order.
        lastStamp = std::max(nowMs(), lastStamp + 1);
        return lastStamp;
    }

    void addPlayer(const Player& p, const std::string& deviceId, const std::string& deviceOS,
                   const std::optional<int64_t>& avatarNum, const std::optional<std::string>& tokenHash,
                   int64_t createdAt) {
        // Shared by signIn() and addSyntheticPlayers(). A device id that is already taken violates
        // its UNIQUE constraint, so exec() throws and the write is undone.
        auto& s = insertPlayer;
        Use use(s);
        s.bind(1, p.id);
        s.bind(2, deviceId);
        s.bind(3, deviceOS);
        s.bind(4, p.displayName);
        s.bind(5, p.currency1);
        s.bind(6, protocol::dump(p.profile));
        bindOptional(s, 7, avatarNum);
        s.bind(8, p.wins);
        if (tokenHash)
            s.bind(9, *tokenHash);
        else
            s.bind(9);
        s.bind(10, createdAt);
        s.exec();
    }

    // Runs on the writer thread, so two sign-ins from one new device come one after the other and
    // the second finds the player the first created, even within one batch. The database gets only
    // the hash of the token; the token itself leaves through the result.
    DeviceSignIn signIn(const std::string& deviceId, const std::string& deviceOS,
                        const std::optional<std::string>& displayName) {
        DeviceSignIn result;
        result.authToken = protocol::randomHex(32);
        const std::string tokenHash = protocol::sha256Hex(result.authToken);
        // A known player gets a new token hash in place of the old one, so the earlier token no
        // longer finds them. The display name passed in is used only for new players.
        if (auto existing = findPlayer(playerByDevice, deviceId)) {
            Use use(setToken);
            setToken.bind(1, tokenHash);
            setToken.bind(2, deviceOS);
            setToken.bind(3, existing->id);
            setToken.exec();
            result.player = std::move(*existing);
            return result;
        }
        Player p;
        p.id = protocol::randomHex(12);
        p.displayName = displayName.value_or("");
        p.currency1 = options.startingBalance;
        p.profile = defaultProfile();
        // The avatar column repeats the avatarNum of defaultProfile(), since leaderboards read the
        // column and not the profile text.
        addPlayer(p, deviceId, deviceOS, int64_t(1), tokenHash, nowMs());
        result.player = std::move(p);
        result.newPlayer = true;
        return result;
    }

    void recordScore(const std::string& leaderboard, const std::string& playerId, int64_t score) {
        Use use(upsertScore);
        upsertScore.bind(1, leaderboard);
        upsertScore.bind(2, playerId);
        upsertScore.bind(3, score);
        upsertScore.bind(4, nextStamp());
        // exec() returns the number of changed rows: 1 for a first or better score, 0 otherwise.
        // With 500 stored, another 500 or a 400 changes nothing and keeps the earlier achieved_at,
        // while 501 replaces both. A score that is not better is still reported as committed.
        if (upsertScore.exec() > 0) scoreImproved(leaderboard, playerId, score);
    }
};

namespace {

// Waits for a queued write; for the callers that have nothing else to do meanwhile.
void waitFor(const std::function<void(Committed)>& start) {
    // The callback refers to this local, which is sound because get() holds the function here
    // until the callback has run. If queueing throws, nothing will call back, and the exception
    // passes straight to the caller. Calling this from the writer thread would block it for good.
    std::promise<bool> outcome;
    auto committed = outcome.get_future();
    start([&outcome](bool ok) { outcome.set_value(ok); });
    if (!committed.get()) throw std::runtime_error("the write could not be committed");
}

} // namespace

Store::Store(const std::string& path, StoreOptions options) {
    try {
        impl_ = std::make_unique<Impl>(path, std::move(options));
    } catch (const SQLite::Exception& e) {
        // Only SQLite's own errors are reworded with the path. The refusal of a newer file is a
        // different exception type and passes through unchanged.
        throw std::runtime_error(std::string("cannot use the database ") + path + ": " + e.what());
    }
}

Store::~Store() = default;

// The one list behind the heads, the refreshes and isLeaderboard(): a code added here gets its
// head when a store is next constructed.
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

void Store::signInDevice(const std::string& deviceId, const std::string& deviceOS,
                         const std::optional<std::string>& displayName,
                         std::function<void(std::optional<DeviceSignIn>)> done) {
    // Shared by both closures: the first fills it inside the transaction, the second hands it on.
    // As the commit may still fail after that, the caller gets the token and player only when `ok`
    // is true.
    auto result = std::make_shared<DeviceSignIn>();
    impl_->enqueue([this, result, deviceId, deviceOS,
                    displayName] { *result = impl_->signIn(deviceId, deviceOS, displayName); },
                   [result, done = std::move(done)](bool ok) {
                       done(ok ? std::optional<DeviceSignIn>(std::move(*result)) : std::nullopt);
                   });
}

void Store::setDisplayName(const std::string& playerId, const std::string& name, Committed done) {
    impl_->enqueue(
        [this, playerId, name] {
            auto& s = impl_->setName;
            Use use(s);
            s.bind(1, name);
            s.bind(2, playerId);
            s.exec();
            // Leaderboards show the name, so heads listing this player are read back. An id
            // without a player updates no row and still counts as committed.
            impl_->playerChanged(playerId);
        },
        std::move(done));
}

void Store::recordScore(const std::string& leaderboard, const std::string& playerId, int64_t score,
                        Committed done) {
    impl_->enqueue([this, leaderboard, playerId, score] { impl_->recordScore(leaderboard, playerId, score); },
                   std::move(done));
}

// The profile is turned into text and its fields are picked out on the calling thread, which keeps
// that work out of the transaction. avatarNum and wins are copied to columns for the leaderboards:
// a missing avatarNum becomes NULL, missing wins become 0.
void Store::storeProfile(const std::string& playerId, const nlohmann::json& profile, Committed done) {
    impl_->enqueue(
        [this, playerId, text = protocol::dump(profile), avatarNum = wholeField(profile, "avatarNum"),
         wins = wholeField(profile, "wins").value_or(0)] {
            auto& s = impl_->setProfile;
            Use use(s);
            s.bind(1, text);
            bindOptional(s, 2, avatarNum);
            s.bind(3, wins);
            s.bind(4, playerId);
            s.exec();
            impl_->playerChanged(playerId);
        },
        std::move(done));
}

void Store::storeTimedGameLog(const std::string& playerId, const nlohmann::json& log, Committed done) {
    impl_->enqueue(
        [this, playerId, text = protocol::dump(log)] {
            auto& s = impl_->insertLog;
            Use use(s);
            s.bind(1, playerId);
            s.bind(2, nowMs());
            s.bind(3, text);
            s.exec();
        },
        std::move(done));
}

// Registering the same push id again for a player updates its device and time instead of adding a
// row, which also moves it to the end of pushIds().
void Store::registerPush(const std::string& playerId, const std::string& deviceOS, const std::string& pushId,
                         Committed done) {
    impl_->enqueue(
        [this, playerId, deviceOS, pushId] {
            auto& s = impl_->upsertPush;
            Use use(s);
            s.bind(1, playerId);
            s.bind(2, pushId);
            s.bind(3, deviceOS);
            s.bind(4, nowMs());
            s.exec();
        },
        std::move(done));
}

// Blocks until the commit. waitFor() carries only a bool, so this form needs a promise of its own
// to bring back the player and token.
DeviceSignIn Store::signInDevice(const std::string& deviceId, const std::string& deviceOS,
                                 const std::optional<std::string>& displayName) {
    std::promise<std::optional<DeviceSignIn>> outcome;
    auto signedIn = outcome.get_future();
    signInDevice(deviceId, deviceOS, displayName,
                 [&outcome](std::optional<DeviceSignIn> result) { outcome.set_value(std::move(result)); });
    auto result = signedIn.get();
    if (!result) throw std::runtime_error("the write could not be committed");
    return std::move(*result);
}

void Store::setDisplayName(const std::string& playerId, const std::string& name) {
    waitFor([&](Committed done) { setDisplayName(playerId, name, std::move(done)); });
}

void Store::recordScore(const std::string& leaderboard, const std::string& playerId, int64_t score) {
    waitFor([&](Committed done) { recordScore(leaderboard, playerId, score, std::move(done)); });
}

void Store::storeProfile(const std::string& playerId, const nlohmann::json& profile) {
    waitFor([&](Committed done) { storeProfile(playerId, profile, std::move(done)); });
}

// Looks up the hash, as the token itself is not stored. Players without a token have NULL there,
// which an equality test in SQL never matches.
std::optional<std::string> Store::playerForToken(const std::string& token) {
    Impl::Lease r(*impl_);
    auto& s = r->playerByToken;
    Use use(s);
    s.bind(1, protocol::sha256Hex(token));
    if (!s.executeStep()) return std::nullopt;
    return s.getColumn(0).getString();
}

std::optional<Player> Store::player(const std::string& playerId) {
    Impl::Lease r(*impl_);
    return findPlayer(r->playerById, playerId);
}

std::vector<LeaderboardEntry> Store::top(const std::string& leaderboard, int64_t count) {
    // A count of 5 on a head of 3 entries gives those 3. Larger counts, unknown leaderboards and
    // heads that could not be read back go on to SQL below.
    if (count <= Impl::kHeadEntries) {
        if (auto h = impl_->head(leaderboard); h && h->valid)
            return std::vector<LeaderboardEntry>(h->entries.begin(),
                                                 h->entries.begin() +
                                                     std::min<int64_t>(count, int64_t(h->entries.size())));
    }
    Impl::Lease r(*impl_);
    return queryTop(r->topScores, leaderboard, count);
}

// Reads the database directly, so for a moment after a commit it can be ahead of top(), whose head
// is replaced just afterwards. Gives nothing for a player without a score on this leaderboard.
std::optional<LeaderboardEntry> Store::entry(const std::string& leaderboard, const std::string& playerId) {
    Impl::Lease r(*impl_);
    auto& s = r->ownEntry;
    Use use(s);
    s.bind(1, leaderboard);
    s.bind(2, playerId);
    if (!s.executeStep()) return std::nullopt;
    LeaderboardEntry e;
    e.userId = playerId;
    e.score = s.getColumn(0).getInt64();
    e.userName = s.getColumn(1).getString();
    e.wins = s.getColumn(2).getInt64();
    if (!s.getColumn(3).isNull()) e.avatarNum = s.getColumn(3).getInt64();
    // One more than the number of strictly higher scores, the same rule as in queryTop: among 90,
    // 80, 80, 70 both 80s have one above them and get 2, and the 70 has three and gets 4.
    e.rank = s.getColumn(4).getInt64() + 1;
    return e;
}

std::vector<nlohmann::json> Store::timedGameLogs(const std::string& playerId) {
    Impl::Lease r(*impl_);
    auto& s = r->logsOf;
    Use use(s);
    s.bind(1, playerId);
    std::vector<nlohmann::json> logs;
    while (s.executeStep()) {
        auto log = protocol::parseFrame(s.getColumn(0).getString());
        // A stored text that cannot be parsed becomes a null value, so the number and order of the
        // logs still match the rows.
        logs.push_back(log ? std::move(*log) : nlohmann::json());
    }
    return logs;
}

// The least recently registered comes first; push_id settles equal times, so the order is the same
// on each call.
std::vector<std::string> Store::pushIds(const std::string& playerId) {
    Impl::Lease r(*impl_);
    auto& s = r->pushOf;
    Use use(s);
    s.bind(1, playerId);
    std::vector<std::string> ids;
    while (s.executeStep())
        ids.push_back(s.getColumn(0).getString());
    return ids;
}

int64_t Store::playerCount() {
    Impl::Lease r(*impl_);
    Use use(r->countPlayers);
    // COUNT gives a row even for an empty table, so the result of the step needs no check.
    r->countPlayers.executeStep();
    return r->countPlayers.getColumn(0).getInt64();
}

// All players and scores form one queued write: they are kept or undone together, and other writes
// wait until it is through. The seed repeats the wins, avatars and scores, drawn in a fixed order,
// while the ids come from randomHex.
void Store::addSyntheticPlayers(int64_t count, uint32_t seed) {
    waitFor([&](Committed done) {
        impl_->enqueue(
            [this, count, seed] {
                std::mt19937 random(seed);
                std::uniform_int_distribution<int64_t> score(0, 200000);
                std::uniform_int_distribution<int64_t> avatar(1, 10);
                std::uniform_int_distribution<int64_t> wins(0, 50);
                const int64_t now = nowMs();
                auto& s = impl_->upsertScore;
                for (int64_t i = 0; i < count; ++i) {
                    Player p;
                    p.id = protocol::randomHex(12);
                    p.displayName = "Player " + std::to_string(i + 1);
                    p.currency1 = impl_->options.startingBalance;
                    p.wins = wins(random);
                    p.profile = defaultProfile();
                    p.profile["avatarNum"] = avatar(random);
                    p.profile["wins"] = p.wins;
                    // The id inside the device id keeps it unique. Without a token hash, no token
                    // leads to these players.
                    impl_->addPlayer(p, "synthetic-" + p.id, "synthetic",
                                     p.profile["avatarNum"].get<int64_t>(), std::nullopt, now);
                    for (const auto& board : leaderboards()) {
                        // Scoped to one pass of the loop, so the statement is reset before the
                        // next leaderboard binds it again.
                        Use use(s);
                        s.bind(1, board);
                        s.bind(2, p.id);
                        s.bind(3, score(random));
                        s.bind(4, impl_->nextStamp());
                        s.exec();
                    }
                }
                // The loop above skips scoreImproved(), so the heads are marked here, once for the
                // whole load.
                for (const auto& board : leaderboards())
                    impl_->headsToRefresh.insert(board);
            },
            std::move(done));
    });
}

// Lets a caller keep something built from a list and notice when it may be out of date. Taken
// before top(), the version can be older than the list but not newer, so a change in between leads
// to one rebuild too many and not to a stale copy. Gives 0 for an unknown leaderboard.
uint64_t Store::listingVersion(const std::string& leaderboard) {
    auto h = impl_->head(leaderboard);
    return h ? h->version : 0;
}

} // namespace server
