/*
 * Turns a drag into a change of the board first and of the picture second. gameTouch lets the
 * board work out the whole move at once, applyStep gives the affected records their new cells and
 * a distance to travel, and gameTick uses that distance up frame by frame. While tiles glide, the
 * board is therefore ahead of what is drawn. Merges are scored as their tiles appear, and a new
 * tile comes only after a frame without motion. startGame resets all of this state, and gameOver
 * posts the result and picks the dialog.
 */
#include "game/gameLoop.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "game/game.hpp"
#include "game/helpers/context.hpp"
#include "game/helpers/counts.hpp"

namespace game {

namespace {

// The pack sheets have faces for 2 to 1024 only: 2048 wears the 1024 face, larger values the
// "other" face.
std::string frameNameFor(int value) {
    if (value == 2048) return "tile_1024";
    if (value > 2048) return "tile_other";
    return "tile_" + std::to_string(value);
}

// A count from the profile; absent, or anything but a whole number, counts as 0.
int64_t countOf(const nlohmann::json& profile, const char* key) {
    auto it = profile.find(key);
    return it == profile.end() ? 0 : wholeCount(*it).value_or(0);
}

} // namespace

// These getters read the display group, so during a glide they tell where the picture is, while
// col and row already name its goal.
float TileRecord::x() const {
    return group->x();
}
float TileRecord::y() const {
    return group->y();
}
bool TileRecord::isVisible() const {
    return group->isVisible();
}
float TileRecord::xScale() const {
    return group->xScale();
}
float TileRecord::yScale() const {
    return group->yScale();
}

// The JSON library finds this function by its argument type when updateTimedGame puts the log
// under "moves", so the key names here are part of what is sent.
void to_json(nlohmann::json& j, const TimedGameMove& m) {
    j = {
        {"numberOfPlays", m.numberOfPlays}, {"currentScore", m.currentScore}, {"gameSeconds", m.gameSeconds}};
}

GameLoop::GameLoop(Context& context, GameScene& scene) : ctx_(context), scene_(scene) {}

GameLoop::~GameLoop() = default;

std::shared_ptr<TileRecord> GameLoop::createTile(int col, int row, int value, bool hidden) {
    auto record = std::make_shared<TileRecord>();
    record->group = engine::newGroup(scene_.tileGroup());
    const GameLayout& l = scene_.layout();
    record->tileSprite = engine::newSprite(*record->group, scene_.gameTileSheet(),
                                           scene_.frameOf(frameNameFor(value)), l.tileSize, l.tileSize);
    record->group->setPosition(float((col - 1) * l.tileSpacing + l.tileOffsetX),
                               float((row - 1) * l.tileSpacing + l.tileOffsetY));
    if (hidden) {
        record->group->setVisible(false);
    } else {
        record->group->setScale(0.01f, 0.01f);
    }
    record->col = col;
    record->row = row;
    tileSprites.push_back(record);
    return record;
}

// The board picks cell and value, and the record only mirrors them. gameTick checks for an empty
// cell before calling, and startGame calls on a cleared board.
std::shared_ptr<TileRecord> GameLoop::placeRandomTile() {
    Placement p = tiles.placeRandomTile([this](int lo, int hi) { return int(ctx_.random.range(lo, hi)); });
    return createTile(p.cell.col, p.cell.row, p.value, false);
}

// During a merge several records share a cell, so the order of tileSprites decides which one is
// found. Null when no record claims the cell.
std::shared_ptr<TileRecord> GameLoop::getTileAt(int col, int row) const {
    for (const auto& r : tileSprites)
        if (r->col == col && r->row == row) return r;
    return nullptr;
}

bool GameLoop::isGameOver() const {
    if (gameMatchGame) return tiles.isGameOver(TimedCounters{int(numberOfPlays), int(gameSeconds)});
    return tiles.isGameOver();
}

bool GameLoop::gameTouch(const engine::TouchEvent& event) {
    // A move event that arrives while drags are locked kills the touch: it stays dead after
    // unlocking, until a new touch begins.
    if (!dragEnabled) isDragging = false;
    switch (event.phase) {
    case engine::TouchPhase::Began:
        isDragging = true;
        break;
    case engine::TouchPhase::Ended:
        isDragging = false;
        break;
    case engine::TouchPhase::Moved: {
        if (!isDragging) break;
        const float dx = event.xStart - event.x, dy = event.yStart - event.y;
        std::optional<Direction> direction;
        // The differences are start minus current, so leftward and upward drags are positive: from
        // x 200 to 130 gives 70, a move left. Exactly 60 is not enough. The horizontal test comes
        // first, so 65 left with 90 up still moves left.
        if (dx > dragDistance)
            direction = Direction::Left;
        else if (dx < -dragDistance)
            direction = Direction::Right;
        else if (dy > dragDistance)
            direction = Direction::Up;
        else if (dy < -dragDistance)
            direction = Direction::Down;
        if (!direction) break;
        StepList steps = tiles.moveTiles(*direction);
        for (const Step& step : steps)
            applyStep(step, *direction);
        // One move per touch, even when the board returned no steps. In that case nothing travels,
        // and so gameTick adds no new tile.
        isDragging = false;
        break;
    }
    default:
        break;
    }
    return false;
}

void GameLoop::applyStep(const Step& step, Direction direction) {
    const double s = scene_.layout().tileSpacing;
    // Adds one cell spacing per step, so the steps of one tile add up: three steps left at 70.4
    // make 211.2 units, about 0.21 seconds of gliding.
    auto travel = [&](TileRecord& r) {
        switch (direction) {
        case Direction::Left:
            r.offsetX += s;
            break;
        case Direction::Right:
            r.offsetX -= s;
            break;
        case Direction::Up:
            r.offsetY += s;
            break;
        case Direction::Down:
            r.offsetY -= s;
            break;
        }
    };
    if (step.kind == StepKind::Slide) {
        auto mover = getTileAt(step.from.col, step.from.row);
        if (!mover) return;
        travel(*mover);
        mover->col = step.to.col;
        mover->row = step.to.row;
        return;
    }
    // Both lookups must come before the merged record is made and the mover is re-addressed,
    // because afterwards more than one record claims the receiving cell.
    auto partner = getTileAt(step.to.col, step.to.row);
    auto mover = getTileAt(step.from.col, step.from.row);
    auto merged = createTile(step.to.col, step.to.row, tiles.at(step.to), true);
    merged->bounceOnAppear = true;
    if (!mover) return;
    travel(*mover);
    mover->col = step.to.col;
    mover->row = step.to.row;
    mover->deleteAfterTransition = true;
    mover->replaceTileWith = merged;
    mover->mergeTileWith = partner;
}

void GameLoop::gameTick(const engine::FrameEvent& event) {
    if (endOfGame) return;
    const double t = event.timeMs / 1000.0;
    // The first frame of a game gets a step of zero; otherwise the whole clock value would count
    // as elapsed time.
    if (gameTime == 0) gameTime = t;
    const double stepTime = t - gameTime;
    gameTime = t;

    bool somethingMoved = false, removed = false;
    if (gameMatchGame) scene_.setStarNumber(double(gameSeconds));

    const double reach = tileMoveSpeed * stepTime;
    const GameLayout& l = scene_.layout();
    for (size_t i = 0; i < tileSprites.size();) {
        // Held here: scoring may end the game, and nothing may drop the record under our feet.
        std::shared_ptr<TileRecord> r = tileSprites[i];
        double* offset = nullptr;
        if (r->offsetX != 0)
            offset = &r->offsetX;
        else if (r->offsetY != 0)
            offset = &r->offsetY;
        if (offset) {
            somethingMoved = true;
            // Capped at the remaining distance, so a slow frame cannot overshoot. At 60 frames a
            // second the reach is about 16.7 units, and a cell of 70.4 takes five frames.
            const double d = std::min(reach, std::abs(*offset));
            const double sign = *offset > 0 ? 1 : -1;
            engine::Group& g = *r->group;
            if (offset == &r->offsetX)
                g.setX(float(g.x() - sign * d));
            else
                g.setY(float(g.y() - sign * d));
            *offset -= sign * d;
            if (std::abs(*offset) < 1e-9) {
                *offset = 0;
                // Arrived: stand exactly on the cell.
                g.setPosition(float((r->col - 1) * l.tileSpacing + l.tileOffsetX),
                              float((r->row - 1) * l.tileSpacing + l.tileOffsetY));
                // The merged record was appended after the mover, so this same pass still reaches
                // it and scores it below. A partner earlier in the list has already been passed
                // and goes on the next frame.
                if (auto shown = r->replaceTileWith.lock()) shown->group->setVisible(true);
                if (auto partner = r->mergeTileWith.lock()) partner->deleteNextTick = true;
                if (r->deleteAfterTransition) r->deleteNextTick = true;
            }
        }
        if (r->deleteNextTick) {
            removeRecord(*r);
            tileSprites.erase(tileSprites.begin() + std::ptrdiff_t(i));
            removed = true;
            // The index stays put because the erase moved the next record into this slot.
            continue;
        }
        if (r->isVisible() && r->bounceOnAppear) {
            scoreRevealed(*r);
            somethingMoved = true;
            r->bounceOnAppear = false;
            bounce(r->tileSprite);
        }
        ++i;
    }

    // One sound per frame, however many records went in it.
    if (removed) ctx_.playSound("merge");

    if (somethingMoved) {
        dragEnabled = false;
        isSomethingMoving = true;
    } else if (isSomethingMoving) {
        dragEnabled = false;
        isSomethingMoving = false;
        if (tiles.hasEmptyCell()) {
            growIn(placeRandomTile(), true);
        } else {
            dragEnabled = true; // cannot happen after a move that changed the board; never lock the game
        }
    }

    endOfGame = isGameOver();
    // A win has already run gameOver from scoreRevealed; without the hasWon test the game would be
    // posted and counted twice.
    if (endOfGame && !hasWon) gameOver(false);
}

void GameLoop::scoreRevealed(TileRecord& record) {
    const int value = tiles.at(record.row, record.col);
    currentScore += value;
    scene_.setScoreNumber(currentScore);
    if (gameMatchGame) {
        // Counts merges, not drags: a drag that merges two pairs takes 30 down to 28. The high
        // score box shows this number in timed mode.
        --numberOfPlays;
        scene_.setHighscoreNumber(numberOfPlays);
        timeGameMoves.push_back({numberOfPlays, currentScore, gameSeconds});
    } else if (currentScore > ctx_.utils.getHighScore()) {
        scene_.setHighscoreNumber(currentScore);
    }
    if (!hasWon && value == winningValue) {
        // Set before gameOver and kept until the next start, so a later 2048 tile earns no second
        // bonus. The bonus is added first so that the posted score contains it.
        hasWon = true;
        currentScore += winBonus;
        gameOver(true);
    }
}

void GameLoop::bounce(const std::shared_ptr<engine::Sprite>& sprite) {
    // The callback holds the sprite weakly, so a pending bounce does not keep a removed tile's
    // face alive.
    std::weak_ptr<engine::Sprite> weak = sprite;
    engine::Runtime& rt = ctx_.runtime;
    rt.to(sprite,
          {.xScale = tileGrowAmount, .yScale = tileGrowAmount, .time = bounceUpMs, .onComplete = [weak, &rt] {
               if (auto s = weak.lock()) rt.to(s, {.xScale = 1.0f, .yScale = 1.0f, .time = bounceDownMs});
           }});
}

// Scales the group, whereas bounce scales the sprite inside it, so the two animations do not fight
// over one object.
void GameLoop::growIn(const std::shared_ptr<TileRecord>& record, bool enablesDrags) {
    engine::TransitionParams p{.xScale = 1.0f, .yScale = 1.0f, .time = growMs};
    if (enablesDrags) p.onComplete = [this] { dragEnabled = true; };
    ctx_.runtime.to(record->group, std::move(p));
}

// Cancels the transitions on both objects, since growth runs on the group and the bounce on the
// sprite. The caller must still drop the record from tileSprites.
void GameLoop::removeRecord(TileRecord& record) {
    ctx_.runtime.transitions().cancelAll(*record.tileSprite);
    ctx_.runtime.transitions().cancelAll(*record.group);
    record.group->removeSelf();
}

void GameLoop::startGame() {
    // The pack is loaded before any tile is created, because createTile takes its faces from the
    // scene's current sheet.
    scene_.loadGamePack();
    scene_.loadTileProgression();
    currentScore = 0;
    scene_.setScoreNumber(0);
    hasWon = false;
    endOfGame = false;
    numberOfPlays = timedMerges;
    gameSeconds = timedSeconds;
    // Whole seconds, the letter a and a random number: 1700000000 and 42 give "1700000000a42".
    timeGameId = std::to_string(int64_t(std::floor(ctx_.runtime.wallClockSeconds()))) + "a" +
                 std::to_string(ctx_.random.range(1, 1000));
    timeGameMoves.clear();
    if (gameMatchGame) {
        scene_.setHighscoreNumber(timedMerges);
        // Sent after the score, id and log are reset, so the "start" post carries the new id and
        // an empty log.
        updateTimedGame("start");
    }
    dragEnabled = true;
    gameTime = 0;
    isDragging = false;
    isSomethingMoving = false;
    // The old pictures go before the board is cleared and refilled, so that getTileAt cannot find
    // a record of the last game.
    while (!tileSprites.empty()) {
        removeRecord(*tileSprites.back());
        tileSprites.pop_back();
    }
    tiles.clear();
    for (int i = 0; i < numStarterTiles; ++i)
        growIn(placeRandomTile(), false);
}

void GameLoop::gameOver(bool didWin) {
    if (gameMatchGame) {
        ctx_.utils.postScore(currentScore, "match_game", "score");
        // A closing entry, written even when time ran out without a merge. After a win it repeats
        // the last merge with the score 1000 higher.
        timeGameMoves.push_back({numberOfPlays, currentScore, gameSeconds});
        updateTimedGame("end");
    } else {
        ctx_.utils.postScore(currentScore, "high_score", "score");
    }
    // Without a profile object the counts are skipped, but the dialog below still appears.
    if (nlohmann::json* profile = ctx_.utils.userProfile(); profile && profile->is_object()) {
        // The service sends these; one at its maximum stays there.
        if (didWin) (*profile)["wins"] = plusOne(countOf(*profile, "wins"));
        (*profile)["gamesPlayed"] = plusOne(countOf(*profile, "gamesPlayed"));
        ctx_.utils.backEndUpdateProfile();
    }
    // The win is tested first, so reaching 2048 in timed mode shows the win dialog and not the
    // end-of-match one.
    if (didWin)
        scene_.showWinScreen();
    else if (gameMatchGame)
        scene_.showEndMatchScreen();
    else
        scene_.showLoseScreen();
}

// Sends the whole log each time, not just the newest entries.
void GameLoop::updateTimedGame(const std::string& phase) {
    nlohmann::json data = {{"id", timeGameId}, {"phase", phase}, {"moves", timeGameMoves}};
    ctx_.utils.backEndUpdateTimedGame(data, currentScore);
}

} // namespace game
