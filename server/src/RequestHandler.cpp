/*
 * Checks a request frame and answers it from the store. handle tests the size, the JSON, the
 * requestId and the kind, then passes the request to dispatch, or to leaderboardAnswer for a
 * signed-in player's listing. Their field checks throw a Refusal, which handle turns into an error
 * frame. Reads return their answer at once; writes return a closure that handle starts only after
 * all checks have passed, and whose answer arrives on the store's writer thread. The handler's own
 * changing state is the cache of listings, guarded by cacheMutex_.
 */
#include "server/RequestHandler.hpp"

#include <stdexcept>

#include "platform/backend/Protocol.hpp"

namespace server {

namespace protocol = platform::backend::protocol;
using nlohmann::json;

namespace {

// Not a std::exception, so handle needs a catch of its own for it. code is only a view and must
// point at text that outlives the throw, as the protocol's constants do; message is owned because
// it is often put together on the spot.
struct Refusal {
    std::string_view code;
    std::string message;
};

[[noreturn]] void refuse(std::string message) {
    throw Refusal{protocol::kErrBadRequest, std::move(message)};
}

// The pointer leads into request and is good only as long as that is. A field holding JSON null is
// found, so it does not count as absent.
const json* find(const json& request, const char* name) {
    auto it = request.find(name);
    return it == request.end() ? nullptr : &*it;
}

// Lengths are in bytes, not characters: a limit of 64 holds 64 ASCII letters but only 32 letters
// of two bytes each.
std::string text(const json& request, const char* name, std::size_t maxBytes, bool allowEmpty) {
    const json* v = find(request, name);
    if (!v || !v->is_string()) refuse(std::string(name) + " must be a text");
    const auto& s = v->get_ref<const std::string&>();
    if (s.size() > maxBytes)
        refuse(std::string(name) + " is longer than " + std::to_string(maxBytes) + " bytes");
    if (s.empty() && !allowEmpty) refuse(std::string(name) + " must not be empty");
    return s;
}

std::optional<std::string> optionalText(const json& request, const char* name, std::size_t maxBytes) {
    // Only an absent field is optional: one that is there with the wrong type, null included, is
    // still refused.
    if (!find(request, name)) return std::nullopt;
    return text(request, name, maxBytes, true);
}

int64_t whole(const json* v, const std::string& name, int64_t min, int64_t max) {
    // 5.0 is refused too, since the parser stores it as a floating-point number.
    if (!v || !v->is_number_integer()) refuse(name + " must be a whole number");
    // Unsigned values are compared as such: 18446744073709551615 read as int64_t would become -1
    // and slip under the maximum. Once this has passed, the conversion below cannot overflow. max
    // must not be negative, or its cast would turn it into a huge bound.
    if (v->is_number_unsigned() ? v->get<uint64_t>() > uint64_t(max) : v->get<int64_t>() > max)
        refuse(name + " must be at most " + std::to_string(max));
    const int64_t value = v->get<int64_t>();
    if (value < min) refuse(name + " must be at least " + std::to_string(min));
    return value;
}

// The result refers into v, so callers that keep the code copy it.
const std::string& leaderboardCode(const json& v) {
    if (!v.is_string()) refuse("a leaderboard code must be a text");
    const auto& code = v.get_ref<const std::string&>();
    // Only 64 bytes of the unknown code are repeated, so a long one cannot make a long answer.
    if (!Store::isLeaderboard(code))
        throw Refusal{protocol::kErrBadRequest, "no leaderboard " + code.substr(0, 64)};
    return code;
}

const json& object(const json* v, const std::string& name, std::size_t maxBytes) {
    if (!v || !v->is_object()) refuse(name + " must be a record");
    // This measures the value as protocol::dump writes it again, not the bytes that were received.
    if (protocol::dump(*v).size() > maxBytes)
        refuse(name + " is larger than " + std::to_string(maxBytes) + " bytes");
    return *v;
}

// avatarNum is left out: leaderboardAnswer sends it in a separate list.
json entryJson(const LeaderboardEntry& e) {
    return {{"userId", e.userId},
            {"userName", e.userName},
            {"rank", e.rank},
            {"score", e.score},
            {"wins", e.wins}};
}

// Without a usable requestId the frame is marked by its kind instead, so it has one of the two but
// not both.
std::string errorFrame(const std::optional<std::string>& requestId, std::string_view code,
                       std::string_view message) {
    json frame = {{"error", protocol::errorBody(code, message)}};
    if (requestId)
        frame["requestId"] = *requestId;
    else
        frame["kind"] = protocol::kError;
    return protocol::dump(frame);
}

// Which leaderboard each score event feeds.
const char* leaderboardOfEvent(const std::string& eventKey) {
    // The first event and its leaderboard have different names. nullptr means that this is no
    // score event, and dispatch then tries the other event keys.
    if (eventKey == "high_score") return "top_score";
    if (eventKey == "match_game") return "match_game";
    return nullptr;
}

// The answer of a write that has nothing to tell but that it was kept.
std::function<void(bool)> emptyAnswer(std::function<void(std::optional<json>)> answer) {
    // Adapts the store's plain true or false: true becomes an empty object, to which handle adds
    // the requestId, and false becomes nullopt, which handle reports as a server error.
    return [answer = std::move(answer)](bool committed) {
        answer(committed ? std::optional<json>(json::object()) : std::nullopt);
    };
}

const char* const kNotCommitted = "the service could not complete the request";

} // namespace

RequestHandler::RequestHandler(Store& store, std::function<void(const std::string&)> logger)
    : store_(store), logger_(std::move(logger)) {}

std::optional<std::string> RequestHandler::handle(Session& session, std::string_view frame,
                                                  std::function<void(std::string)> later) {
    // Done before parsing, so the size of what is parsed is bounded; a frame of exactly 65536
    // bytes still passes.
    if (frame.size() > Limits::kRequestBytes)
        return errorFrame(protocol::findRequestId(frame), protocol::kErrTooLarge,
                          "requests are limited to " + std::to_string(Limits::kRequestBytes) + " bytes");
    auto request = protocol::parseFrame(frame);
    if (!request || !request->is_object())
        return errorFrame(protocol::findRequestId(frame), protocol::kErrMalformed, "not a JSON object");

    std::optional<std::string> requestId;
    const json* id = find(*request, "requestId");
    // An id that fails here is not repeated in the answer; the errors after this point carry it.
    if (!id || !id->is_string() || id->get_ref<const std::string&>().empty() ||
        id->get_ref<const std::string&>().size() > protocol::kMaxRequestIdLength)
        return errorFrame(std::nullopt, protocol::kErrMalformed, "requestId must be a short non-empty text");
    requestId = id->get<std::string>();

    const json* kind = find(*request, "kind");
    if (!kind || !kind->is_string())
        return errorFrame(requestId, protocol::kErrMalformed, "kind must be a text");
    try {
        // Without a player the same kind goes on to dispatch, which refuses it as not
        // authenticated.
        if (session.playerId && kind->get_ref<const std::string&>() == protocol::kLeaderboardData)
            return leaderboardAnswer(*requestId, *request);
        auto outcome = dispatch(session, kind->get<std::string>(), *request);
        if (auto* answer = std::get_if<json>(&outcome)) {
            (*answer)["requestId"] = *requestId;
            return protocol::dump(*answer);
        }
        // The callback owns its requestId and later, because it may run on the writer thread after
        // handle has returned and the parsed request is gone.
        std::get<Write>(outcome)([requestId, later = std::move(later)](std::optional<json> answer) {
            if (!answer) return later(errorFrame(requestId, protocol::kErrServer, kNotCommitted));
            (*answer)["requestId"] = *requestId;
            later(protocol::dump(*answer));
        });
        return std::nullopt;
    } catch (const Refusal& r) {
        return errorFrame(requestId, r.code, r.message);
    } catch (const std::exception& e) {
        // Details stay in the service's log: the player learns only that it failed.
        if (logger_) logger_(std::string("request failed: ") + e.what());
        return errorFrame(requestId, protocol::kErrServer, kNotCommitted);
    }
}

std::variant<json, RequestHandler::Write> RequestHandler::dispatch(Session& session, const std::string& kind,
                                                                   const json& request) {
    // Handled ahead of the player check, so a connection that is already signed in can do it
    // again; its playerId is replaced once that commits.
    if (kind == protocol::kDeviceAuthentication) {
        std::string deviceId = text(request, "deviceId", Limits::kDeviceIdLength, false);
        std::string deviceOS = optionalText(request, "deviceOS", Limits::kDeviceOsLength).value_or("");
        auto displayName = optionalText(request, "displayName", Limits::kDisplayNameLength);
        // session is captured by reference and used from the writer thread; the other values are
        // copies, as the request may be gone by then.
        return Write([this, &session, deviceId, deviceOS, displayName](auto answer) {
            store_.signInDevice(
                deviceId, deviceOS, displayName, [&session, answer](std::optional<DeviceSignIn> signIn) {
                    if (!signIn) return answer(std::nullopt);
                    // Set before the answer goes out, so a request the game sends on receiving it
                    // finds the player known.
                    session.playerId = signIn->player.id;
                    answer(json{{"authToken", signIn->authToken},
                                {"userId", signIn->player.id},
                                {"displayName", signIn->player.displayName},
                                {"newPlayer", signIn->newPlayer},
                                {"scriptData", {{"userProfile", {{"data", signIn->player.profile}}}}}});
                });
        });
    }

    // Every kind listed here needs its own branch below: one without would reach the end and be
    // treated as a push registration.
    const bool known = kind == protocol::kAccountDetails || kind == protocol::kChangeUserDetails ||
                       kind == protocol::kLeaderboardData || kind == protocol::kLeaderboardsEntries ||
                       kind == protocol::kLogEvent || kind == protocol::kPushRegistration;
    if (!known) throw Refusal{protocol::kErrUnknownRequest, "no request kind " + kind.substr(0, 64)};
    // Leaderboard reads of a signed-in player take leaderboardAnswer.
    if (!session.playerId) throw Refusal{protocol::kErrNotAuthenticated, "authenticate the device first"};
    // Every record below is the session's player's: ids carried by the request are never used.
    const std::string& me = *session.playerId;

    if (kind == protocol::kAccountDetails) {
        auto player = store_.player(me);
        if (!player) throw Refusal{protocol::kErrNotAuthenticated, "the player no longer exists"};
        return json{
            {"userId", player->id}, {"displayName", player->displayName}, {"currency1", player->currency1}};
    }
    if (kind == protocol::kChangeUserDetails) {
        std::string name = text(request, "displayName", Limits::kDisplayNameLength, true);
        // Capturing me by value copies the string it refers to, so the write does not depend on
        // the session. An empty name is allowed.
        return Write([this, me, name](auto answer) { store_.setDisplayName(me, name, emptyAnswer(answer)); });
    }
    if (kind == protocol::kLeaderboardsEntries) {
        const json* boards = find(request, "leaderboards");
        // A single text counts as a list of one: "top_score" becomes ["top_score"]. An absent
        // field gives null, which the array test refuses.
        json list = boards && boards->is_string() ? json::array({*boards}) : (boards ? *boards : json());
        if (!list.is_array() || list.empty() || list.size() > Limits::kLeaderboardsPerRequest)
            refuse("leaderboards must list 1 to " + std::to_string(Limits::kLeaderboardsPerRequest) +
                   " codes");
        json answer = json::object();
        for (const auto& code : list) {
            const std::string board = leaderboardCode(code);
            // A leaderboard on which the player has no entry is left out, so the answer can be an
            // empty object. One unknown code, however, refuses the whole request.
            if (auto e = store_.entry(board, me)) answer[board] = entryJson(*e);
        }
        return answer;
    }
    if (kind == protocol::kLogEvent) {
        const std::string eventKey = text(request, "eventKey", 64, false);
        const json* attributes = find(request, "attributes");
        if (!attributes || !attributes->is_object() || attributes->size() > Limits::kAttributesPerEvent)
            refuse("attributes must be a record of at most " + std::to_string(Limits::kAttributesPerEvent) +
                   " values");
        if (const char* board = leaderboardOfEvent(eventKey)) {
            // An absent score arrives as a null pointer, which whole refuses like a wrong type.
            const int64_t score = whole(find(*attributes, "score"), "score", 0, Limits::kMaxScore);
            return Write([this, me, board = std::string(board), score](auto answer) {
                store_.recordScore(board, me, score, emptyAnswer(answer));
            });
        }
        if (eventKey == "update_profile") {
            // Copied out of the request, since the write outlives it.
            json profile = object(find(*attributes, "profile_data"), "profile_data", Limits::kProfileBytes);
            // These fields may be absent but must be whole numbers from 0 when present. Other
            // fields are not checked one by one; only the total size bounds them.
            for (const char* field : {"avatarNum", "gamePackId", "gamesPlayed", "wins"})
                if (const json* v = find(profile, field)) whole(v, field, 0, Limits::kMaxScore);
            return Write(
                [this, me, profile](auto answer) { store_.storeProfile(me, profile, emptyAnswer(answer)); });
        }
        if (eventKey == "timedGame_log") {
            json log = object(find(*attributes, "timedGame"), "timedGame", Limits::kTimedGameBytes);
            return Write(
                [this, me, log](auto answer) { store_.storeTimedGameLog(me, log, emptyAnswer(answer)); });
        }
        // refuse does not return, so an unknown event cannot run on into the push registration.
        refuse("no event " + eventKey);
    }
    // Push registration.
    std::string deviceOS = text(request, "deviceOS", Limits::kDeviceOsLength, false);
    std::string pushId = text(request, "pushId", Limits::kPushIdLength, false);
    return Write([this, me, deviceOS, pushId](auto answer) {
        store_.registerPush(me, deviceOS, pushId, emptyAnswer(answer));
    });
}

std::string RequestHandler::leaderboardAnswer(const std::string& requestId, const json& request) {
    const json* code = find(request, "leaderboardShortCode");
    if (!code) refuse("leaderboardShortCode is missing");
    const std::string board = leaderboardCode(*code);
    const int64_t count = whole(find(request, "entryCount"), "entryCount", 1, Limits::kMaxEntryCount);
    // There is no friend graph, so a social read lists the same players as a global one.
    if (const json* social = find(request, "social"); social && !social->is_boolean())
        refuse("social must be true or false");

    // Each caller's id goes in front of the shared text: "r1" gives {"requestId":"r1", followed by
    // the body and a closing brace. Dumping the id escapes any quotes in it.
    const std::string prefix = "{\"requestId\":" + protocol::dump(requestId) + ",";
    // The version is read before the listing, so a text can only be filed under a version older than
    // what it shows, never newer: at worst it is made again.
    const uint64_t version = store_.listingVersion(board);
    {
        std::lock_guard lock(cacheMutex_);
        auto it = cache_.find({board, count});
        // An outdated text stays in place until the rebuilt one overwrites it.
        if (it != cache_.end() && it->second.version == version) return prefix + it->second.body + "}";
    }
    json entries = json::array();
    json extra = json::array();
    // The lock is not held while the store is read, so several threads may build the same listing
    // at once; each returns its own, and the last to finish is kept.
    for (const auto& e : store_.top(board, count)) {
        entries.push_back(entryJson(e));
        // Each entry gets an item, even without an avatar, so both lists have the same length and
        // order.
        json item = {{"userId", e.userId}};
        if (e.avatarNum) item["profile"] = {{"avatarNum", *e.avatarNum}};
        extra.push_back(std::move(item));
    }
    const std::string dumped = protocol::dump({{"leaderboardShortCode", board},
                                               {"data", std::move(entries)},
                                               {"scriptData", {{"leaderboardExtraData", std::move(extra)}}}});
    // Drops the outer braces: {"a":1} has 7 characters, and the 5 from index 1 are "a":1. There
    // are always members here, so the comma that ends the prefix is valid.
    std::string body = dumped.substr(1, dumped.size() - 2);
    {
        std::lock_guard lock(cacheMutex_);
        // The codes are known ones and counts run from 1 to 100, so the cache holds at most 100
        // texts per leaderboard without removing any.
        cache_[{board, count}] = {version, body};
    }
    return prefix + body + "}";
}

} // namespace server
