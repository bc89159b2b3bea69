/*
 * Runs the session with the backend through one client, which init creates and a frame listener
 * drives. Requests go out through send, which drops them while there is no client, so init has to
 * come first. Answers update the cached fields behind the getters, and those the hub must hear of
 * are then emitted as records by dispatch. The display name given at authentication is kept and
 * sent to the service only when the account details are answered.
 */
#include "game/helpers/gamespark.hpp"

#include <map>

#include "engine/Runtime.hpp"
#include "game/helpers/counts.hpp"
#include "platform/backend/Protocol.hpp"

namespace game {

using nlohmann::json;
namespace backend = platform::backend;

namespace {

// The result points into the record, so it is valid only while that record lives unchanged. Null
// means the key is absent or the record is not an object; a key holding a JSON null still gives a
// pointer.
const json* member(const json& record, const char* key) {
    if (!record.is_object()) return nullptr;
    auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

std::optional<std::string> text(const json& record, const char* key) {
    const json* v = member(record, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

// Unlike wholeCount, this accepts a fraction and drops it: 12.7 gives 12.
std::optional<int64_t> whole(const json& record, const char* key) {
    const json* v = member(record, key);
    if (!v || !v->is_number()) return std::nullopt;
    // Clamped: a service's number may lie far outside int64_t.
    if (v->is_number_float()) return clampedWhole(v->get<double>());
    return wholeCount(*v);
}

// Orders user ids as JSON values, so that two ids are equivalent exactly when they are equal.
struct ByValue {
    bool operator()(const json* a, const json* b) const { return *a < *b; }
};

// The leaderboard's entries, each wrapped as {data: the service's fields}, with the avatars of the
// answer's extra data merged in: the first item naming the entry's player decides, and one without
// a profile gives no avatar even when a later item for that player has one. The items are looked
// up through an index of their first appearances: searching the list for every entry would let a
// large answer hold the game thread for seconds.
json leaderboardEntries(const json& answer) {
    json entries = json::array();
    // An error answer gives an empty array, so the caller still reports the leaderboard, with no
    // entries.
    if (backend::protocol::isError(answer)) return entries;
    const json* list = member(answer, "data");
    if (!list || !list->is_array()) return entries;
    // Keys and values point into the answer, which outlives this local map. emplace leaves an
    // existing key alone, and that is what makes the first item win.
    std::map<const json*, const json*, ByValue> firstItemOf; // user id -> its first item
    if (const json* script = member(answer, "scriptData"); script && script->is_object())
        if (const json* items = member(*script, "leaderboardExtraData"); items && items->is_array())
            for (const auto& item : *items)
                if (const json* itemUser = member(item, "userId")) firstItemOf.emplace(itemUser, &item);
    for (const auto& fields : *list) {
        if (!fields.is_object()) continue; // not an entry at all
        // The fields are copied, so setting avatarNum replaces the entry's own value without
        // touching the answer.
        json entry = {{"data", fields}};
        if (const json* userId = member(fields, "userId")) {
            if (auto found = firstItemOf.find(userId); found != firstItemOf.end())
                if (const json* profile = member(*found->second, "profile"); profile && profile->is_object())
                    if (const json* avatar = member(*profile, "avatarNum"))
                        entry["data"]["avatarNum"] = *avatar;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

Gamespark::Gamespark(engine::Runtime& runtime, HubData& hubData, GamesparkClientFactory makeClient,
                     std::string apiKey, std::string apiSecret)
    : runtime_(runtime), hubData_(hubData), makeClient_(std::move(makeClient)), apiKey_(std::move(apiKey)),
      apiSecret_(std::move(apiSecret)) {}

// The flag falls first, so an answer delivered while the client is being torn down is ignored. The
// listener goes before the client it calls.
Gamespark::~Gamespark() {
    *alive_ = false;
    frameListener_.reset();
    client_.reset();
}

void Gamespark::dispatch(BackendEvent event) {
    dispatcher_.emit(event);
}

void Gamespark::printLog(const std::string&) const {}

// ---------------------------------------------------------------- the connection

void Gamespark::init(const std::string& platform, bool isDebugMode, bool isFacebook) {
    platform_ = platform;
    isDebugMode_ = isDebugMode;
    isFacebook_ = isFacebook;
    initGameSpark(apiKey_, apiSecret_);
}

void Gamespark::initGameSpark(const std::string& apiKey, const std::string& apiSecret) {
    // A second call keeps the running client and ignores the new key and secret. An empty factory
    // must be caught here, since calling it would throw.
    if (client_ || !makeClient_) return;
    GamesparkClientSetup setup;
    setup.logger = [this](const std::string& line) { printLog(line); };
    setup.apiKey = apiKey;
    setup.apiSecret = apiSecret;
    setup.live = true;
    setup.onMessage = [this](const json& message) { onMessageRecieved(message); };
    setup.onAvailability = [this](bool available) { availabilityCallback(available); };
    client_ = makeClient_(std::move(setup));
    if (client_)
        frameListener_ = runtime_.addFrameListener([this](const engine::FrameEvent&) {
            if (client_) client_->update();
        });
}

void Gamespark::availabilityCallback(bool available) {
    // Losing the connection only lowers the flag. Each report of availability emits "init" again,
    // so a listener can receive it more than once.
    available_ = available;
    if (available) dispatch({"backEnd", "init", std::nullopt, "successful", nullptr, std::nullopt});
}

void Gamespark::onMessageRecieved(const json& message) {
    json data = nullptr;
    if (const json* d = member(message, "data")) data = *d;
    dispatch({"backEnd", "message", std::nullopt, std::nullopt, std::move(data), std::nullopt});
}

// The handlers passed in capture this, so each is wrapped to run only while the module's flag is
// still true. The wrapper holds the flag weakly and does not keep it alive. Without a client the
// request is dropped and onAnswer never runs.
void Gamespark::send(backend::Request request, std::function<void(const json&)> onAnswer) {
    if (!client_) return;
    std::weak_ptr<bool> alive = alive_;
    client_->send(std::move(request), [alive, onAnswer = std::move(onAnswer)](const json& answer) {
        if (auto a = alive.lock(); a && *a) onAnswer(answer);
    });
}

// ---------------------------------------------------------------- authentication

void Gamespark::machineConnectionRequest(const std::string& displayName) {
    // Kept before any answer, so displayName() returns it even if authentication fails.
    displayName_ = displayName;
    backend::DeviceAuthenticationRequest request;
    request.deviceId = runtime_.device().deviceId;
    request.deviceOS = platform_;
    send(std::move(request), [this](const json& answer) {
        // An answer with an error carries nothing else.
        const bool ok = !backend::protocol::isError(answer);
        // A failed answer also clears the token and user id left by an earlier success.
        token_ = ok ? text(answer, "authToken") : std::nullopt;
        userId_ = ok ? text(answer, "userId") : std::nullopt;
        // Runs before the dispatch, so listeners to "auth" already find the script data in the
        // hub's data. Failure shows in the record only as an absent status.
        if (const json* script = member(answer, "scriptData"); ok && script) processScriptData(*script);
        dispatch({"backEnd", "auth", "machine", ok ? std::optional<std::string>("successful") : std::nullopt,
                  nullptr, std::nullopt});
    });
}

void Gamespark::processScriptData(const json& scriptData) {
    if (!scriptData.is_object()) return;
    // One copy is made and shared. For the keys "a", "b" and "requestId", the names a and b both
    // lead to the same whole record, which still contains requestId.
    auto record = std::make_shared<json>(scriptData);
    for (auto it = record->begin(); it != record->end(); ++it) {
        if (it.key() == "@class" || it.key() == "requestId") continue;
        hubData_.share(it.key(), record);
    }
}

// ---------------------------------------------------------------- the follow-up values

void Gamespark::requestAdditionalValues() {
    getAccountDetails();
    retrieveLeaderboard(gameSparkLeaderboardName, kEntryCount);
    retrieveLeaderboard(gameSparkLeaderboardName2, kEntryCount);
    retrieveHighScore(gameSparkLeaderboardName);
}

void Gamespark::getAccountDetails() {
    send(backend::AccountDetailsRequest{}, [this](const json& answer) {
        // An error or a balance that is not a number leaves the currency absent, which differs
        // from the 0 it starts with.
        const json* balance = backend::protocol::isError(answer) ? nullptr : member(answer, "currency1");
        userCurrency_ =
            balance && balance->is_number() ? std::optional(balance->get<double>()) : std::nullopt;
        // The display name reaches the service only this way, once the account is known.
        if (displayName_) changeDisplayName(*displayName_);
    });
}

void Gamespark::changeDisplayName(const std::string& displayName) {
    send(backend::ChangeUserDetailsRequest{displayName}, [](const json&) {});
}

void Gamespark::retrieveLeaderboard(const std::string& shortCode, int64_t entryCount) {
    backend::LeaderboardDataRequest request;
    request.leaderboardShortCode = shortCode;
    request.entryCount = entryCount;
    // The short code is captured by value because the answer may come after this call has
    // returned. It becomes the record's subType, which tells the two leaderboards apart.
    send(std::move(request), [this, shortCode](const json& answer) {
        dispatch({"backEnd", "leaderboard", shortCode, std::nullopt, leaderboardEntries(answer), false});
    });
}

void Gamespark::retrieveHighScore(const std::string& shortCode) {
    send(backend::LeaderboardsEntriesRequest{shortCode}, [this, shortCode](const json& answer) {
        // The answer holds the player's entry under the leaderboard's own short code. An error or
        // a missing entry keeps the earlier values and emits nothing.
        const json* entry = member(answer, shortCode.c_str());
        if (backend::protocol::isError(answer) || !entry || !entry->is_object()) return;
        const auto score = whole(*entry, "score");
        if (!score) return; // a player who never posted keeps 0
        highscore_ = *score;
        // A missing rank becomes 0, while missing wins stay absent. An entry with score 120.5 and
        // wins 3 gives highscore 120, rank 0 and wins 3.
        scoreRank_ = whole(*entry, "rank").value_or(0);
        wins_ = whole(*entry, "wins");
        // Emitted after the fields are set, so a listener that calls the getters sees the new
        // values.
        dispatch({"backEnd", "leaderboardEntries", "highScore", std::nullopt, *entry, std::nullopt});
    });
}

// ---------------------------------------------------------------- events and push

void Gamespark::postEvent(const json& value, const std::string& eventKey, const std::string& attribute) {
    backend::LogEventRequest request;
    request.eventKey = eventKey;
    request.attributes = {{attribute, value}};
    // The refresh waits for the answer, so the leaderboards are not requested before the service
    // has replied to the event. The answer's content is not examined, and other event keys refresh
    // nothing.
    send(std::move(request), [this, eventKey](const json&) {
        // The timed score's own leaderboard is one of the two, so its answer refreshes them too.
        if (eventKey == gameSparkLeaderboardEventName || eventKey == gameSparkProfileUpdateName ||
            eventKey == gameSparkLeaderboardName2) {
            retrieveLeaderboard(gameSparkLeaderboardName, kEntryCount);
            retrieveLeaderboard(gameSparkLeaderboardName2, kEntryCount);
        }
    });
}

void Gamespark::pushRegistrationRequest(const std::string& pushToken, const std::string& notificationType) {
    send(backend::PushRegistrationRequest{notificationType, pushToken}, [](const json&) {});
}

} // namespace game
