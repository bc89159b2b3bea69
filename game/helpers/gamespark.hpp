// The backend module (helpers/gamespark): the game's one session with the game-backend service.
// It authenticates the device under a display name, reads the account's details and sets the
// display name, fetches the leaderboards "top_score" and "match_game" and the player's own
// "top_score" entry, logs the game's events and can register a push token; it reports through
// "backEnd" records and writes the script data of an authentication answer into the hub's `data`.
// The hub makes it once (startBackend) and it lives for the run, and with it its client and the
// frame listener that lets the client time out its requests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Signal.hpp"
#include "game/helpers/backendModule.hpp"
#include "game/helpers/hubData.hpp"
#include "platform/backend/Client.hpp"

namespace engine {
class Runtime;
}

namespace game {

// The backend client as the module uses it: requests out, one answer each, and a call every frame
// in which the requests past their time-out are answered with an error.
class GamesparkClient {
public:
    virtual ~GamesparkClient() = default;
    virtual void send(platform::backend::Request request, platform::backend::AnswerCallback onAnswer) = 0;
    virtual void update() = 0;
};

// What the module hands to a new client, in the order the client takes it.
struct GamesparkClientSetup {
    std::function<void(const std::string&)> logger;
    std::string apiKey;
    std::string apiSecret;
    bool live = true;
    std::function<void(const nlohmann::json& message)> onMessage;
    std::function<void(bool available)> onAvailability;
};

using GamesparkClientFactory = std::function<std::unique_ptr<GamesparkClient>(GamesparkClientSetup)>;

class Gamespark : public BackendModule {
public:
    static constexpr int64_t kEntryCount = 10;

    // `hubData` is the hub's `data`, which the script data of authentication answers goes into;
    // `makeClient` connects to the service (none: no client, and no request is ever sent).
    Gamespark(engine::Runtime& runtime, HubData& hubData, GamesparkClientFactory makeClient,
              std::string apiKey, std::string apiSecret);
    ~Gamespark() override;
    Gamespark(const Gamespark&) = delete;
    Gamespark& operator=(const Gamespark&) = delete;

    // --- what the hub uses ---
    engine::Signal<const BackendEvent&>& eventDispatcher() override { return dispatcher_; }
    void init(const std::string& platform, bool isDebugMode, bool isFacebook) override;
    void machineConnectionRequest(const std::string& displayName) override;
    void requestAdditionalValues() override;
    void postEvent(const nlohmann::json& value, const std::string& eventKey,
                   const std::string& attribute) override;
    std::optional<std::string> gameSparkUserId() const override { return userId_; }
    std::optional<std::string> displayName() const override { return displayName_; }
    int64_t highscore() const override { return highscore_; }
    int64_t scoreRank() const override { return scoreRank_; }
    std::optional<int64_t> wins() const override { return wins_; }
    std::optional<double> userCurrency() const override { return userCurrency_; }

    // --- the module's own operations ---
    void initGameSpark(const std::string& apiKey, const std::string& apiSecret);
    void getAccountDetails();
    void changeDisplayName(const std::string& displayName);
    void retrieveLeaderboard(const std::string& shortCode, int64_t entryCount);
    void retrieveHighScore(const std::string& shortCode);
    void pushRegistrationRequest(const std::string& pushToken, const std::string& notificationType);
    void availabilityCallback(bool available);
    void onMessageRecieved(const nlohmann::json& message);
    // Every key but "@class" and "requestId" of the script data names the whole record in the hub's
    // `data`: one record shared by all of them.
    void processScriptData(const nlohmann::json& scriptData);
    // The client's log lines: discarded in every mode.
    void printLog(const std::string& line) const;

    // --- state ---
    const std::string gameSparkLeaderboardName = "top_score";
    const std::string gameSparkLeaderboardName2 = "match_game";
    const std::string gameSparkLeaderboardEventName = "high_score";
    const std::string gameSparkProfileUpdateName = "update_profile";
    const std::string& platform() const { return platform_; }
    bool isDebugMode() const { return isDebugMode_; }
    bool isFacebook() const { return isFacebook_; }
    bool gameSparkIsAvailable() const { return available_; }
    const std::optional<std::string>& gameSparkToken() const { return token_; }

private:
    void send(platform::backend::Request request, std::function<void(const nlohmann::json&)> onAnswer);
    void dispatch(BackendEvent event);

    engine::Runtime& runtime_;
    HubData& hubData_;
    GamesparkClientFactory makeClient_;
    std::string apiKey_, apiSecret_;
    engine::Signal<const BackendEvent&> dispatcher_;

    std::string platform_ = "Android";
    bool isDebugMode_ = false;
    bool isFacebook_ = false;
    bool available_ = false;
    std::optional<std::string> displayName_;
    std::optional<std::string> token_;
    std::optional<std::string> userId_;
    std::optional<double> userCurrency_ = 0;
    int64_t highscore_ = 0;
    int64_t scoreRank_ = 0;
    std::optional<int64_t> wins_ = 0;

    std::unique_ptr<GamesparkClient> client_;
    engine::ScopedConnection frameListener_;
    // Answers check it, so none runs into a module that is going away.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace game
