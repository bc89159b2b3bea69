// The typed requests the game sends to the game backend, one struct per kind, and how each is put on
// the wire. Values: the caller builds one, hands it to Client::send and keeps nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace platform::backend {

// Signs the device in; the service keeps one account per device id.
struct DeviceAuthenticationRequest {
    std::string deviceId;
    std::string deviceOS;
    std::optional<std::string> displayName; // used only when the account is created
};

struct AccountDetailsRequest {};

struct ChangeUserDetailsRequest {
    std::string displayName;
};

struct LeaderboardDataRequest {
    std::string leaderboardShortCode;
    int64_t entryCount = 10;
    bool social = false;
};

// The signed-in player's own entry on the leaderboard whose short code is given, as one text.
struct LeaderboardsEntriesRequest {
    std::string leaderboards;
};

struct LogEventRequest {
    std::string eventKey;
    nlohmann::json attributes = nlohmann::json::object(); // attribute name -> value
};

struct PushRegistrationRequest {
    std::string deviceOS;
    std::string pushId;
};

using Request = std::variant<DeviceAuthenticationRequest, AccountDetailsRequest, ChangeUserDetailsRequest,
                             LeaderboardDataRequest, LeaderboardsEntriesRequest, LogEventRequest,
                             PushRegistrationRequest>;

// The request's kind on the wire.
std::string_view kindOf(const Request& request);

// The request as a frame, without its requestId (the client adds it).
nlohmann::json toJson(const Request& request);

} // namespace platform::backend
