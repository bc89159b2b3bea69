// Turns one request frame of an open connection into its one answer frame: checks the frame's size,
// shape and every field's type and bounds, refuses all but device authentication until the
// connection's player is known, and acts only on that player's own records, whatever ids the
// request carries. No outcome throws: failures become error answers. Stateless apart from the Store
// it uses; shared by every connection of a Service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

    nlohmann::json handle(Session& session, std::string_view frame);

private:
    nlohmann::json dispatch(Session& session, const std::string& kind, const nlohmann::json& request);

    Store& store_;
    std::function<void(const std::string&)> logger_;
};

} // namespace server
