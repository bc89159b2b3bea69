// A whole game context on a hand-stepped headless runtime for the scene tests: the hub started
// with fake analytics, ads and backend that record what reaches them, the menu and game scenes
// registered (with a stand-in for the sub-page), sounds loaded and switched on, and helpers that
// lay a board out and read what is on screen.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Audio.hpp"
#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "engine/Sprite.hpp"
#include "engine/Text.hpp"
#include "game/game.hpp"
#include "game/helpers/context.hpp"
#include "game/helpers/navigation.hpp"
#include "game/helpers/overlay.hpp"
#include "game/menu.hpp"
#include "platform/storeReview/StoreReview.hpp"
#include "tests/game/gameplay/EngineFixture.hpp"
#include "engine/ResourceDir.hpp"

namespace game::testing {

// Everything the game hands to its services lands in one Recorded, which the module and review
// doubles hold by reference, so a test reads a single object. GameFixture owns that record, the
// runtime and the context, and its constructor and destructor keep the order their references
// need. A test opens the menu or game, lays a board with setBoard, drags, and runs the clock
// before it reads labels, tiles or posts. Time passes just where a helper or test runs the
// runtime, so the effect of a frame or timer shows only after such a run.
struct Recorded {
    std::vector<std::pair<std::string, nlohmann::json>> events; // analytics: name, params
    std::vector<std::optional<nlohmann::json>> interstitials;   // the options of each shown one
    struct Post {
        nlohmann::json value;
        std::string key, attribute;
    };
    std::vector<Post> posts;
    std::vector<std::string> reviews; // "init", "show"

    // Copies the matching posts in order of arrival, so the result stays valid while later posts
    // grow the list. A key that was not posted gives an empty list.
    std::vector<Post> postsOf(const std::string& key) const {
        std::vector<Post> out;
        for (auto& p : posts)
            if (p.key == key) out.push_back(p);
        return out;
    }
};

struct RecordingAnalytics : AnalyticsModule {
    explicit RecordingAnalytics(Recorded& r) : r(r) {}
    void init(const AnalyticsInitOptions&) override {}
    void publishEvent(const std::string& name, const std::optional<nlohmann::json>& params) override {
        // An event without params is kept as JSON null, so the params entry of an event can be
        // read without a check for presence.
        r.events.push_back({name, params.value_or(nullptr)});
    }
    void logError(const std::string&, const std::string&) override {}
    Recorded& r;
};

struct RecordingAds : AdsModule {
    explicit RecordingAds(Recorded& r) : r(r) {}
    void init(Listener, const AdsInitOptions&) override {}
    void show(const std::string& type, const std::optional<nlohmann::json>& option) override {
        // Other ad types leave no trace. An empty optional in the list means an interstitial was
        // shown without options.
        if (type == "interstitial") r.interstitials.push_back(option);
    }
    bool isAvailable(const std::string&, const std::optional<nlohmann::json>&) override { return true; }
    void hide(const std::string&) override {}
    Recorded& r;
};

struct RecordingBackend : BackendModule {
    explicit RecordingBackend(Recorded& r) : r(r) {}
    // Hands out the member by reference, so the signal lives exactly as long as this module.
    engine::Signal<const BackendEvent&>& eventDispatcher() override { return dispatcher; }
    void init(const std::string&, bool, bool) override {}
    void machineConnectionRequest(const std::string&) override {}
    void requestAdditionalValues() override {}
    void postEvent(const nlohmann::json& value, const std::string& key,
                   const std::string& attribute) override {
        r.posts.push_back({value, key, attribute});
    }
    std::optional<std::string> gameSparkUserId() const override { return std::nullopt; }
    std::optional<std::string> displayName() const override { return std::nullopt; }
    // Read afresh on each call, so a test can change best in the middle of a game and the next
    // query sees it.
    int64_t highscore() const override { return best; }
    int64_t scoreRank() const override { return 0; }
    std::optional<int64_t> wins() const override { return 0; }
    std::optional<double> userCurrency() const override { return currency; }
    Recorded& r;
    engine::Signal<const BackendEvent&> dispatcher;
    int64_t best = 0;
    std::optional<double> currency;
};

struct RecordingReview : platform::storeReview::StoreReviewService {
    explicit RecordingReview(Recorded& r) : r(r) {}
    void init(Callback cb) override {
        r.reviews.push_back("init");
        // The callback runs inside init, so the caller gets the ready event before init returns.
        cb(platform::storeReview::ReviewEvent{"ready"});
    }
    void show() override { r.reviews.push_back("show"); }
    Recorded& r;
};

class StandInPage : public engine::Scene {};

// The process id keeps test programs running side by side apart, and the counter does the same for
// fixtures within one process: the third fixture gets a name ending in -2. Leftovers under the
// same name are removed first, so each fixture starts with an empty folder.
inline std::string freshDocumentsDir() {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("gameplay-tests-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

struct GameFixture {
    // Declared first and so destroyed last, because the doubles keep references to it.
    Recorded rec;
    // Not owned: it points into the module handed to the context, is null until the backend
    // factory runs, and must not be used once the context is gone.
    RecordingBackend* backend = nullptr;
    std::string documents = freshDocumentsDir();
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<Context> ctx;

    explicit GameFixture(int w = 320, int h = 480) {
        engine::RuntimeConfig config;
        config.device = deviceFor(w, h);
        config.resourceDirectory = PLINKORA_RESOURCE_DIR;
        config.documentsDirectory = documents;
        config.clockStartEpochSeconds = 1'700'000'000.0;
        rt = std::make_unique<engine::Runtime>(std::move(config));
        ServiceFactories f;
        // The factories capture this, so the fixture has to stay at one address while the context
        // may call them.
        f.analytics = [this](Context&) { return std::make_unique<RecordingAnalytics>(rec); };
        f.ads = [this](Context&) { return std::make_unique<RecordingAds>(rec); };
        f.backend = [this](Context&) {
            auto b = std::make_unique<RecordingBackend>(rec);
            // The plain pointer is taken before ownership leaves with the return value.
            backend = b.get();
            return b;
        };
        ctx = std::make_unique<Context>(*rt, std::move(f));
        ctx->loadSounds();
        ctx->utils.init(nullptr, UtilsInitOptions{});
        ctx->utils.setValue("sound", true, false);
        registerMenuScene(*ctx);
        registerGameScene(*ctx, [this] { return std::make_unique<RecordingReview>(rec); });
        rt->scenes().registerScene("subPage", [] { return std::make_unique<StandInPage>(); });
        rt->scenes().registerScene("splash", [] { return std::make_unique<StandInPage>(); });
        rt->gotoScene("splash");
    }
    ~GameFixture() {
        // The context refers to the runtime and therefore goes first. The folder is removed last,
        // when neither of them can still write to it.
        ctx.reset();
        rt.reset();
        std::filesystem::remove_all(documents);
    }

    Utils& utils() { return ctx->utils; }
    Overlay& overlay() { return *ctx->overlay; }
    Navigation& nav() { return *ctx->navigation; }
    std::string L(const std::string& key, std::optional<nlohmann::json> v = std::nullopt) {
        return utils().returnLocalString(key, std::nullopt, v);
    }

    void openMenu() {
        rt->gotoScene("menu");
        rt->runFor(50);
    }
    // The menu first (it hands the bar its sheet), then the game with the menu's 300 ms fade.
    GameScene& openGame(const std::string& gameType = "original") {
        openMenu();
        utils().changeScene("game", nlohmann::json{{"gameType", gameType}});
        // 320 ms outlasts the 300 ms fade by 20 ms, so the game is returned with the change of
        // scene finished.
        rt->runFor(320);
        return *game();
    }
    GameScene* game() const { return dynamic_cast<GameScene*>(rt->scenes().getScene("game")); }
    Menu* menu() const { return dynamic_cast<Menu*>(rt->scenes().getScene("menu")); }
    std::string current() const { return rt->scenes().getSceneName(); }

    // Lays the board out as given (rows top to bottom), every tile at rest and full size.
    void setBoard(const std::vector<std::vector<int>>& rows) {
        // The loop keeps the numbers in tiles and the pictures in tileSprites, and both must
        // describe the same cells, so both are emptied and refilled here. Score, win and end flags
        // are not touched; a test that needs other values sets them itself.
        GameLoop& loop = game()->loop();
        while (!loop.tileSprites.empty()) {
            // Popping drops just the list's share of the record, so the group is taken off the
            // display first.
            loop.tileSprites.back()->group->removeSelf();
            loop.tileSprites.pop_back();
        }
        loop.tiles.clear();
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c) {
                int v = rows[r - 1][c - 1];
                if (!v) continue;
                loop.tiles.set(r, c, v);
                // createTile takes the column before the row, the reverse of tiles.set.
                loop.createTile(c, r, v, false)->group->setScale(1, 1);
            }
    }
    // Lets every move, reveal and growth finish.
    void settle(double ms = 400) { rt->runFor(ms); }

    // A drag on the board from its centre, its movement reported in `steps` moves.
    void dragBy(float dx, float dy, int steps = 4) {
        // With four moves a dx of -80 is reported as -20, -40, -60 and -80, so a threshold of more
        // than 60 is first passed by the last one.
        const auto& l = game()->layout();
        drag(*rt, l.centreX, l.centreY, l.centreX + dx, l.centreY + dy, steps);
    }

    // The dismiss button of the dialog on screen, pressed and released after it has arrived.
    void releaseDialog() {
        rt->runFor(300);
        auto b = overlay().dismissButton()->contentBounds();
        tap(*rt, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // The bar button with the tag, pressed and released.
    void pressBar(const std::string& tag) {
        for (auto& c : nav().bar()->children())
            if (c->userData()["tag"] == tag) {
                tap(*rt, c->x(), c->y());
                // Returning at once matters: the tap may change the bar, and the loop must not go
                // on over its children.
                return;
            }
        ADD_FAILURE() << "no bar button " << tag;
    }

    // The texts of the dialog on screen.
    std::vector<std::string> dialogTexts() const {
        std::vector<std::string> out;
        // Without a dialog the list is empty, so a test that indexes it needs a dialog on screen.
        if (!ctx->overlay->panel()) return out;
        for (auto& c : ctx->overlay->panel()->children())
            if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) out.push_back(t->text());
        return out;
    }
    float dialogBoxHeight() const {
        // Takes the first rounded box among the panel's direct children. It needs an open dialog,
        // since the panel is used unchecked.
        for (auto& c : ctx->overlay->panel()->children())
            if (auto r = std::dynamic_pointer_cast<engine::RoundedRect>(c)) return r->height();
        return 0;
    }
    // A running total since the runtime began, so tests compare two readings.
    size_t soundsPlayed() const { return static_cast<engine::NullAudioBackend&>(rt->audio()).played.size(); }

    void giveProfile(nlohmann::json profile) {
        // Replaces the whole stored answer, nested the way userProfile() looks it up.
        utils().data["userProfile"] = {{"userProfile", {{"data", std::move(profile)}}}};
    }
    // A reference into the live data, so it shows counts the game raises later. Call giveProfile
    // first, as there is otherwise no profile to refer to.
    nlohmann::json& profile() { return *utils().userProfile(); }
};

} // namespace game::testing
