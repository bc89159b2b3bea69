// The live game: drags, motion and arrival of the tile records, scoring, the win and its bonus,
// the new tile after a move, the timed mode's end, and starting over.
#include <gtest/gtest.h>

#include <regex>

#include "tests/game/gameplay/GameFixture.hpp"

namespace game {
namespace {

using testing::GameFixture;

using Rows = std::vector<std::vector<int>>;

// Plays the game through touches and stepped frames, then compares the loop's board, its tile
// records, the labels and the posts that reached the backend. Each test works on an opened and
// settled scene, and many swap the dealt tiles for a board of their own. A drag changes the
// numbers on the board at once, while the records glide, merge, score and make room for the next
// tile in later frames, so the order of drag, frames and checks matters. Classic and timed games
// have separate fixtures because their labels, ends and posts differ.
std::vector<int> boardRow(const Board& b, int row) {
    return {b.at(row, 1), b.at(row, 2), b.at(row, 3), b.at(row, 4)};
}

// Counts filled cells of the board, not records. While a merge is under way the two differ: two
// joining tiles already fill one cell but still have three records, the mover, its partner and the
// hidden result.
int tileCount(const Board& b) {
    int n = 0;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            n += b.at(r, c) != 0;
    return n;
}

// The scene and loop pointers are borrowed from the runtime inside f and stay good while that
// scene lives. Settling lets the two dealt tiles finish growing before a test replaces them.
struct GameLoopTest : ::testing::Test {
    GameFixture f;
    GameScene* scene = nullptr;
    GameLoop* loop = nullptr;
    void SetUp() override {
        scene = &f.openGame("original");
        loop = &scene->loop();
        f.settle();
    }
};

// A drag counts once it exceeds 60 units, so exactly 60 does nothing. The horizontal distance is
// judged first: -70, -200 goes left although the vertical part is longer, while 40, 200 goes down
// because 40 is too short.
TEST_F(GameLoopTest, DragThresholdsPickOneDirection) {
    struct Case {
        float dx, dy;
        std::optional<Direction> move;
    };
    const Case cases[] = {
        {-60, 0, std::nullopt},       {-60.5f, 0, Direction::Left}, {60, 0, std::nullopt},
        {60.5f, 0, Direction::Right}, {0, -60, std::nullopt},       {0, -60.5f, Direction::Up},
        {0, 60.5f, Direction::Down},  {-70, -200, Direction::Left}, {40, 200, Direction::Down},
    };
    for (const Case& c : cases) {
        // From row 2, column 2 each direction ends in a different cell, so the final cell alone
        // tells which move was made.
        f.setBoard({{0, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
        // One single move reports the full distance. In four moves, -70, -200 would pass through
        // -35, -100, where only the vertical part exceeds 60, and the drag would go up instead of
        // left.
        f.dragBy(c.dx, c.dy, 1);
        const std::map<std::optional<Direction>, Cell> to = {{std::nullopt, {2, 2}},
                                                             {Direction::Left, {2, 1}},
                                                             {Direction::Right, {2, 4}},
                                                             {Direction::Up, {1, 2}},
                                                             {Direction::Down, {4, 2}}};
        Cell cell = to.at(c.move);
        SCOPED_TRACE("drag " + std::to_string(c.dx) + ", " + std::to_string(c.dy));
        EXPECT_EQ(loop->tiles.at(cell), 2);
        EXPECT_EQ(tileCount(loop->tiles), 1) << "the move is applied at once, the new tile comes later";
        // The new tile has to arrive and drags have to be enabled again before the next case lays
        // its board.
        f.settle();
    }
}

TEST_F(GameLoopTest, OneMovePerTouch) {
    f.setBoard({{0, 0, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    const auto& l = scene->layout();
    using engine::TouchPhase;
    testing::touch(*f.rt, TouchPhase::Began, l.centreX, l.centreY);
    testing::touch(*f.rt, TouchPhase::Moved, l.centreX - 80, l.centreY);
    // The first report beyond the threshold already moves the tile, before the finger lifts.
    EXPECT_EQ(loop->tiles.at(1, 1), 2);
    f.settle(); // the move ends and the new tile grows in while the finger stays down
    Board before = loop->tiles;
    testing::touch(*f.rt, TouchPhase::Moved, l.centreX - 80, l.centreY + 200);
    // The 2 in column 1 has free cells to its right, so a second move would certainly change the
    // board. Drags are enabled again by now, which leaves the touch's spent move as the one thing
    // that holds it back.
    testing::touch(*f.rt, TouchPhase::Moved, l.centreX + 200, l.centreY);
    testing::touch(*f.rt, TouchPhase::Ended, l.centreX + 200, l.centreY);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(boardRow(loop->tiles, r), boardRow(before, r));
}

TEST_F(GameLoopTest, TouchWhileTilesMoveLosesItsMoveUnlessItFirstMovesAfterwards) {
    using engine::TouchPhase;
    const auto& l = scene->layout();
    f.setBoard({{0, 0, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    f.dragBy(-80, 0);
    f.rt->step();
    f.rt->step();
    ASSERT_FALSE(loop->dragEnabled);
    // A second finger moves while the tile still slides: that touch has lost its move.
    testing::touch(*f.rt, TouchPhase::Began, l.centreX, l.centreY, 1);
    testing::touch(*f.rt, TouchPhase::Moved, l.centreX, l.centreY + 80, 1);
    // Drags are enabled again after this. The next report is 90 units down, well past the
    // threshold, so it would move the tiles if the touch still had its move.
    f.settle();
    testing::touch(*f.rt, TouchPhase::Moved, l.centreX, l.centreY + 90, 1);
    testing::touch(*f.rt, TouchPhase::Ended, l.centreX, l.centreY + 90, 1);
    EXPECT_EQ(loop->tiles.at(1, 1), 2) << "no move down";

    // A touch that only begins during motion and first moves afterwards keeps its move.
    f.setBoard({{0, 0, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    f.dragBy(-80, 0);
    f.rt->step();
    f.rt->step();
    testing::touch(*f.rt, TouchPhase::Began, l.centreX, l.centreY, 2);
    // Touch 2 has reported no movement so far, and its first report comes when drags are enabled
    // again.
    f.settle();
    ASSERT_TRUE(loop->dragEnabled);
    testing::touch(*f.rt, TouchPhase::Moved, l.centreX, l.centreY + 80, 2);
    EXPECT_EQ(loop->tiles.at(4, 1), 2) << "moved down";
}

TEST_F(GameLoopTest, MoveThatChangesNothingDoesNothing) {
    f.setBoard({{2, 4, 0, 0}, {8, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    // Opening the scene may have played sounds already, so only the difference counts.
    const size_t sounds = f.soundsPlayed();
    f.dragBy(-100, 0);
    for (int i = 0; i < 30; ++i) {
        f.rt->step();
        // Placing a new tile would switch drags off while it grows, so checking each frame also
        // shows that no tile was placed for a moment.
        ASSERT_TRUE(loop->dragEnabled);
    }
    EXPECT_EQ(loop->tileSprites.size(), 3u);
    EXPECT_EQ(tileCount(loop->tiles), 3);
    EXPECT_EQ(f.soundsPlayed(), sounds);
    for (auto& r : loop->tileSprites)
        EXPECT_EQ(r->offsetX, 0);
}

TEST_F(GameLoopTest, RecordsGlideAtOneThousandUnitsPerSecondThenTheNewTileGrowsIn) {
    f.setBoard({{0, 0, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    // Holding the shared pointer follows this one record through the slide, whatever happens to
    // the list.
    auto record = loop->tileSprites[0];
    const float startX = record->x();
    f.dragBy(-100, 0);
    EXPECT_EQ(record->col, 1) << "the record heads for its cell at once";
    // offsetX is the distance still to go. Three cells of 70.4 units make 211.2, and added to the
    // position of the new cell it leaves the tile where it was.
    EXPECT_FLOAT_EQ(record->offsetX, 3 * 70.4f);
    EXPECT_EQ(record->x(), startX) << "nothing moves until the next frame";
    f.rt->advance(20); // 20 ms: 20 units
    EXPECT_NEAR(startX - record->x(), 20, 1e-3);
    EXPECT_NEAR(record->offsetX, 3 * 70.4 - 20, 1e-3);
    // 211.2 units take 211.2 ms; until then drags are off.
    f.rt->runFor(180);
    // 200 ms have passed in all, so 11.2 of the 211.2 units remain.
    EXPECT_GT(record->offsetX, 0);
    EXPECT_FALSE(loop->dragEnabled);
    f.rt->advance(20);
    // At 220 ms the tile would have travelled 8.8 units too far. The offset stops at exactly zero,
    // which the next check on x relies on.
    EXPECT_EQ(record->offsetX, 0);
    EXPECT_FLOAT_EQ(record->x(), scene->layout().tileOffsetX);
    EXPECT_EQ(loop->tileSprites.size(), 1u) << "no new tile while something moved in this frame";
    f.rt->step(); // nothing moved: the new tile is placed and grows
    ASSERT_EQ(loop->tileSprites.size(), 2u);
    EXPECT_EQ(tileCount(loop->tiles), 2);
    auto fresh = loop->tileSprites[1];
    EXPECT_FLOAT_EQ(fresh->xScale(), 0.01f);
    EXPECT_FALSE(loop->dragEnabled);
    f.rt->advance(50);
    // Halfway through a 100 ms growth from 0.01 to 1 the scale is 0.01 + 0.99 / 2 = 0.505.
    EXPECT_NEAR(fresh->xScale(), 0.505, 0.02);
    EXPECT_FALSE(loop->dragEnabled);
    f.rt->advance(60);
    EXPECT_FLOAT_EQ(fresh->xScale(), 1);
    EXPECT_TRUE(loop->dragEnabled) << "the growth's end enables drags";
}

// Which frame removes the merge partner: the same frame as the mover when the partner lies later
// in the list, else the next one, so the sound may play in two frames in a row.
TEST_F(GameLoopTest, PartnerGoesInTheMoversFrameOnlyWhenItLiesLaterInTheList) {
    for (bool partnerFirst : {true, false}) {
        SCOPED_TRACE(partnerFirst ? "partner created first" : "mover created first");
        f.setBoard({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
        // Both passes share one loop, and the merge is expected to bring the score to exactly 4
        // each time.
        loop->currentScore = 0;
        // Row 1 holds 2 2; a move left merges column 2 (mover) into column 1 (partner).
        std::shared_ptr<TileRecord> partner, mover;
        // The tiles are placed by hand because setBoard creates records from left to right, which
        // would put the partner first in both passes.
        loop->tiles.set(1, 1, 2);
        loop->tiles.set(1, 2, 2);
        if (partnerFirst) {
            // Column first, then row: the partner stands in column 1 of row 1 and the mover in
            // column 2.
            partner = loop->createTile(1, 1, 2, false);
            mover = loop->createTile(2, 1, 2, false);
        } else {
            mover = loop->createTile(2, 1, 2, false);
            partner = loop->createTile(1, 1, 2, false);
        }
        f.dragBy(-100, 0);
        // The move adds the merged tile's record at once but keeps it hidden until the mover
        // arrives, so three records exist for one filled cell.
        ASSERT_EQ(loop->tileSprites.size(), 3u);
        auto merged = loop->tileSprites[2];
        EXPECT_FALSE(merged->isVisible());
        EXPECT_TRUE(merged->bounceOnAppear);
        // The mover carries both links as weak pointers: the partner it removes and the record it
        // reveals.
        EXPECT_EQ(mover->mergeTileWith.lock(), partner);
        EXPECT_EQ(mover->replaceTileWith.lock(), merged);

        std::vector<size_t> soundsPerFrame;
        bool partnerGoneWithMover = false;
        size_t last = f.soundsPlayed();
        for (int i = 0; i < 12; ++i) {
            f.rt->step();
            soundsPerFrame.push_back(f.soundsPlayed() - last);
            last = f.soundsPlayed();
            auto has = [&](const std::shared_ptr<TileRecord>& r) {
                return std::find(loop->tileSprites.begin(), loop->tileSprites.end(), r) !=
                       loop->tileSprites.end();
            };
            if (!has(mover)) {
                // Read before any further step, so it describes the very frame in which the mover
                // left the list.
                partnerGoneWithMover = !has(partner);
                EXPECT_TRUE(merged->isVisible());
                EXPECT_EQ(loop->currentScore, 4) << "the merged tile is scored in its mover's frame";
                if (!partnerGoneWithMover) {
                    // The partner left behind must be gone after just one more frame, and the
                    // sound of that frame is added to the list.
                    f.rt->step();
                    EXPECT_FALSE(has(partner));
                    soundsPerFrame.push_back(f.soundsPlayed() - last);
                }
                break;
            }
        }
        EXPECT_EQ(partnerGoneWithMover, !partnerFirst);
        // Only the closing frames count: two when the partner goes a frame later, with one sound
        // in each, or one when both go together and share a single sound.
        const std::vector<size_t> tail(soundsPerFrame.end() - (partnerFirst ? 2 : 1), soundsPerFrame.end());
        EXPECT_EQ(tail, (partnerFirst ? std::vector<size_t>{1, 1} : std::vector<size_t>{1}));
        // The new tile that follows this merge must be in place and drags enabled before the
        // second pass.
        f.settle();
    }
}

TEST_F(GameLoopTest, ScoringAddsEachMergedValueWhenItIsRevealed) {
    f.backend->best = 10; // the best score the backend holds now; the box still shows the one at showing
    f.setBoard({{2, 2, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    f.dragBy(-100, 0);
    f.settle();
    EXPECT_EQ(loop->currentScore, 4);
    EXPECT_EQ(scene->scoreNumberLabel()->text(), "4");
    // The label changes only when the score passes the best held by the backend, and 4 is below
    // 10.
    EXPECT_EQ(scene->highscoreNumberLabel()->text(), "0") << "4 is not above the backend's best";

    // Laying a board keeps the score, so counting goes on from 4: the merged 4 makes 8 and the
    // merged 8 makes 16.
    f.setBoard({{2, 2, 4, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    f.dragBy(-100, 0);
    // The 4 (from two 2s travelling one cell) shows before the 8, whose mover travels two.
    std::vector<int64_t> seen;
    for (int i = 0; i < 20; ++i) {
        f.rt->step();
        // Keeps each distinct score in order, which shows that the two merges are scored in
        // separate frames and not as one sum of 12.
        if (seen.empty() || seen.back() != loop->currentScore) seen.push_back(loop->currentScore);
    }
    EXPECT_EQ(seen, (std::vector<int64_t>{4, 8, 16}));
    EXPECT_EQ(scene->scoreNumberLabel()->text(), "16");
    EXPECT_EQ(scene->highscoreNumberLabel()->text(), "16") << "above the backend's best it is shown";
    // Only column 1 is compared, since the new tile lands in a random empty cell and may be in
    // this row.
    EXPECT_EQ(boardRow(loop->tiles, 1)[0], 4);
}

TEST_F(GameLoopTest, FirstTwoThousandFortyEightWinsWithTheBonus) {
    // The wins entry is left out on purpose of the check below, which expects a missing count to
    // start from 0.
    f.giveProfile({{"gamesPlayed", 4}});
    // Row 2's merge is made after row 1's in the same move, so it is scored after the win.
    f.setBoard({{1024, 1024, 0, 0}, {2, 2, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    f.dragBy(-100, 0);
    f.settle();
    EXPECT_TRUE(loop->hasWon);
    // The win gives 2048 plus a bonus of 1000, and the merge in row 2 then adds 4, making 3052.
    // The post made at the win holds 3048, without that last 4.
    EXPECT_EQ(loop->currentScore, 2048 + 1000 + 4);
    EXPECT_EQ(scene->scoreNumberLabel()->text(), "3052");
    auto scores = f.rec.postsOf("high_score");
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].value, 3048) << "posted at the win, bonus included";
    EXPECT_EQ(scores[0].attribute, "score");
    EXPECT_EQ(f.profile()["wins"], 1) << "absent wins count as 0";
    EXPECT_EQ(f.profile()["gamesPlayed"], 5);
    ASSERT_EQ(f.rec.postsOf("update_profile").size(), 1u);
    EXPECT_EQ(f.rec.postsOf("update_profile")[0].value["wins"], 1);
    auto texts = f.dialogTexts();
    EXPECT_EQ(texts[0], "game over");
    EXPECT_NE(std::find(texts.begin(), texts.end(), f.L("wonScore", 3048)), texts.end());
    // A 2048 wears the 1024 face.
    auto winner = loop->getTileAt(1, 1);
    ASSERT_TRUE(winner);
    EXPECT_EQ(winner->tileSprite->frame(), scene->frameOf("tile_1024"));
    // The frame handler went on: the new tile was placed.
    EXPECT_EQ(tileCount(loop->tiles), 3);

    // A board with no move left after the win ends nothing a second time.
    f.setBoard({{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 2}});
    // The frames run over a full board without equal neighbours, which would end a running game.
    // Both posts must still be there just once.
    f.settle();
    EXPECT_TRUE(loop->endOfGame);
    EXPECT_EQ(f.rec.postsOf("high_score").size(), 1u);
    EXPECT_EQ(f.rec.postsOf("update_profile").size(), 1u);
}

// A count that is not a whole number is taken as 0 and becomes 1 after the game, while 7.0 is
// whole and becomes 8. At the top the count stays at INT64_MAX instead of overflowing, and larger
// values are brought down to it.
TEST(GameLoopCounts, HostileProfileCountsSaturateAndOnlyWholeNumbersCount) {
    using nlohmann::json;
    constexpr int64_t kMax = INT64_MAX;
    const struct {
        const char* name;
        json sent;
        int64_t counted;
    } cases[] = {
        {"the largest count", kMax, kMax},
        {"one below it", kMax - 1, kMax},
        {"beyond 64 bits, unsigned", 18446744073709551615u, kMax},
        {"beyond 64 bits, floating", 1e300, kMax},
        {"a whole floating number", 7.0, 8},
        {"a fraction", 2.5, 1},
        {"a negative fraction", -0.5, 1},
        {"a text", "7", 1},
        {"a boolean", true, 1},
        {"null", nullptr, 1},
        {"a list", json::array({4}), 1},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps its posts and profile apart from the others, so
        // exactly one profile post is expected.
        GameFixture f;
        f.openGame("original");
        f.settle();
        // The same value goes into both counts, as a win raises both. The extra entry shows that
        // the rest of the profile is posted unchanged.
        f.giveProfile({{"gamesPlayed", c.sent}, {"wins", c.sent}, {"extra", "kept"}});
        f.setBoard({{1024, 1024, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
        f.dragBy(-100, 0);
        f.settle(); // a win: both counts go up
        EXPECT_EQ(f.profile()["gamesPlayed"], c.counted) << c.name;
        EXPECT_EQ(f.profile()["wins"], c.counted) << c.name;
        const auto posts = f.rec.postsOf("update_profile");
        ASSERT_EQ(posts.size(), 1u) << c.name;
        EXPECT_EQ(posts[0].value, json({{"gamesPlayed", c.counted}, {"wins", c.counted}, {"extra", "kept"}}))
            << c.name;
    }
}

TEST_F(GameLoopTest, ScoreBoxShowsTheScoreWithoutTheBonusAfterALoneWinningMerge) {
    f.setBoard({{1024, 1024, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    f.dragBy(-100, 0);
    f.settle();
    EXPECT_EQ(loop->currentScore, 3048);
    // The label is written when the 2048 is revealed, before the bonus is added. No later merge
    // rewrites it, so it stays at 2048 while the score is 3048; with a second merge in the same
    // move it catches up.
    EXPECT_EQ(scene->scoreNumberLabel()->text(), "2048");
    EXPECT_TRUE(f.rec.postsOf("update_profile").empty()) << "no profile held: nothing counted or posted";
}

TEST_F(GameLoopTest, FullBoardWithoutMovesEndsTheClassicGame) {
    f.giveProfile({{"gamesPlayed", 1}, {"wins", 2}});
    // Full, with no equal neighbours in any row or column; the 8 in the corner changes nothing
    // about that.
    f.setBoard({{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 8}});
    loop->currentScore = 120;
    // Nothing is in motion, so one frame is enough to find that no move is left and to end the
    // game.
    f.rt->step();
    EXPECT_TRUE(loop->endOfGame);
    EXPECT_FALSE(loop->hasWon);
    ASSERT_EQ(f.rec.postsOf("high_score").size(), 1u);
    EXPECT_EQ(f.rec.postsOf("high_score")[0].value, 120);
    // A lost game raises gamesPlayed from 1 to 2 and leaves wins alone.
    EXPECT_EQ(f.profile()["wins"], 2);
    EXPECT_EQ(f.profile()["gamesPlayed"], 2);
    auto texts = f.dialogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), f.L("yourScore", 120)), texts.end());
    // The frame handler now does nothing.
    f.rt->runFor(200);
    EXPECT_EQ(f.rec.postsOf("high_score").size(), 1u);
}

TEST_F(GameLoopTest, StartGameDealsTwoGrowingTilesAndAFreshId) {
    loop->currentScore = 50;
    loop->startGame();
    EXPECT_EQ(loop->tileSprites.size(), 2u);
    EXPECT_EQ(tileCount(loop->tiles), 2);
    EXPECT_TRUE(loop->dragEnabled) << "drags stay enabled while the first tiles grow";
    EXPECT_EQ(scene->scoreNumberLabel()->text(), "0");
    // The fixture's clock starts at 1700000000 seconds, so the id begins with 1700000 and three
    // digits for the seconds since then. After the letter a comes a number from 1 to 1000 without
    // leading zeros.
    EXPECT_TRUE(std::regex_match(loop->timeGameId, std::regex("1700000[0-9]{3}a([1-9][0-9]{0,2}|1000)")))
        << loop->timeGameId;
    for (auto& r : loop->tileSprites) {
        // Each record must stand on a filled cell of the board, which ties the pictures to the
        // numbers.
        EXPECT_TRUE(loop->tiles.at(r->row, r->col) == 2 || loop->tiles.at(r->row, r->col) == 4);
        EXPECT_FLOAT_EQ(r->xScale(), 0.01f);
    }
    f.rt->runFor(120);
    for (auto& r : loop->tileSprites)
        EXPECT_FLOAT_EQ(r->xScale(), 1);
}

TEST_F(GameLoopTest, ResetDuringMotionDealsAFreshBoardAtOnce) {
    f.setBoard({{0, 0, 0, 2}, {0, 0, 0, 4}, {0, 0, 0, 8}, {0, 0, 0, 0}});
    f.dragBy(-100, 0);
    f.rt->step();
    f.rt->step();
    ASSERT_FALSE(loop->dragEnabled);
    f.pressBar("reset");
    EXPECT_EQ(loop->tileSprites.size(), 2u);
    EXPECT_EQ(tileCount(loop->tiles), 2);
    // The slide had switched drags off and its normal end will not come, so the reset itself has
    // to enable them.
    EXPECT_TRUE(loop->dragEnabled);
    EXPECT_TRUE(f.rec.postsOf("high_score").empty()) << "the dropped game posts no score";
    // Had the dropped move survived, its end would place a third tile within this time.
    f.settle();
    EXPECT_EQ(loop->tileSprites.size(), 2u) << "no new tile follows the dropped move";
}

// Opens the timed game instead of the classic one. Settling takes less than a second, so the clock
// still shows 60 when a test begins.
struct TimedGameTest : ::testing::Test {
    GameFixture f;
    GameScene* scene = nullptr;
    GameLoop* loop = nullptr;
    void SetUp() override {
        scene = &f.openGame("matchGame");
        loop = &scene->loop();
        f.settle();
    }
};

TEST_F(TimedGameTest, ThirtiethMergeEndsTheGameInItsFrame) {
    ASSERT_TRUE(loop->gameMatchGame);
    // In this mode the box that shows the best score in a classic game shows the merges left.
    EXPECT_EQ(scene->highscoreNumberLabel()->text(), "30");
    auto starts = f.rec.postsOf("timedGame_log");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].value["data"]["phase"], "start");
    EXPECT_EQ(starts[0].value["data"]["moves"], nlohmann::json::array());
    EXPECT_EQ(starts[0].value["score"], 0);

    // Two merges remain, and the board below yields exactly two in one move.
    loop->numberOfPlays = 2;
    f.setBoard({{2, 2, 4, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    f.dragBy(-100, 0);
    int framesAfterEnd = 0;
    for (int i = 0; i < 30 && framesAfterEnd == 0; ++i) {
        f.rt->step();
        // Stops at the first frame in which the game is over, so the checks below see the state
        // that frame left behind, before any later frame could add to it.
        if (loop->endOfGame) ++framesAfterEnd;
    }
    ASSERT_TRUE(loop->endOfGame);
    EXPECT_EQ(loop->numberOfPlays, 0);
    // The first merge adds 4 and the second adds 8.
    EXPECT_EQ(loop->currentScore, 12);
    EXPECT_EQ(scene->highscoreNumberLabel()->text(), "0");
    // No new tile is placed after the end.
    EXPECT_EQ(tileCount(loop->tiles), 2);
    auto logs = f.rec.postsOf("timedGame_log");
    ASSERT_EQ(logs.size(), 2u);
    const auto& end = logs[1].value;
    EXPECT_EQ(end["data"]["phase"], "end");
    EXPECT_EQ(end["data"]["id"], loop->timeGameId);
    EXPECT_EQ(end["score"], 12);
    const int64_t secs = loop->gameSeconds;
    // Each merge logs one entry with the merges left and the score so far: 1 and 4, then 0 and 12.
    // The end of the game adds a closing entry, which here repeats the last values.
    EXPECT_EQ(end["data"]["moves"],
              (nlohmann::json{{{"numberOfPlays", 1}, {"currentScore", 4}, {"gameSeconds", secs}},
                              {{"numberOfPlays", 0}, {"currentScore", 12}, {"gameSeconds", secs}},
                              {{"numberOfPlays", 0}, {"currentScore", 12}, {"gameSeconds", secs}}}));
    ASSERT_EQ(f.rec.postsOf("match_game").size(), 1u);
    EXPECT_EQ(f.rec.postsOf("match_game")[0].value, 12);
    // A timed result is posted under its own key and leaves the classic best score alone.
    EXPECT_TRUE(f.rec.postsOf("high_score").empty());
    auto texts = f.dialogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), f.L("yourScore2", 12)), texts.end());
}

TEST_F(TimedGameTest, ClockCountsDownAndEndsTheGameAtZero) {
    EXPECT_EQ(scene->starNumberLabel()->text(), "60");
    EXPECT_FALSE(scene->star()->isVisible());
    EXPECT_TRUE(scene->starLabel()->isVisible());
    f.rt->runFor(10'000);
    // The clock had already run for part of a second before these ten, so either ten or nine ticks
    // are accepted.
    EXPECT_LE(loop->gameSeconds, 51);
    EXPECT_GE(loop->gameSeconds, 50);
    EXPECT_EQ(scene->starNumberLabel()->text(), std::to_string(loop->gameSeconds));
    // The timer fires before the frame of the same step, so the frame that follows the last second
    // ends the game.
    while (loop->gameSeconds > 0) {
        // Checked before each advance, so the game must still be running whenever at least one
        // second is left.
        EXPECT_FALSE(loop->endOfGame);
        f.rt->advance(100);
    }
    EXPECT_TRUE(loop->endOfGame);
    EXPECT_EQ(f.rec.postsOf("match_game").size(), 1u);
    // The closing entry was written after the last tick and so carries 0 seconds.
    EXPECT_EQ(f.rec.postsOf("timedGame_log").back().value["data"]["moves"].back()["gameSeconds"], 0);
}

TEST_F(TimedGameTest, NewGamesPostFreshStartRecordsAndResetPostsNoEnd) {
    // Copied, because the reset replaces the id in the loop.
    const std::string firstId = loop->timeGameId;
    // Any value other than 30 would do; it makes the return to 30 visible.
    loop->numberOfPlays = 12;
    f.rt->advance(1000); // a second later, so the id's time part moves on as well
    f.pressBar("reset");
    EXPECT_EQ(scene->highscoreNumberLabel()->text(), "30");
    EXPECT_EQ(loop->numberOfPlays, 30);
    auto logs = f.rec.postsOf("timedGame_log");
    // Both logs are start records, one from opening the game and one from the reset, so the
    // abandoned game left no end record.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1].value["data"]["phase"], "start");
    EXPECT_NE(logs[1].value["data"]["id"], firstId);
    EXPECT_EQ(logs[1].value["data"]["id"], loop->timeGameId);
    EXPECT_TRUE(f.rec.postsOf("match_game").empty());
    EXPECT_TRUE(scene->timerRunning()) << "a new game does not restart the timer";
}

} // namespace
} // namespace game
