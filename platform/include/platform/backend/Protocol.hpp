// The wire vocabulary the game-backend client and the local service both speak: JSON text frames
// over a websocket. Header-only, so the service can use it without linking the client.
//
// Connection handshake, before any request:
//   service -> {"kind":"challenge","nonce":"<64 hex digits>","protocol":1}
//   client  -> {"kind":"authenticate","apiKey":K,"hmac":hex(HMAC-SHA256(secret, nonce)),"live":bool,
//               "authToken":T (optional: resumes the player session that T was issued for)}
//   service -> {"kind":"ready","resumed":bool,
//               "requestTimeoutMs":N (optional: how long the client waits for each answer, 1 to
//               kMaxRequestTimeoutMs)}  or  {"kind":"refused","error":{...}} and closes.
// The secret itself never crosses the wire.
//
// Then requests {"kind":K,"requestId":"<id>",...fields} each get one answer {"requestId":"<id>",...};
// a failed request's answer carries "error":{"code","message"}. A frame the service cannot tie to a
// request is {"kind":"error","error":{...}}. Pushed messages are {"kind":"message","data":{...}}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "engine/JsonReader.hpp"

namespace platform::backend::protocol {

inline constexpr int kVersion = 1;

// Frame kinds of the handshake and of pushes.
inline constexpr std::string_view kChallenge = "challenge";
inline constexpr std::string_view kAuthenticate = "authenticate";
inline constexpr std::string_view kReady = "ready";
inline constexpr std::string_view kRefused = "refused";
inline constexpr std::string_view kMessage = "message";
inline constexpr std::string_view kError = "error";

// Request kinds.
inline constexpr std::string_view kDeviceAuthentication = "deviceAuthentication";
inline constexpr std::string_view kAccountDetails = "accountDetails";
inline constexpr std::string_view kChangeUserDetails = "changeUserDetails";
inline constexpr std::string_view kLeaderboardData = "leaderboardData";
inline constexpr std::string_view kLeaderboardsEntries = "leaderboardsEntries";
inline constexpr std::string_view kLogEvent = "logEvent";
inline constexpr std::string_view kPushRegistration = "pushRegistration";

// Error codes. The first two are made by the client itself, never sent by the service.
inline constexpr std::string_view kErrTimeout = "timeout";
inline constexpr std::string_view kErrMalformedAnswer = "malformedAnswer";
inline constexpr std::string_view kErrMalformed = "malformed";
inline constexpr std::string_view kErrTooLarge = "tooLarge";
inline constexpr std::string_view kErrBadRequest = "badRequest";
inline constexpr std::string_view kErrUnknownRequest = "unknownRequest";
inline constexpr std::string_view kErrNotAuthenticated = "notAuthenticated";
inline constexpr std::string_view kErrBadCredentials = "badCredentials";
inline constexpr std::string_view kErrServer = "serverError";

inline constexpr std::size_t kMaxRequestIdLength = 64;
// The longest request time-out a service may announce: an hour.
inline constexpr int64_t kMaxRequestTimeoutMs = 3600000;
inline constexpr std::size_t kNonceBytes = 32;
// JSON nesting deeper than this is refused before anything walks it recursively.
inline constexpr int kMaxJsonDepth = 32;

inline nlohmann::json errorBody(std::string_view code, std::string_view message = {}) {
    nlohmann::json e = {{"code", code}};
    if (!message.empty()) e["message"] = message;
    return e;
}

// An answer that carries an error and nothing else (the client's time-out answer, for instance).
inline nlohmann::json errorAnswer(std::string_view code, std::string_view message = {}) {
    return {{"error", errorBody(code, message)}};
}

inline bool isError(const nlohmann::json& answer) {
    return answer.is_object() && answer.contains("error");
}

inline std::string errorCode(const nlohmann::json& answer) {
    if (!isError(answer)) return {};
    const auto& e = answer["error"];
    if (e.is_object() && e.contains("code") && e["code"].is_string()) return e["code"].get<std::string>();
    return {};
}

inline std::string toHex(const unsigned char* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 0xF];
    }
    return out;
}

inline std::string hmacSha256Hex(std::string_view key, std::string_view message) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &size);
    return toHex(mac, size);
}

inline std::string sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    return toHex(digest, size);
}

inline std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes available");
    return toHex(reinterpret_cast<const unsigned char*>(raw.data()), bytes);
}

// Compares in time independent of where the texts differ, so a guess learns nothing from timing.
inline bool constantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Parses a frame, refusing invalid JSON (including invalid UTF-8, a NUL byte and anything after the
// document), nesting beyond kMaxJsonDepth, and an object that names a key twice: the two ends of a
// connection must never read one frame two ways.
inline std::optional<nlohmann::json> parseFrame(std::string_view text) {
    return engine::readJson(text, kMaxJsonDepth, engine::DuplicateKeys::Refused).value;
}

// Finds the request id a frame names without parsing it, for frames too broken or too big to parse:
// the first "requestId" member with a plain string value (no escapes) of at most kMaxRequestIdLength.
inline std::optional<std::string> findRequestId(std::string_view text) {
    constexpr std::string_view key = "\"requestId\"";
    auto pos = text.find(key);
    if (pos == std::string_view::npos) return std::nullopt;
    pos += key.size();
    auto skipSpace = [&] {
        while (pos < text.size() &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    };
    skipSpace();
    if (pos >= text.size() || text[pos] != ':') return std::nullopt;
    ++pos;
    skipSpace();
    if (pos >= text.size() || text[pos] != '"') return std::nullopt;
    auto start = ++pos;
    while (pos < text.size() && text[pos] != '"') {
        if (text[pos] == '\\' || pos - start >= kMaxRequestIdLength) return std::nullopt;
        ++pos;
    }
    if (pos >= text.size() || pos == start) return std::nullopt;
    return std::string(text.substr(start, pos - start));
}

// Serialises without throwing on invalid UTF-8 in strings the game passed in: such bytes are replaced.
inline std::string dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace platform::backend::protocol
