#include "game/helpers/globals.hpp"

#include <cmath>
#include <iostream>

#include "engine/Digest.hpp"
#include "engine/Runtime.hpp"
#include "game/helpers/context.hpp"
#include "game/helpers/navigation.hpp"
#include "game/helpers/overlay.hpp"

namespace game {

namespace {

// How long the splash scene waits for the backend before the menu opens without it.
constexpr double kStartupTimerMs = 5000;
constexpr double kDialogActionDelayMs = 1000;

// The result is passed to the ads, analytics and backend set-up. Whatever is neither Android nor a
// simulator counts as "ios".
std::string platformOf(const engine::DeviceProfile& device) {
    // Android first: a simulator imitating an Android device counts as that device.
    if (device.platformName == "android") return device.targetAppStore == "amazon" ? "amazon" : "android";
    if (device.environment == "simulator") return "simulator";
    return "ios";
}

// "com.android.vending" becomes "comandroidvending".
std::string withoutFullStops(std::string name) {
    std::erase(name, '.');
    return name;
}

// A value as the player reads it in a text: a number as its digits, a text as it is.
std::string asText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return value.dump();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Whole floats lose their fraction: 12.0 reads "12", while 12.5 goes on to dump. Below
        // 9e15 a double holds every whole number exactly, and the bound also keeps the cast within
        // int64_t.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return std::to_string(int64_t(d));
    }
    // With the replace handler, broken UTF-8 inside the value gives substitute characters where
    // dump would otherwise throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Sent both when the start-up timer runs out and when authentication fails, so a listener cannot
// tell the two apart.
UtilEvent initError() {
    return UtilEvent{"util", "init", "ready", "true", std::nullopt};
}

} // namespace

Utils::Utils(Context& context)
    : platform(platformOf(context.runtime.device())), ctx_(context),
      saved_(context.runtime.pathForFile(SavedValues::kFileName, engine::Directory::Documents)) {
    keyListener_ = runtime().addKeyListener([this](const engine::KeyEvent& e) { return onKeyEvent(e); });
    // The module is only made here. initGameServices connects to it and starts it later, from
    // init.
    if (ctx_.factories.gameServices) gameServices_ = ctx_.factories.gameServices(ctx_);
}

Utils::~Utils() = default;

engine::Runtime& Utils::runtime() const {
    return ctx_.runtime;
}

// ---------------------------------------------------------------- start-up

void Utils::init(UtilListener listerner, const UtilsInitOptions& options) {
    if (listerner) utilListener_ = eventDispatcher.connect(std::move(listerner));

    if (platform != "ios" && platform != "simulator") {
        const auto& installer = runtime().device().installerName;
        vendor = installer && installer->size() > 4 ? withoutFullStops(*installer) : "none";
    }

    isDebugMode = options.debug.value_or(false);
    if (!ctx_.settingsProblem.empty()) printLog("settings: " + ctx_.settingsProblem);

    // The switches hold for the whole run: a change on the settings page counts from the next start.
    auto savedSwitch = [this](const char* key, bool absent) {
        auto v = getValue(key);
        return v && v->is_boolean() ? v->get<bool>() : absent;
    };
    targetedAds = savedSwitch("targetedAds", true);
    isAMinor = savedSwitch("gdprcoppa", false);
    doNotSell = savedSwitch("doNotSell", false);
    if (!saved_.loadProblem().empty()) printLog("saved values: " + saved_.loadProblem());

    if (!isAMinor && ctx_.factories.analytics) {
        ctx_.analytics = ctx_.factories.analytics(ctx_);
        ctx_.analytics->init(
            AnalyticsInitOptions{platform, isDebugMode, ctx_.config.analyticsIdsFor(platform)});
    }

    adsInit();
    startBackend();
    if (runtime().device().environment != "simulator") initGameServices();
    startTenjin();
    logEvent("vendor", nlohmann::json{{"name", vendor}});

    texts_.registerLanguage("English", "en");
    texts_.registerLanguage("Spanish", "es");
    texts_.registerLanguage("French", "fr");
    texts_.registerLanguage("Portuguese", "pt");
    const auto loaded = texts_.loadCsv(runtime().pathForFile("helpers/translation.txt"));
    if (loaded == TextStore::LoadResult::Missing) printLog("helpers/translation.txt not found");
    if (loaded == TextStore::LoadResult::Unreadable) printLog("cannot read " + texts_.problem());
    if (loaded == TextStore::LoadResult::StoppedAtMalformedLine)
        printLog("helpers/translation.txt: unclosed quote on line " +
                 std::to_string(*texts_.malformedLine()));

    ctx_.random.seed(uint64_t(std::floor(runtime().wallClockSeconds())));
    startPush();
}

void Utils::onErrorTimerElapsed() {
    // An empty timer means the backend has already decided, so a late call must not report an
    // error.
    if (!errorTimer_) return;
    dispatch(initError());
    gotoMenu();
    // From here on a late "init" event finds no timer and is ignored.
    errorTimer_.reset();
}

// May be called repeatedly, and also after the timer has run out.
void Utils::stopStartupTimer() {
    errorTimer_.reset();
}

void Utils::dispatch(const UtilEvent& event) {
    eventDispatcher.emit(event);
}

// ---------------------------------------------------------------- scenes and small helpers

void Utils::changeScene(const std::string& name, const std::optional<nlohmann::json>& params) {
    engine::SceneOptions options;
    options.effect = engine::SceneEffect::Fade;
    options.time = 300;
    // A scene opened without parameters receives JSON null.
    options.params = params.value_or(nlohmann::json());
    runtime().gotoScene(name, std::move(options));
}

void Utils::gotoMenu() {
    // Several backend events and the timer all end here. The check lets the first one leave the
    // splash scene and keeps later ones from pulling the player out of another scene.
    if (runtime().scenes().getSceneName() != "splash") return;
    runtime().gotoScene("menu");
}

std::string Utils::getVersion() const {
    const bool android = platform == "android" || platform == "amazon";
    return runtime().appConfig().appVersion + " " + (android ? runtime().device().androidVersionCode : "");
}

bool Utils::networkConnection() const {
    return runtime().network().reachable();
}

// Positions count from 1 and the first match wins: "b" in ["a", "b", "b"] gives 2.
std::optional<int64_t> Utils::returnIndexOfValue(const nlohmann::json& list, const nlohmann::json& value) {
    if (!list.is_array()) return std::nullopt;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) return int64_t(i + 1);
    return std::nullopt;
}

// Looks among keys as well as values. In {"a": 5} both "a" and 5 are found; in ["x", "y"] the
// number 2 is found as a position, and 3 is not.
bool Utils::inTable(const nlohmann::json& table, const nlohmann::json& item) {
    if (table.is_object()) {
        for (auto it = table.begin(); it != table.end(); ++it)
            if ((item.is_string() && it.key() == item.get_ref<const std::string&>()) || it.value() == item)
                return true;
        return false;
    }
    if (table.is_array()) {
        // A list's keys are its positions, 1 to n.
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i] == item || (item.is_number() && item == nlohmann::json(i + 1))) return true;
    }
    return false;
}

void Utils::printTable(const nlohmann::json& table) const {
    // Null prints nothing, even in debug mode.
    if (!isDebugMode || table.is_null()) return;
    std::cout << table.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

void Utils::printLog(const std::string& text) const {
    if (isDebugMode) std::cout << text << std::endl;
}

// ---------------------------------------------------------------- navigation bar and dialogs

void Utils::navInit(std::shared_ptr<const engine::ImageSheet> tileSheet,
                    const images::SheetInfo& tileSheetInfo) {
    if (ctx_.navigation)
        ctx_.navigation->init(runtime().stage().createGroup(), std::move(tileSheet), tileSheetInfo);
}

void Utils::navShowButtons(const std::optional<std::vector<std::string>>& buttons) {
    if (!ctx_.navigation) return;
    ctx_.navigation->showButton(buttons);
    // The balance is read anew each time the buttons are shown, so the bar catches up with a
    // currency answer that came in between.
    ctx_.navigation->setCurrency(getUserCurrency());
}

int Utils::navYPosition() const {
    // Rounds down, also below zero: -3.5 gives -4.
    return ctx_.navigation ? int(std::floor(ctx_.navigation->yPosition())) : 0;
}

engine::Connection Utils::navSetListerner(NavListener list) {
    // Without a bar the caller gets an empty connection, which it can still hand to
    // navDeleteListerner.
    return ctx_.navigation ? ctx_.navigation->setEventListerner(std::move(list)) : engine::Connection{};
}

void Utils::navDeleteListerner(engine::Connection& list) {
    if (ctx_.navigation)
        ctx_.navigation->deleteEventListerner(list);
    else
        list.disconnect();
}

void Utils::showNotification(const NotificationOptions& options) {
    // Without an overlay the notification is dropped, not kept for later.
    if (!ctx_.overlay) return;
    OverlayRequest request;
    request.header = options.title;
    request.bodyTxt = options.message;
    request.dmissTxt = "ok";
    request.size = 0.3;
    ctx_.overlay->ShowOverlay("generic", nullptr, request);
}

void Utils::overlayTouched(const OverlayEvent& event) {
    if (!event.data.action) return;
    // Finished timers are cleared out before a new one is added, so the list does not grow with
    // every dialog.
    std::erase_if(actionTimers_, [](const engine::Timer& t) { return !t.active(); });
    // The button's action runs one second after the touch, not at once.
    actionTimers_.push_back(runtime().performWithDelay(kDialogActionDelayMs, event.data.action));
}

bool Utils::onKeyEvent(const engine::KeyEvent& event) {
    if (event.keyName == "a" && event.phase == engine::KeyPhase::Down && isDebugMode) {
        // The number goes up after each picture, so screen3.png is followed by screen4.png and one
        // run does not overwrite its own pictures.
        const std::string name = "screen" + std::to_string(screenShotNumber) + ".png";
        runtime().saveStagePng(runtime().pathForFile(name, engine::Directory::Documents));
        ++screenShotNumber;
    }
    return false; // every key goes on to the system, the back key included
}

// ---------------------------------------------------------------- saved values and texts

std::optional<nlohmann::json> Utils::getValue(const std::string& key) {
    return saved_.get(key);
}

std::optional<nlohmann::json> Utils::setValue(const std::string& key, std::optional<nlohmann::json> value,
                                              bool operateSave) {
    auto stored = saved_.set(key, std::move(value), operateSave);
    if (operateSave && !saved_.lastWriteSucceeded()) printLog("saved values: " + saved_.writeProblem());
    return stored;
}

// Held in memory only and never passed to saved_. A second value under the same key replaces the
// first.
void Utils::setTempValue(const std::string& key, nlohmann::json value) {
    tempCache_[key] = std::move(value);
}

std::optional<nlohmann::json> Utils::getTempValue(const std::string& key) const {
    auto found = tempCache_.find(key);
    // No value means the key was never set; a stored JSON null comes back as a value.
    if (found == tempCache_.end()) return std::nullopt;
    return *found;
}

std::string Utils::returnLocalString(const std::string& stringKey, const std::optional<std::string>& language,
                                     const std::optional<nlohmann::json>& variable) const {
    // A language given by the caller wins over the device's. Codes without a translation, such as
    // "de", fall back to English.
    std::string code = language ? *language : deviceLanguageCode(runtime().device().language);
    if (code != "fr" && code != "es" && code != "en" && code != "pt") code = "en";
    std::map<std::string, std::string> substitutions;
    // The value fills the placeholder named "var", and a score of 12.0 appears there as "12".
    if (variable) substitutions["var"] = asText(*variable);
    // An unknown key gives an empty text, so callers need no check of their own.
    return texts_.text(stringKey, code, substitutions).value_or("");
}

// ---------------------------------------------------------------- ads

void Utils::adsInit() {
    if (!ctx_.factories.ads) return;
    ctx_.ads = ctx_.factories.ads(ctx_);
    AdsInitOptions options;
    options.platform = platform;
    options.isDebugMode = isDebugMode;
    options.isRewarded = true;
    options.isOfferWall = true;
    // The targeted-ads switch doubles as the consent handed to the ad module.
    options.hasConsent = targetedAds;
    options.adProviders = ctx_.config.adProviders;
    options.childDirectedTreatment = isAMinor;
    options.doNotSell = doNotSell;
    options.userId = userId;
    options.vendor = vendor;
    ctx_.ads->init([this](const AdsEvent& e) { adsEventListerner(e); }, options);
}

void Utils::adsEventListerner(const AdsEvent& event) {
    const std::string phase = event.phase.value_or("");
    const std::string type = event.type.value_or("");
    if (phase == "loaded" && type == "banner") {
        // A banner can report "loaded" more than once; the flag lets only the first report show
        // it.
        if (!bannerShowing) {
            showBanner();
            bannerShowing = true;
        }
    } else if (phase == "reward") {
        // Listeners get true for an earned reward and false for a closed video. A video that is
        // watched and then closed can send both, so false after true does not take the reward
        // back.
        dispatch(UtilEvent{"util", "ads", true, std::nullopt, "rewarded"});
        // From now on showInterstitial returns without showing anything.
        noInter = true;
    } else if (phase == "closed" && type == "rewardedVideo") {
        dispatch(UtilEvent{"util", "ads", false, std::nullopt, "rewarded"});
    } else if (phase == "segmentReceived") {
        std::cout << "___***** Segment callback:\t" << asText(event.response) << std::endl;
    }
}

void Utils::showBanner() {
    if (ctx_.ads) ctx_.ads->show("banner", nlohmann::json{{"y", "bottom"}});
}

void Utils::showInterstitial(const std::optional<InterstitialOptions>& options) {
    if (!ctx_.ads || noInter) return;
    // The answer may be absent as well as false, and comparing with true turns both away.
    if (ctx_.ads->isAvailable("interstitial", std::nullopt) != true) return;
    std::optional<nlohmann::json> option;
    if (options) option = nlohmann::json(*options);
    ctx_.ads->show("interstitial", option);
}

void Utils::showRewarded() {
    if (ctx_.ads) ctx_.ads->show("rewardedVideo", std::nullopt);
}

// ---------------------------------------------------------------- analytics, attribution, push

void Utils::logEvent(const std::string& event, const std::optional<nlohmann::json>& params) {
    if (!ctx_.analytics || isAMinor) return;
    ctx_.analytics->publishEvent(event, params);
}

void Utils::logError(const std::string& error, const std::string& description) {
    if (ctx_.analytics) ctx_.analytics->logError(error, description);
}

void Utils::startTenjin() {
    // Either switch is enough to keep the attribution module from being made at all.
    if (isAMinor || doNotSell || !ctx_.factories.attribution) return;
    attribution_ = ctx_.factories.attribution(ctx_);
    attribution_->init([](const nlohmann::json&) {}, ctx_.config.tenjinFor(platform), true);
}

void Utils::startPush() {
    if (!ctx_.factories.push) return;
    push_ = ctx_.factories.push(ctx_);
    push_->init(ctx_.settings.pushAppId, ctx_.settings.pushSenderId,
                [](const nlohmann::json&, const nlohmann::json&, bool) {});
}

// ---------------------------------------------------------------- sign-in

void Utils::initGameServices() {
    if (!gameServices_) return;
    // Listen first: without a sign-in service the module reports its error inside init.
    gameServicesListener_ = gameServices_->eventDispatcher().connect(
        [this](const GameServicesEvent& e) { onGameServicesEvent(e); });
    gameServices_->init(platform, vendor);
}

std::string Utils::generateDisplayName() {
    const auto& words = ctx_.config.usernames;
    // The draw from 1 to the number of words, less 1, gives an index from 0. An empty word list
    // leaves just the number, such as "417".
    std::string word = words.empty() ? "" : words[size_t(ctx_.random.range(1, int64_t(words.size())) - 1)];
    return word + std::to_string(ctx_.random.range(1, 999));
}

void Utils::onGameServicesEvent(const GameServicesEvent& event) {
    if (event.isError) {
        authenticate(generateDisplayName());
    } else if (event.phase == "fetchUserProfile") {
        authenticate(gameServices_ ? gameServices_->displayName().value_or("") : "");
    }
}

void Utils::authenticate(const std::string& displayName) {
    if (!backend_) return;
    ++authsPending_;
    backend_->machineConnectionRequest(displayName);
}

void Utils::authenticateAgainIfSignedOut() {
    if (!backend_ || authenticated_) return;
    // Before the first sign-in outcome there is no name yet, and that outcome authenticates.
    const auto name = backend_->displayName();
    if (!name) return;
    // One that is still on its way may yet succeed; only if it fails is it sent again.
    if (authsPending_ > 0) {
        againIfPendingFails_ = true;
        return;
    }
    authenticate(*name);
}

// ---------------------------------------------------------------- backend

void Utils::startBackend() {
    if (ctx_.factories.backend) {
        backend_ = ctx_.factories.backend(ctx_);
        // Connected before init, which makes the client that the events come from.
        backendListener_ =
            backend_->eventDispatcher().connect([this](const BackendEvent& e) { onBackEndEvent(e); });
        backend_->init(platform, isDebugMode, false);
    }
    errorTimer_.reset();
    // Started even when there is no backend, so the splash scene is left after five seconds in
    // that case too.
    errorTimer_.emplace(runtime().performWithDelay(kStartupTimerMs, [this] { onErrorTimerElapsed(); }));
}

void Utils::onBackEndEvent(const BackendEvent& event) {
    if (event.type == "init") {
        // An authentication sent while the network was away has timed out by the time it returns;
        // without another one the player would stay signed out for the whole run.
        authenticateAgainIfSignedOut();
        if (!errorTimer_) return; // too late: the timer has already decided
        stopStartupTimer();
        gotoMenu();
    } else if (event.type == "auth") {
        stopStartupTimer();
        if (authsPending_ > 0) --authsPending_;
        if (event.status == "successful") {
            authenticated_ = true;
            againIfPendingFails_ = false;
            std::optional<std::string> id;
            if (backend_) {
                backend_->requestAdditionalValues();
                id = backend_->gameSparkUserId();
            }
            userId = id.value_or("");
            setValue("userId", id ? std::optional<nlohmann::json>(*id) : std::nullopt, true);
        } else {
            dispatch(initError());
        }
        gotoMenu();
        if (event.status != "successful" && againIfPendingFails_ && authsPending_ == 0) {
            againIfPendingFails_ = false;
            authenticateAgainIfSignedOut();
        }
    } else if (event.type == "leaderboardEntries") {
        stopStartupTimer();
        dispatch(UtilEvent{"util", "leaderboardEntries", "ready", "false", std::nullopt});
    } else if (event.type == "message") {
        if (event.data.is_null()) return;
        auto field = [&](const char* name) {
            if (!event.data.is_object() || !event.data.contains(name)) return std::string();
            return asText(event.data[name]);
        };
        showNotification(NotificationOptions{field("title"), field("body")});
    } else if (event.subType && !event.data.is_null()) {
        auto& byType = data[event.type];
        if (!byType.is_object()) byType = nlohmann::json::object();
        byType[*event.subType] = event.data;
    }
}

void Utils::postScore(const nlohmann::json& number, const std::string& eventName,
                      const std::string& attribute) {
    // With "high_score" as the event name, the backend also fetches both leaderboards again once
    // the answer arrives.
    if (backend_) backend_->postEvent(number, eventName, attribute);
}

void Utils::backEndUpdateTimedGame(const nlohmann::json& timedGame, int64_t score) {
    std::string id;
    // A numeric id is turned into text for the hash: 7 and the user "u42" are hashed as "7u42".
    // Without an id the user id is hashed alone.
    if (timedGame.is_object() && timedGame.contains("id")) id = asText(timedGame["id"]);
    nlohmann::json log = {{"score", score},
                          {"gameHash2", engine::sha256Hex(id + userId)},
                          {"timeStamp2", int64_t(std::floor(runtime().wallClockSeconds()))},
                          {"data", timedGame}};
    // This event name is not among those that refresh the leaderboards.
    if (backend_) backend_->postEvent(log, "timedGame_log", "timedGame");
}

nlohmann::json* Utils::userProfile() {
    // The name appears twice because the backend files the whole script data under each of its
    // keys: the profile sits at data["userProfile"]["userProfile"]["data"].
    nlohmann::json* stored = data.find("userProfile");
    if (!stored || !stored->is_object()) return nullptr;
    auto entry = stored->find("userProfile");
    if (entry == stored->end() || !entry->is_object()) return nullptr;
    auto profile = entry->find("data");
    if (profile == entry->end() || profile->is_null()) return nullptr;
    // Points into the stored data, so a change made through it is a change to the profile that
    // backEndUpdateProfile sends. Fetch it again after new script data has arrived.
    return &*profile;
}

void Utils::backEndUpdateProfile() {
    // Without a stored profile nothing is sent, so an empty one cannot reach the service.
    if (auto* profile = userProfile(); profile && backend_)
        backend_->postEvent(*profile, "update_profile", "profile_data");
}

std::optional<std::string> Utils::getDisplayName() const {
    return backend_ ? backend_->displayName() : std::nullopt;
}
int64_t Utils::getHighScore() const {
    return backend_ ? backend_->highscore() : 0;
}
int64_t Utils::getScoreRank() const {
    return backend_ ? backend_->scoreRank() : 0;
}
std::optional<int64_t> Utils::getWins() const {
    // 0 stands for no backend or no answer yet; no value means the player's entry came without
    // wins.
    return backend_ ? backend_->wins() : std::optional<int64_t>(0);
}
double Utils::getUserCurrency() const {
    // An unknown balance reads as 0, so callers cannot tell it from an empty account.
    return backend_ ? backend_->userCurrency().value_or(0) : 0;
}

std::vector<int> Utils::backEndGetAvatarList() const {
    std::vector<int> ids;
    // Ids 1 to 10 belong to no store pack and come first.
    for (int i = 1; i <= 10; ++i)
        ids.push_back(i);
    // Each pack adds the ten ids after its base: a base of 20 gives 21 to 30. The list holds every
    // pack in the configuration, owned or not.
    for (const auto& pack : ctx_.config.storeItems)
        for (int i = 1; i <= 10; ++i)
            ids.push_back(pack.imageBase + i);
    return ids;
}

std::vector<int> Utils::backEndGetGamePackList() const {
    // Pack 1 is listed even when the store has no items. The others are named by their image base
    // itself, without the offset used for avatars.
    std::vector<int> ids{1};
    for (const auto& pack : ctx_.config.storeItems)
        ids.push_back(pack.imageBase);
    return ids;
}

} // namespace game
