// Turns one request frame of an open connection into its one answer frame: checks the frame's size,
// shape and every field's type and bounds, refuses all but device authentication until the
// connection's player is known, and acts only on that player's own records, whatever ids the
// request carries. No outcome throws: failures become error answers. A request that writes is
// answered once its write is committed, never before. Thread-safe; shared by every connection of a
// Service, which owns it with the Store it uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "server/Store.hpp"

namespace server {

// What the service accepts. A frame above the hard cap closes the connection; one above the
// request cap gets a "tooLarge" answer.
struct Limits {
    static constexpr std::size_t kHardFrameBytes = 1024 * 1024;
    static constexpr std::size_t kRequestBytes = 64 * 1024;
    static constexpr std::size_t kDeviceIdLength = 128;
    static constexpr std::size_t kDeviceOsLength = 32;
    static constexpr std::size_t kDisplayNameLength = 64; // bytes of UTF-8
    static constexpr std::size_t kPushIdLength = 512;
    static constexpr std::size_t kLeaderboardsPerRequest = 8;
    static constexpr std::size_t kAttributesPerEvent = 16;
    static constexpr std::size_t kProfileBytes = 4096;
    static constexpr std::size_t kTimedGameBytes = 32 * 1024;
    static constexpr int64_t kMaxEntryCount = 100;
    static constexpr int64_t kMaxScore = 2147483647;
};

// The state of one connection.
struct Session {
    std::optional<std::string> playerId;
};

class RequestHandler {
public:
    explicit RequestHandler(Store& store, std::function<void(const std::string&)> logger = {});

    // The answer frame's text, or nullopt for a request that writes: its answer goes to `later`, once,
    // from the store's writer thread, when the write is committed or has failed. Until then the
    // caller keeps `session` alive and leaves it alone.
    std::optional<std::string> handle(Session& session, std::string_view frame,
                                      std::function<void(std::string)> later);

private:
    // A validated write, started with what receives its answer (nullopt when it was not committed).
    using Write = std::function<void(std::function<void(std::optional<nlohmann::json>)>)>;

    std::variant<nlohmann::json, Write> dispatch(Session& session, const std::string& kind,
                                                 const nlohmann::json& request);
    std::string leaderboardAnswer(const std::string& requestId, const nlohmann::json& request);

    Store& store_;
    std::function<void(const std::string&)> logger_;
    // Leaderboard reads are most of the traffic, and their answers are the same for everyone until the
    // listing changes: each is kept as text, by leaderboard and count, with the listing version it shows.
    struct CachedListing {
        uint64_t version = 0;
        std::string body; // the answer's members, without the braces and the requestId
    };
    std::mutex cacheMutex_;
    std::map<std::pair<std::string, int64_t>, CachedListing> cache_;
};

} // namespace server
