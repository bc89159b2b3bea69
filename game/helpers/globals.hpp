// The hub `utils` (module helpers/globals): the one object through which every scene and page
// reaches shared state and every service: the platform and store values, the saved switches, the
// start-up (`init`) with its start-up timer and the gate out of the splash, scene changes, the key
// listener, the glue to the navigation bar and the dialog layer, the saved and temporary values,
// the localised text, and the glue to the online services. Made once by the context when the game
// starts (which works out `platform` and registers the key listener) and kept for the whole run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ImageSheet.hpp"
#include "engine/Input.hpp"
#include "engine/Signal.hpp"
#include "engine/Timer.hpp"
#include "game/helpers/adsModule.hpp"
#include "game/helpers/backendModule.hpp"
#include "game/helpers/gameServicesModule.hpp"
#include "game/helpers/hubData.hpp"
#include "game/helpers/outsideServices.hpp"
#include "game/helpers/savedValues.hpp"
#include "game/helpers/textStore.hpp"

namespace engine {
class Runtime;
}

namespace game {

struct Context;
struct OverlayEvent; // helpers/overlay
class Overlay;       // helpers/overlay
class Navigation;    // helpers/navigation
namespace images {
class SheetInfo; // images/
}

// The record the hub dispatches to screens on `eventDispatcher`.
struct UtilEvent {
    std::string name = "util";
    std::string type; // "init", "leaderboardEntries", "ads"
    // A text ("ready") for "init" and "leaderboardEntries", a boolean for "ads"; null when absent.
    nlohmann::json status;
    std::optional<std::string> error;   // "true" or "false"
    std::optional<std::string> subtype; // "rewarded"
};

struct UtilsInitOptions {
    std::optional<bool> debug;                // absent counts as false
    bool notification = true;                 // not read by the hub
    std::optional<nlohmann::json> launchArgs; // not read by the hub
};

struct NotificationOptions {
    std::string title;
    std::string message;
};

class Utils {
public:
    using UtilListener = std::function<void(const UtilEvent&)>;
    using NavListener = std::function<void(const engine::TouchEvent&)>;

    // Loading the module: the initial state, `platform`, the key listener, the sign-in module.
    explicit Utils(Context& context);
    ~Utils();
    Utils(const Utils&) = delete;
    Utils& operator=(const Utils&) = delete;

    // --- state (lives for the run) ---
    engine::Signal<const UtilEvent&> eventDispatcher; // "util" records
    std::string platform;                             // "android", "amazon", "ios" or "simulator"
    std::string vendor = "none";                      // the installer's package name without its full stops
    bool isDebugMode = false;
    bool targetedAds = true;
    bool isAMinor = false;
    bool doNotSell = false;
    std::string userId;
    bool noInter = false;
    bool bannerShowing = false;
    HubData data; // what the backend delivered
    int screenShotNumber = 0;

    // --- start-up, scenes, small helpers ---
    void init(UtilListener listerner, const UtilsInitOptions& options);
    // A 300 ms fade to the scene, handing it `params` (null when absent).
    void changeScene(const std::string& name, const std::optional<nlohmann::json>& params = std::nullopt);
    // Goes to "menu", but only while "splash" is the current scene.
    void gotoMenu();
    std::string getVersion() const;
    bool networkConnection() const;
    // The first position, counted from 1, of an element of the list equal to the value.
    static std::optional<int64_t> returnIndexOfValue(const nlohmann::json& list, const nlohmann::json& value);
    // Whether any key or value of the table (a map, or a list keyed 1..n) equals the item.
    static bool inTable(const nlohmann::json& table, const nlohmann::json& item);
    // In debug mode: the record as indented JSON on the console (nothing for null).
    void printTable(const nlohmann::json& table) const;
    void printLog(const std::string& text) const;

    // --- the navigation bar and the dialogs ---
    void navInit(std::shared_ptr<const engine::ImageSheet> tileSheet, const images::SheetInfo& tileSheetInfo);
    // Absent: the bar's default (the help button alone).
    void navShowButtons(const std::optional<std::vector<std::string>>& buttons);
    int navYPosition() const;
    // The handle removes the listener when given to navDeleteListerner (or disconnected).
    engine::Connection navSetListerner(NavListener list);
    void navDeleteListerner(engine::Connection& list);
    // A "generic" dialog: header `title`, body `message`, dismiss label "ok", size 0.3.
    void showNotification(const NotificationOptions& options);
    // A dialog listener: runs the released button's action, when it has one, 1000 ms later.
    void overlayTouched(const OverlayEvent& event);

    // Debug screenshots on "a"; every key goes back to the system.
    bool onKeyEvent(const engine::KeyEvent& event);

    // --- saved values, temporary values, localised text ---
    std::optional<nlohmann::json> getValue(const std::string& key);
    // An absent value removes the key; `operateSave` rewrites the file at once.
    std::optional<nlohmann::json> setValue(const std::string& key, std::optional<nlohmann::json> value,
                                           bool operateSave);
    void setTempValue(const std::string& key, nlohmann::json value);
    std::optional<nlohmann::json> getTempValue(const std::string& key) const;
    // The key's text in the language (the device's when absent; "en" for any other than fr, es, en,
    // pt) with every "##var##" replaced by the variable; "" when the key or its text is missing.
    std::string returnLocalString(const std::string& stringKey,
                                  const std::optional<std::string>& language = std::nullopt,
                                  const std::optional<nlohmann::json>& variable = std::nullopt) const;
    // The saved-values table, or null before its first use.
    const nlohmann::json* saveTable() const { return saved_.table(); }
    const nlohmann::json& tempCache() const { return tempCache_; }
    TextStore& textStore() { return texts_; }

    // --- the online services ---
    void adsInit();
    void adsEventListerner(const AdsEvent& event);
    void showBanner();
    void showInterstitial(const std::optional<InterstitialOptions>& options = std::nullopt);
    void showRewarded();
    void logEvent(const std::string& event, const std::optional<nlohmann::json>& params = std::nullopt);
    void logError(const std::string& error, const std::string& description);
    void startTenjin();
    void initGameServices();
    void onGameServicesEvent(const GameServicesEvent& event);
    void startBackend();
    void onBackEndEvent(const BackendEvent& event);
    void postScore(const nlohmann::json& number, const std::string& eventName, const std::string& attribute);
    // `data` is the caller's TimedGameData as JSON (its `id` is read), posted unchanged.
    void backEndUpdateTimedGame(const nlohmann::json& data, int64_t score);
    void backEndUpdateProfile();
    std::optional<std::string> getDisplayName() const;
    int64_t getHighScore() const;
    int64_t getScoreRank() const;
    std::optional<int64_t> getWins() const;
    double getUserCurrency() const;
    std::vector<int> backEndGetAvatarList() const;
    std::vector<int> backEndGetGamePackList() const;

    // The UserProfile in `data` (data.userProfile.userProfile.data), or null when there is none.
    nlohmann::json* userProfile();

    // Whether the start-up timer still runs.
    bool startupTimerRunning() const { return errorTimer_.has_value(); }
    engine::Runtime& runtime() const;

private:
    void onErrorTimerElapsed();
    void stopStartupTimer();
    void dispatch(const UtilEvent& event);
    void startPush();
    std::string generateDisplayName();
    // A device authentication through the backend module, counted until its "auth" record.
    void authenticate(const std::string& displayName);
    // When the connection comes (back) and this run has no successful authentication: once more,
    // under the name of the latest one, unless one is still waiting for its answer.
    void authenticateAgainIfSignedOut();

    Context& ctx_;
    SavedValues saved_;
    TextStore texts_;
    nlohmann::json tempCache_ = nlohmann::json::object();
    std::optional<engine::Timer> errorTimer_;
    bool authenticated_ = false; // a successful device authentication in this run
    int authsPending_ = 0;       // device authentications not yet answered
    bool againIfPendingFails_ = false;
    std::vector<engine::Timer> actionTimers_; // dialog actions waiting to run
    std::unique_ptr<GameServicesModule> gameServices_;
    std::unique_ptr<BackendModule> backend_;
    std::unique_ptr<AttributionService> attribution_;
    std::unique_ptr<PushService> push_;
    engine::ScopedConnection utilListener_, keyListener_, gameServicesListener_, backendListener_;
};

} // namespace game
