// The live game on the board: one tile record per tile image, following the board; the drag
// handler that makes one move per touch; the frame handler that glides the records to their cells
// at 1000 units per second, reveals, scores and bounces merged tiles, grows the new tile in once
// all motion has ended and runs the end test; the start and end of a game with its score,
// profile and timed-game posts. Owned by the game scene, whose layout, labels and end dialogs it
// uses, and lives as long as the scene (its state lasts across showings).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Input.hpp"
#include "game/board.hpp"

namespace engine {
class Group;
class Sprite;
struct FrameEvent;
} // namespace engine

namespace game {

struct Context;
class GameScene;

// One tile image on the board layer: a display group holding the tile's face.
struct TileRecord {
    std::shared_ptr<engine::Group> group;       // x, y, visibility and scale of the record
    std::shared_ptr<engine::Sprite> tileSprite; // 64 by 64, centred in the group
    int col = 1, row = 1;                       // the cell it stands on, or is heading for
    double offsetX = 0;                         // travel still to go; positive leftwards (x falls)
    double offsetY = 0;                         // positive upwards (y falls)
    bool deleteAfterTransition = false;         // it has merged away and goes when it arrives
    std::weak_ptr<TileRecord> replaceTileWith;  // the hidden merged tile to show on arrival
    std::weak_ptr<TileRecord> mergeTileWith;    // the partner on the receiving cell, removed on arrival
    bool deleteNextTick = false;                // the frame handler removes it when it next reaches it
    bool bounceOnAppear = false;                // a merged tile not yet scored

    float x() const;
    float y() const;
    bool isVisible() const;
    float xScale() const;
    float yScale() const;
};

// One entry of a timed game's log.
struct TimedGameMove {
    int64_t numberOfPlays = 0; // merges left
    int64_t currentScore = 0;
    int64_t gameSeconds = 0; // seconds left
    bool operator==(const TimedGameMove&) const = default;
};
void to_json(nlohmann::json& j, const TimedGameMove& m);

class GameLoop {
public:
    static constexpr float dragDistance = 60;
    static constexpr double tileMoveSpeed = 1000; // content units per second
    static constexpr float tileGrowAmount = 1.1f;
    static constexpr int numStarterTiles = 2;
    static constexpr int timedMerges = 30;
    static constexpr int timedSeconds = 60;
    static constexpr int winningValue = 2048;
    static constexpr int winBonus = 1000;
    static constexpr double growMs = 100;
    static constexpr double bounceUpMs = 50, bounceDownMs = 150;

    GameLoop(Context& context, GameScene& scene);
    ~GameLoop();
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    // A new record on the board layer, appended to tileSprites; hidden records stay at scale 1,
    // others are shown at 0.01 for the caller to grow.
    std::shared_ptr<TileRecord> createTile(int col, int row, int value, bool hidden);
    // Places a new tile on a random empty cell and gives its record, shown at scale 0.01.
    std::shared_ptr<TileRecord> placeRandomTile();
    // The first record, in creation order, standing on (or heading for) the cell; column first.
    std::shared_ptr<TileRecord> getTileAt(int col, int row) const;
    bool isGameOver() const;

    // Touches that no display object takes. Returns whether it took the touch (it never does).
    bool gameTouch(const engine::TouchEvent& event);
    void gameTick(const engine::FrameEvent& event);
    void startGame();
    void gameOver(bool didWin);
    void updateTimedGame(const std::string& phase);
    void onGameTimerElapsed() { --gameSeconds; }

    // --- state (module-wide, lasting across showings) ---
    Board tiles;
    std::vector<std::shared_ptr<TileRecord>> tileSprites;
    int64_t currentScore = 0;
    bool hasWon = false;
    bool endOfGame = false;
    bool dragEnabled = true;
    bool isDragging = false;
    bool isSomethingMoving = false;
    double gameTime = 0; // seconds; 0: no frame yet in this game
    bool gameMatchGame = false;
    int64_t numberOfPlays = timedMerges;
    int64_t gameSeconds = timedSeconds;
    std::string timeGameId;
    std::vector<TimedGameMove> timeGameMoves;

private:
    void applyStep(const Step& step, Direction direction);
    void growIn(const std::shared_ptr<TileRecord>& record, bool enablesDrags);
    void scoreRevealed(TileRecord& record);
    void bounce(const std::shared_ptr<engine::Sprite>& sprite);
    void removeRecord(TileRecord& record);

    Context& ctx_;
    GameScene& scene_;
};

} // namespace game
