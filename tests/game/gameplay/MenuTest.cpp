// The menu: its controls' places, the press rule, every action with the event it logs, and the
// gated controls' no-connection dialogs.
#include <gtest/gtest.h>

#include "tests/game/gameplay/GameFixture.hpp"

namespace game {
namespace {

using testing::GameFixture;

// Gives each test an open menu and an empty event record, so only the test's own presses are
// counted. The menu pointer doesn't own the scene, and opening the game discards the hidden menu,
// so it must not be used after that.
struct MenuTest : ::testing::Test {
    GameFixture f;
    Menu* menu = nullptr;
    void SetUp() override {
        f.openMenu();
        menu = f.menu();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer without checking it.
        ASSERT_TRUE(menu);
        f.rec.events.clear();
    }
    engine::Vec2 at(const std::string& id) {
        auto b = menu->control(id)->contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    // Taps the control's place on the screen instead of calling its handler, so a control that is
    // covered or takes no touches fails as it would for a player.
    void press(const std::string& id) {
        auto p = at(id);
        testing::tap(*f.rt, p.x, p.y);
    }
    std::vector<nlohmann::json> names() {
        std::vector<nlohmann::json> out;
        // The loop also checks that each event is a "scene" event. The parameters are not const,
        // so indexing a missing name adds a null to the record and returns it, which then shows up
        // in the caller's comparison.
        for (auto& [event, params] : f.rec.events) {
            EXPECT_EQ(event, "scene");
            out.push_back(params["name"]);
        }
        return out;
    }
};

TEST_F(MenuTest, ControlsStandWhereTheLayoutPutsThem) {
    struct Case {
        std::string id;
        float x, y, w, h;
    };
    // Each button and its cup form one block centred on 160: the button spans 65 to 215 and the
    // cup 215 to 255. The two lower icons stand at one and two thirds of the 320 width.
    const Case cases[] = {
        {"matchGame", 140, 192, 150, 60},    {"timedLeaderboard", 235, 192, 40, 40},
        {"original", 140, 256, 150, 60},     {"leaderboard", 235, 256, 40, 40},
        {"logo", 160, 120, 150, 53},         {"info", 320 / 3.f, 365, 50, 50},
        {"setting", 640 / 3.f, 365, 50, 50},
    };
    for (const Case& c : cases) {
        auto s = menu->control(c.id);
        ASSERT_TRUE(s) << c.id;
        EXPECT_NEAR(s->x(), c.x, 1e-3) << c.id;
        EXPECT_NEAR(s->y(), c.y, 1e-3) << c.id;
        EXPECT_FLOAT_EQ(s->width(), c.w) << c.id;
        EXPECT_FLOAT_EQ(s->height(), c.h) << c.id;
    }
    // Each cup's left edge meets its button's right edge.
    EXPECT_FLOAT_EQ(menu->control("leaderboard")->contentBounds().xMin,
                    menu->control("original")->contentBounds().xMax);
    // The bar shows privacy and help at 135 and 180.
    EXPECT_EQ(f.nav().tags(), (std::vector<std::string>{"privacy", "help"}));
}

TEST_F(MenuTest, EachControlOpensItsScreenAndLogsIt) {
    f.utils().data["leaderboard"] = {{"match_game", nlohmann::json::array()}};
    struct Case {
        std::string id;
        std::string scene;
        nlohmann::json params;
        std::string logged;
    };
    // The logged name is a column of its own because it can't be derived from the others: "info"
    // logs "profile", and "setting" opens the page type "settings".
    const Case cases[] = {
        {"original", "game", {{"gameType", "original"}}, "original"},
        {"matchGame", "game", {{"gameType", "matchGame"}}, "matchGame"},
        {"leaderboard", "subPage", {{"pageType", "leaderboard"}}, "leaderboard"},
        {"timedLeaderboard", "subPage", {{"pageType", "timedLeaderboard"}}, "timedLeaderboard"},
        {"setting", "subPage", {{"pageType", "settings"}}, "setting"},
        {"info", "subPage", {{"pageType", "info"}}, "profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A press leaves the menu, so each case starts over with its own fixture.
        GameFixture g;
        g.openMenu();
        // The gated controls open only once leaderboard data is there. It is set after the menu
        // has been opened, so it has to be looked up at the press and not when the menu is built.
        g.utils().data["leaderboard"] = {{"match_game", nlohmann::json::array()}};
        g.rec.events.clear();
        nlohmann::json seen;
        g.rt->scenes().registerScene("subPage", [&seen] {
            struct Page : engine::Scene {
                nlohmann::json& seen;
                explicit Page(nlohmann::json& s) : seen(s) {}
                void create(const nlohmann::json& p) override { seen = p; }
            };
            return std::make_unique<Page>(seen);
        });
        auto b = g.menu()->control(c.id)->contentBounds();
        testing::tap(*g.rt, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        EXPECT_EQ(g.current(), c.scene);
        ASSERT_EQ(g.rec.events.size(), 1u);
        EXPECT_EQ(g.rec.events[0], (std::pair<std::string, nlohmann::json>{"scene", {{"name", c.logged}}}));
        g.rt->runFor(320);
        if (c.scene == "game") {
            EXPECT_EQ(g.game()->loop().gameMatchGame, c.id == "matchGame");
        } else {
            EXPECT_EQ(seen, c.params);
        }
    }
}

TEST_F(MenuTest, GatedControlsAnswerWithTheNoConnectionDialogUntilLeaderboardsArrive) {
    // The timed game has a body text of its own, while both leaderboards share one.
    const std::pair<std::string, std::string> gated[] = {{"matchGame", "nointernetText2"},
                                                         {"leaderboard", "nointernetText"},
                                                         {"timedLeaderboard", "nointernetText"}};
    for (const auto& [id, body] : gated) {
        SCOPED_TRACE(id);
        press(id);
        ASSERT_TRUE(f.overlay().isShowing());
        EXPECT_EQ(f.dialogTexts(), (std::vector<std::string>{f.L("info"), "ok", f.L(body)}));
        EXPECT_FLOAT_EQ(f.dialogBoxHeight(), 192) << "0.4 of 480";
        EXPECT_EQ(f.current(), "menu");
        // A refused press opens no screen, so it must not be logged either.
        EXPECT_TRUE(f.rec.events.empty());
        f.releaseDialog();
        // All three controls are tried on the same menu, so each dialog has to be gone before the
        // next press.
        f.rt->runFor(300);
        EXPECT_FALSE(f.overlay().isShowing());
    }
    // The first list of either leaderboard opens all three.
    f.utils().data["leaderboard"] = {{"top_score", nlohmann::json::array()}};
    // The list just stored is empty and belongs to the other leaderboard, yet it is enough: what
    // counts is that a list is present, not what it holds.
    press("timedLeaderboard");
    EXPECT_EQ(f.current(), "subPage");
}

TEST_F(MenuTest, PressEndingElsewhereStillActsAndShrinksMeanwhile) {
    auto p = at("setting");
    auto control = menu->control("setting");
    testing::touch(*f.rt, engine::TouchPhase::Began, p.x, p.y);
    EXPECT_FLOAT_EQ(control->xScale(), 0.9f);
    // The finger moves from about (213, 365) to the bottom-left corner, far outside the 50-wide
    // icon. The control keeps the touch it began with, so neither this move nor the release out
    // there cancels the press.
    testing::touch(*f.rt, engine::TouchPhase::Moved, 10, 470);
    EXPECT_EQ(f.current(), "menu") << "nothing before the release";
    testing::touch(*f.rt, engine::TouchPhase::Ended, 10, 470);
    EXPECT_FLOAT_EQ(control->xScale(), 1);
    EXPECT_EQ(f.current(), "subPage");
    EXPECT_EQ(names(), std::vector<nlohmann::json>{"setting"});
}

TEST_F(MenuTest, LabelsTakeNoTouchSoAPressOnOneIsAPressOnItsButton) {
    // The classic button's label sits 5 above the button's centre.
    auto p = at("original");
    // The classic button is centred on y 256, so this taps at 251, on the label itself. A label
    // that took the touch would swallow the press and leave the menu showing.
    testing::tap(*f.rt, p.x, p.y - 5);
    EXPECT_EQ(f.current(), "game");
}

TEST_F(MenuTest, BarButtonsOpenPrivacyAndHelp) {
    auto barButton = [&](const std::string& tag) {
        for (auto& c : f.nav().bar()->children())
            if (c->userData()["tag"] == tag) return c;
        return std::shared_ptr<engine::DisplayObject>();
    };
    // Help acts on the release and shrinks the pressed button meanwhile.
    auto help = barButton("help");
    EXPECT_FLOAT_EQ(help->x(), 180);
    // Began alone opens nothing here, unlike in the game scene, where the bar's buttons act at
    // once.
    testing::touch(*f.rt, engine::TouchPhase::Began, help->x(), help->y());
    EXPECT_FLOAT_EQ(help->xScale(), 0.9f);
    EXPECT_FALSE(f.overlay().isShowing());
    // The release is far from the button and still opens the dialog, so the bar follows the same
    // press rule as the menu's own controls.
    testing::touch(*f.rt, engine::TouchPhase::Ended, 300, 300);
    EXPECT_FLOAT_EQ(help->xScale(), 1);
    ASSERT_TRUE(f.overlay().isShowing());
    EXPECT_EQ(f.dialogTexts(), (std::vector<std::string>{f.L("help_header"), "ok", f.L("help")}));
    EXPECT_FLOAT_EQ(f.dialogBoxHeight(), 240);
    f.releaseDialog();
    f.rt->runFor(300);
    f.pressBar("help");
    EXPECT_EQ(names(), (std::vector<nlohmann::json>{"help", "help"})) << "logged each time it opens";
    f.releaseDialog();
    f.rt->runFor(300);

    f.pressBar("privacy");
    EXPECT_EQ(f.current(), "subPage");
    EXPECT_EQ(names().back(), "privacy");
}

TEST_F(MenuTest, HidingRemovesItsBarListener) {
    f.pressBar("privacy");
    // Gives the change of scene time to finish, so the menu is hidden before its old buttons are
    // pressed again.
    f.rt->runFor(320);
    ASSERT_EQ(f.current(), "subPage");
    // The sub-page stand-in set no buttons; the menu's listener must not hear the old bar.
    f.rec.events.clear();
    f.pressBar("help");
    // The privacy press was logged earlier and cleared above, so an event found here could only
    // come from a listener that outlived the menu's showing.
    EXPECT_TRUE(f.rec.events.empty());
    EXPECT_FALSE(f.overlay().isShowing());
}

} // namespace
} // namespace game
