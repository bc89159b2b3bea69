// The game scene: its layout on two content areas, the classic and the timed mode, the bar's
// buttons, the end dialogs and their delayed action, the icon pack and the store-review prompt.
#include <gtest/gtest.h>

#include "engine/Shapes.hpp"
#include "engine/sim/PlatformLog.hpp"
#include "tests/game/gameplay/GameFixture.hpp"

namespace game {
namespace {

using testing::GameFixture;

// Takes the midpoint of the drawn bounds rather than x() and y(), so the result doesn't depend on
// where an object's anchor lies.
engine::Vec2 centre(const engine::DisplayObject& o) {
    auto b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

// Both heights put the board's top edge at 115: 247.5 - 265 / 2 and 259 - 288 / 2. The extra
// height of the taller screen therefore goes into a larger board and into the space below it,
// while the tiles stay 64 wide.
TEST(GameLayout, FiguresFor320By480And320By570) {
    struct Case {
        int h;
        float side, centreY, infoY, progressionY;
    };
    for (Case c : {Case{480, 265, 247.5f, 95.5f, 412.5f}, Case{570, 288, 259, 95, 436}}) {
        SCOPED_TRACE("320 x " + std::to_string(c.h));
        GameLayout l = GameLayout::compute(320, c.h, 35);
        EXPECT_FLOAT_EQ(l.side, c.side);
        EXPECT_FLOAT_EQ(l.centreX, 160);
        EXPECT_FLOAT_EQ(l.centreY, c.centreY);
        EXPECT_FLOAT_EQ(l.tileSize, 64);
        EXPECT_NEAR(l.tileSpacing, 70.4, 1e-5);
        // The first row's centre lies one and a half spacings above the board's centre: 1.5 * 70.4
        // = 105.6, so 247.5 gives 141.9 and 259 gives 153.4. The tolerance absorbs float rounding,
        // as 70.4 has no exact binary form.
        EXPECT_NEAR(l.tileOffsetY, c.centreY - 105.6, 1e-4);
        EXPECT_FLOAT_EQ(l.infoY, c.infoY);
        EXPECT_FLOAT_EQ(l.progressionY, c.progressionY);
    }
}

TEST(GameScene, DrawsTheLayoutOf320By480) {
    GameFixture f(320, 480);
    GameScene& s = f.openGame();
    // The layout figures above were computed with 35 as the third argument. If the bar's position
    // differs, every coordinate below is off, so the test stops here.
    ASSERT_EQ(f.utils().navYPosition(), 35);

    auto area = s.tileArea()->contentBounds();
    EXPECT_FLOAT_EQ(area.width(), 265);
    EXPECT_FLOAT_EQ(area.yMin, 115) << "the board's top edge";
    ASSERT_EQ(s.emptyCells().size(), 16u);
    // These follow from the layout: rows start at 247.5 - 105.6 = 141.9 and columns at 160 - 105.6
    // = 54.4, each next one 70.4 further on.
    const float ys[] = {141.9f, 212.3f, 282.7f, 353.1f};
    const float xs[] = {54.4f, 124.8f, 195.2f, 265.6f};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Cells are stored row by row, so row 2, column 1 is index 9 and stands at x 124.8, y
            // 282.7. Filling them by column would fail here even though the picture would look the
            // same.
            auto cell = s.emptyCells()[size_t(r * 4 + c)];
            EXPECT_NEAR(cell->y(), ys[r], 1e-3);
            EXPECT_NEAR(cell->x(), xs[c], 1e-3);
            EXPECT_FLOAT_EQ(cell->width(), 64);
        }

    // Info boxes: 90 x 30 in the menu colour at y 95.5, x 65, 160 and 255.
    const float boxXs[] = {65, 160, 255};
    const std::shared_ptr<engine::Rect> boxes[] = {s.scoreArea(), s.highscoreArea(), s.starArea()};
    for (int i = 0; i < 3; ++i) {
        auto c = centre(*boxes[i]);
        EXPECT_FLOAT_EQ(c.x, boxXs[i]);
        EXPECT_FLOAT_EQ(c.y, 95.5f);
        EXPECT_FLOAT_EQ(boxes[i]->width(), 90);
        EXPECT_FLOAT_EQ(boxes[i]->height(), 30);
        EXPECT_EQ(boxes[i]->fillColor(), kMenuColor);
    }
    // The caption stands on the box's top-left corner; the numbers sit 10 in, or end 7.5 in.
    auto cap = s.scoreLabel()->contentBounds();
    // The left box is 90 x 30 around (65, 95.5), so its left edge is 65 - 45 = 20 and its top edge
    // 95.5 - 15 = 80.5. The caption's bottom rests on that top edge.
    EXPECT_FLOAT_EQ(cap.xMin, 20);
    EXPECT_FLOAT_EQ(cap.yMax, 80.5f);
    EXPECT_EQ(s.scoreLabel()->text(), f.L("score"));
    auto num = s.scoreNumberLabel()->contentBounds();
    EXPECT_FLOAT_EQ(num.xMin, 30);
    EXPECT_NEAR((num.yMin + num.yMax) / 2, 95.5, 1e-3);
    auto right = s.starNumberLabel()->contentBounds();
    // The label has a fixed width of 75 centred on 255, so it spans 217.5 to 292.5 and ends 7.5
    // before the box's right edge at 300. Right alignment is what puts the digits at that end.
    EXPECT_FLOAT_EQ(right.width(), 75);
    EXPECT_FLOAT_EQ((right.xMin + right.xMax) / 2, 255);
    EXPECT_EQ(s.starNumberLabel()->align(), engine::TextAlign::Right);
    // The star: 16 in from the right box's left edge, on its top edge, enlarged by 1.15.
    EXPECT_FLOAT_EQ(s.star()->x(), 226);
    EXPECT_FLOAT_EQ(s.star()->y(), 80.5f);
    EXPECT_FLOAT_EQ(s.star()->xScale(), 1.15f);

    // The progression bar: 11 faces 40 wide at y 412.5, face i at 320 i / 12, the last "tile_other".
    auto& bar = *s.iconPackGroup();
    ASSERT_EQ(bar.numChildren(), 11u);
    for (size_t i = 0; i < 11; ++i) {
        // The cast is unchecked, so it holds only while each child of the bar is a sprite. Adding
        // another kind of object to this group would break the loop, not just the count above.
        auto face = std::static_pointer_cast<engine::Sprite>(bar.child(i));
        // Eleven faces divide the width into twelve equal gaps, which keeps a gap free at both
        // sides: the first face is at 26.67 and the last at 293.33. The index counts from 0, hence
        // i + 1.
        EXPECT_NEAR(face->x(), 320.0 * double(i + 1) / 12, 1e-4);
        EXPECT_FLOAT_EQ(face->y(), 412.5f);
        EXPECT_FLOAT_EQ(face->contentBounds().width(), 40);
        // Shifting 2 left by i walks the powers of two: i = 0 gives tile_2 and i = 9 gives
        // tile_1024. Index 10 would be 2048, which has no face of its own here and shares
        // "tile_other".
        const std::string name = i < 10 ? "tile_" + std::to_string(2 << i) : "tile_other";
        EXPECT_EQ(face->frame(), s.frameOf(name)) << name;
    }
    // Layers, bottom to top: the board, the veil and boxes, the progression bar.
    auto& view = s.view();
    EXPECT_EQ(view.indexOf(s.tileGroup()), 0u);
    EXPECT_EQ(view.indexOf(*s.uiGroup()), 1u);
    EXPECT_EQ(view.indexOf(*s.iconPackGroup()), 2u);
}

TEST(GameScene, LayoutOf320By570) {
    GameFixture f(320, 570);
    GameScene& s = f.openGame();
    EXPECT_FLOAT_EQ(s.tileArea()->width(), 288);
    EXPECT_FLOAT_EQ(s.tileArea()->y(), 259);
    EXPECT_FLOAT_EQ(centre(*s.scoreArea()).y, 95);
    EXPECT_FLOAT_EQ(s.iconPackGroup()->child(0)->y(), 436);
    // A new game rebuilds the bar at the same height.
    f.pressBar("reset");
    EXPECT_FLOAT_EQ(s.iconPackGroup()->child(0)->y(), 436);
    // The rebuilt group has to be the last child again. Inserted lower, it would be drawn beneath
    // the other layers although its position was right.
    EXPECT_EQ(s.view().indexOf(*s.iconPackGroup()), s.view().numChildren() - 1);
}

TEST(GameScene, ClassicModeShowsStarAndCurrencyTimedModeTheClock) {
    GameFixture f;
    // This reference is used again after two trips to the menu, so the test relies on the scene
    // object surviving while it is hidden.
    GameScene& s = f.openGame("original");
    // The values change after the scene has already been shown once, so the labels can match them
    // only if the next showing reads them afresh.
    f.backend->currency = 250;
    f.backend->best = 900;
    // Back to the menu and in again: the boxes are set up at each showing.
    f.utils().changeScene("menu");
    f.rt->runFor(320);
    f.utils().changeScene("game", nlohmann::json{{"gameType", "original"}});
    f.rt->runFor(320);
    EXPECT_TRUE(s.star()->isVisible());
    EXPECT_FALSE(s.starLabel()->isVisible());
    EXPECT_EQ(s.starNumberLabel()->text(), "250");
    EXPECT_EQ(s.highscoreNumberLabel()->text(), "900");
    EXPECT_EQ(s.highscoreLabel()->text(), f.L("best"));
    EXPECT_FALSE(s.loop().gameMatchGame);
    EXPECT_FALSE(s.timerRunning());

    f.utils().changeScene("menu");
    f.rt->runFor(320);
    f.utils().changeScene("game", nlohmann::json{{"gameType", "matchGame"}});
    f.rt->runFor(320);
    EXPECT_FALSE(s.star()->isVisible());
    EXPECT_TRUE(s.starLabel()->isVisible());
    EXPECT_EQ(s.starLabel()->text(), f.L("time"));
    EXPECT_EQ(s.highscoreLabel()->text(), f.L("movesleft"));
    EXPECT_EQ(s.highscoreNumberLabel()->text(), "30");
    EXPECT_TRUE(s.timerRunning());
    f.rt->runFor(3000);
    // The label is compared with the loop's own count, and that count only with an upper limit, so
    // the test doesn't depend on exactly how many ticks fall within 3000 ms.
    EXPECT_EQ(s.starNumberLabel()->text(), std::to_string(s.loop().gameSeconds));
    EXPECT_LT(s.loop().gameSeconds, 60);

    // Leaving stops the timer, the drags and the frames.
    f.pressBar("home");
    f.rt->runFor(320);
    EXPECT_FALSE(s.timerRunning());
    // Both values are sampled once the change of scene has had its 320 ms. The exact comparison
    // after two more seconds then catches even a single frame or tick that still reaches the
    // hidden loop.
    const int64_t secs = s.loop().gameSeconds;
    const double gameTime = s.loop().gameTime;
    f.rt->runFor(2000);
    EXPECT_EQ(s.loop().gameSeconds, secs);
    EXPECT_EQ(s.loop().gameTime, gameTime);
}

TEST(GameScene, EveryShowingStartsANewGameAndDiscardsTheHiddenMenu) {
    GameFixture f;
    f.openGame();
    EXPECT_FALSE(f.rt->scenes().isCreated("menu"));
    // Two tiles are what a new game begins with; other tests here use the same count to tell a
    // fresh board from the one they set up.
    EXPECT_EQ(f.game()->loop().tileSprites.size(), 2u);
}

TEST(GameScene, BarButtonsActOnBeganOnly) {
    GameFixture f;
    GameScene& s = f.openGame();
    f.rec.events.clear();
    // Finds a button by the tag in its user data and gives an empty pointer when none matches. The
    // result is dereferenced without a check, so the assertion on the tags has to come first.
    auto barButton = [&](const std::string& tag) {
        for (auto& c : f.nav().bar()->children())
            if (c->userData()["tag"] == tag) return c;
        return std::shared_ptr<engine::DisplayObject>();
    };
    ASSERT_EQ(f.nav().tags(), (std::vector<std::string>{"home", "reset", "help"}));

    // Reset: a new game, an interstitial without options, then the event.
    f.setBoard({{2, 4, 8, 16}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    auto reset = barButton("reset");
    testing::touch(*f.rt, engine::TouchPhase::Began, reset->x(), reset->y());
    // The board held four tiles, so a count of two right after the touch begins shows that the
    // restart doesn't wait for the release.
    EXPECT_EQ(s.loop().tileSprites.size(), 2u);
    ASSERT_EQ(f.rec.interstitials.size(), 1u);
    // An entry of the record converts to false when the interstitial was requested without
    // options; the end dialogs pass a moment instead.
    EXPECT_FALSE(f.rec.interstitials[0]);
    testing::touch(*f.rt, engine::TouchPhase::Ended, reset->x(), reset->y());
    EXPECT_EQ(f.rec.interstitials.size(), 1u) << "the release does nothing";
    ASSERT_EQ(f.rec.events.size(), 1u);
    EXPECT_EQ(f.rec.events[0].first, "game");
    EXPECT_EQ(f.rec.events[0].second, (nlohmann::json{{"phase", "reset"}}));

    // Help: the help dialog, no interstitial.
    f.pressBar("help");
    ASSERT_TRUE(f.overlay().isShowing());
    EXPECT_FLOAT_EQ(f.dialogBoxHeight(), 240);
    EXPECT_EQ(f.dialogTexts()[0], f.L("help_header"));
    EXPECT_EQ(f.rec.interstitials.size(), 1u);
    EXPECT_EQ(f.rec.events.back().second, (nlohmann::json{{"name", "help"}}));
    f.releaseDialog();
    // The bar takes no presses while a dialog is up, so the dialog needs time to leave before home
    // can be pressed.
    f.rt->runFor(300);

    // Home: to the menu with a fade, an interstitial, then the event.
    f.pressBar("home");
    EXPECT_EQ(f.current(), "menu");
    EXPECT_EQ(f.rec.interstitials.size(), 2u);
    EXPECT_EQ(f.rec.events.back(), (std::pair<std::string, nlohmann::json>{"scene", {{"name", "menu"}}}));
}

TEST(GameScene, LoseDialogStartsANewGameHalfASecondAfterItsRelease) {
    GameFixture f;
    GameScene& s = f.openGame();
    // The board is full and no two neighbours are equal, the 8 in the corner included, so no move
    // is left and a single step is enough to end the game.
    f.setBoard({{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 8}});
    // The score must be set before the step, because the dialog's text is built from it when the
    // game ends.
    s.loop().currentScore = 76;
    f.rt->step();
    ASSERT_TRUE(f.overlay().isShowing());
    EXPECT_FLOAT_EQ(f.dialogBoxHeight(), 144) << "0.3 of 480";
    auto texts = f.dialogTexts();
    EXPECT_EQ(texts, (std::vector<std::string>{"game over", f.L("tryAgain"), f.L("yourScore", 76)}));

    // Bar and board are dead while the dialog is up.
    f.pressBar("reset");
    EXPECT_EQ(s.loop().tileSprites.size(), 16u);

    f.releaseDialog();
    // The two waits bracket the half second: at 480 ms nothing may have happened yet, and at 520
    // ms the interstitial and the new game must both be there.
    f.rt->runFor(480);
    EXPECT_TRUE(f.rec.interstitials.empty());
    EXPECT_EQ(s.loop().tileSprites.size(), 16u);
    f.rt->runFor(40);
    ASSERT_EQ(f.rec.interstitials.size(), 1u);
    EXPECT_EQ(*f.rec.interstitials[0], (nlohmann::json{{"momentId", "nice_try"}, {"momentValue", 76}}));
    EXPECT_EQ(s.loop().tileSprites.size(), 2u);
    EXPECT_FALSE(s.loop().endOfGame);
    EXPECT_FALSE(f.overlay().isShowing());
}

TEST(GameScene, WinDialogNamesTheMomentWin) {
    GameFixture f;
    GameScene& s = f.openGame();
    f.setBoard({{1024, 1024, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    // Dragging left merges the two 1024 tiles into 2048, which wins the game.
    f.dragBy(-100, 0);
    f.settle();
    f.releaseDialog();
    f.rt->runFor(520);
    ASSERT_EQ(f.rec.interstitials.size(), 1u);
    EXPECT_EQ(*f.rec.interstitials[0], (nlohmann::json{{"momentId", "win"}, {"momentValue", 3048}}));
    // The score is already back to 0 here while the recorded moment still carries 3048, so the
    // value has to be taken before the new game clears it.
    EXPECT_EQ(s.loop().currentScore, 0);
}

TEST(GameScene, LeavingBeforeTheDialogsActionDropsIt) {
    GameFixture f;
    GameScene& s = f.openGame();
    f.setBoard({{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 8}});
    f.rt->step();
    f.releaseDialog();
    f.rt->runFor(300); // the dialog has gone; its action is still 200 ms away
    f.pressBar("home");
    // This brings the time since the release to 900 ms, well past the 500 at which the action was
    // due. A surviving action would add a second interstitial and cut the 16 tiles to two.
    f.rt->runFor(600);
    EXPECT_TRUE(f.rec.interstitials.size() == 1u) << "only the home button's";
    EXPECT_EQ(s.loop().tileSprites.size(), 16u) << "no game started in the hidden scene";
}

TEST(GameScene, PackFromTheProfileReachesTilesAndBarAtTheNextGameOnly) {
    GameFixture f;
    GameScene& s = f.openGame();
    // Kept as a copy of the path, so it still names the first pack after the scene has switched to
    // another.
    const std::string created = s.tileArea()->sheet()->path();
    EXPECT_EQ(created, "images/gameTile1.png");
    f.giveProfile({{"gamePackId", 300}});
    f.pressBar("reset");
    EXPECT_EQ(s.gameTileSheet()->path(), "images/gameTile300.png");
    for (auto& r : s.loop().tileSprites)
        EXPECT_EQ(r->tileSprite->sheet()->path(), "images/gameTile300.png");
    EXPECT_EQ(std::static_pointer_cast<engine::Sprite>(s.iconPackGroup()->child(0))->sheet()->path(),
              "images/gameTile300.png");
    EXPECT_EQ(s.tileArea()->sheet()->path(), created) << "the background keeps the pack of its creation";
    EXPECT_EQ(s.emptyCells()[0]->sheet()->path(), created);

    // An id below 1, or one that names no pack, keeps the current pack.
    for (nlohmann::json id : {nlohmann::json(0), nlohmann::json(7), nlohmann::json("200")}) {
        f.giveProfile({{"gamePackId", id}});
        f.pressBar("reset");
        EXPECT_EQ(s.gameTileSheet()->path(), "images/gameTile300.png") << id;
    }
}

TEST(GameScene, StoreReviewIsOfferedFromTheThirdPlayedGameOnTheRightStores) {
    struct Case {
        std::string platform, vendor;
        int gamesPlayed;
        bool connected;
        bool offered;
    };
    // Each refused row breaks one condition: too few games, Android without the right vendor, a
    // platform that isn't served, or no connection. The higher count of 5 shows that more games
    // don't make up for a wrong store.
    const Case cases[] = {
        {"ios", "none", 3, true, true},
        {"ios", "none", 2, true, false},
        {"android", "comandroidvending", 3, true, true},
        {"android", "none", 5, true, false},
        {"amazon", "comamazonvenezia", 5, true, false},
        {"ios", "none", 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform + " " + c.vendor + " " + std::to_string(c.gamesPlayed));
        // A fresh fixture for each row keeps the recorded calls of one case out of the next.
        GameFixture f;
        f.utils().platform = c.platform;
        f.utils().vendor = c.vendor;
        f.giveProfile({{"gamesPlayed", c.gamesPlayed}});
        f.rt->setNetworkConnected(c.connected);
        // Platform, vendor, profile and connection are all set before this call, since the offer
        // is decided while the game opens.
        f.openGame();
        EXPECT_EQ(f.rec.reviews,
                  (c.offered ? std::vector<std::string>{"init", "show"} : std::vector<std::string>{}));
    }
    // Without a profile nothing is offered.
    GameFixture f;
    f.utils().platform = "ios";
    f.openGame();
    EXPECT_TRUE(f.rec.reviews.empty());
}

TEST(GameScene, SimulatedReviewServiceReportsReadyOnTheNextStepAndLogs) {
    auto rt = testing::makeRuntime();
    // The log is declared outside the inner block because the service keeps a pointer to it and
    // its entries are read after the service has been destroyed.
    engine::sim::PlatformLog log{engine::sim::PlatformLog::Entries::Kept};
    std::vector<std::string> statuses;
    {
        platform::storeReview::SimulatedStoreReview review(*rt, &log, true);
        // The callback captures the service by reference and calls back into it, so showing the
        // prompt from within the ready report has to work.
        review.init([&](const platform::storeReview::ReviewEvent& e) {
            statuses.push_back(e.status);
            review.show();
        });
        EXPECT_TRUE(statuses.empty()) << "never inside the start call";
        rt->step();
        EXPECT_EQ(statuses, std::vector<std::string>{"ready"});
        ASSERT_TRUE(review.prompt());
        EXPECT_TRUE(review.prompt()->isOnStage());
        // Its button closes it.
        auto b = review.prompt()->child(4)->contentBounds();
        testing::tap(*rt, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        rt->step();
        EXPECT_FALSE(review.prompt());
        // This start is left pending on purpose: the block ends before the next step, so its
        // callback must be dropped along with the service.
        review.init([&](const platform::storeReview::ReviewEvent& e) { statuses.push_back(e.status); });
    }
    rt->step(); // the service is gone before its report: nothing arrives
    EXPECT_EQ(statuses.size(), 1u);
    std::vector<std::string> calls;
    for (auto& e : log.entries())
        calls.push_back(e["call"]);
    // The last "init" has no "ready" after it: the call is logged when it is made, the report only
    // when it is delivered.
    EXPECT_EQ(calls, (std::vector<std::string>{"init", "ready", "show", "closed", "init"}));
}

} // namespace
} // namespace game
