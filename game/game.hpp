// The scene "game" (module `game`): the board with its background, empty cells and tile records,
// the grey veil, the three info boxes and the star, the progression bar of tile faces, the classic
// and the timed mode chosen by the parameter `gameType`, the bar's "home", "reset" and "help", the
// three end dialogs, and the store-review prompt. The scene manager owns it; it is created the first
// time it is shown and stays for the run, so its game state lasts across showings. Its timers and
// listeners run from its showing until it starts to hide.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Scene.hpp"
#include "engine/Signal.hpp"
#include "engine/Timer.hpp"
#include "game/gameLoop.hpp"

namespace engine {
class ImageSheet;
class Rect;
class Sprite;
class Text;
} // namespace engine

namespace platform::storeReview {
class StoreReviewService;
}

namespace game {

struct Context;
struct OverlayEvent;
namespace images {
class SheetInfo;
}

// The board geometry on a content area W x H under a bar whose buttons are centred at navY.
struct GameLayout {
    float side = 0; // the board background's side
    float centreX = 0, centreY = 0;
    float tileSize = 64;                    // tiles and empty cells, whatever the side
    float tileSpacing = 70.4f;              // from one cell centre to the next
    float tileOffsetX = 0, tileOffsetY = 0; // the centre of row 1, column 1
    float infoY = 0;                        // the info boxes' centre y
    float progressionY = 0;                 // the progression bar's y
    static GameLayout compute(int W, int H, int navY);
};

using StoreReviewFactory = std::function<std::unique_ptr<platform::storeReview::StoreReviewService>()>;

class GameScene : public engine::Scene {
public:
    // Without a review factory no prompt is ever offered.
    GameScene(Context& context, StoreReviewFactory storeReview = {});
    ~GameScene() override;

    void create(const nlohmann::json& params) override;
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;
    // The bar's buttons while the game shows.
    static std::vector<std::string> barButtons() { return {"home", "reset", "help"}; }
    void hide(engine::ScenePhase phase) override;

    // Switches the current pack to the one the player's profile names, if any.
    void loadGamePack();
    // Builds the progression bar afresh; without a board position it keeps the last bar's height.
    void loadTileProgression(std::optional<float> boardCentreY = std::nullopt,
                             std::optional<float> boardSide = std::nullopt);
    void navListerner(const engine::TouchEvent& event);
    void showWinScreen();
    void showLoseScreen();
    void showEndMatchScreen();
    void onOverlayButtonTouched(const OverlayEvent& event);

    // --- what the game loop draws with ---
    GameLoop& loop() { return loop_; }
    const GameLayout& layout() const { return layout_; }
    engine::Group& tileGroup() const { return *tileGroup_; }
    const std::shared_ptr<const engine::ImageSheet>& gameTileSheet() const { return gameTileSheet_; }
    const images::SheetInfo& gameTileSheetInfo() const { return *gameTileSheetInfo_; }
    int frameOf(const std::string& name) const;
    // The number labels; the loop writes them. Null before the scene is created.
    void setScoreNumber(int64_t v);
    void setHighscoreNumber(int64_t v);
    void setStarNumber(double v);

    // --- for tests and screenshots ---
    const std::shared_ptr<engine::Group>& uiGroup() const { return uiGroup_; }
    const std::shared_ptr<engine::Group>& iconPackGroup() const { return iconPackGroup_; }
    const std::shared_ptr<engine::Text>& scoreNumberLabel() const { return scoreNumberLabel_; }
    const std::shared_ptr<engine::Text>& highscoreNumberLabel() const { return highscoreNumberLabel_; }
    const std::shared_ptr<engine::Text>& starNumberLabel() const { return starNumberLabel_; }
    const std::shared_ptr<engine::Text>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<engine::Text>& highscoreLabel() const { return highscoreLabel_; }
    const std::shared_ptr<engine::Text>& starLabel() const { return starLabel_; }
    const std::shared_ptr<engine::Rect>& scoreArea() const { return scoreArea_; }
    const std::shared_ptr<engine::Rect>& highscoreArea() const { return highscoreArea_; }
    const std::shared_ptr<engine::Rect>& starArea() const { return starArea_; }
    const std::shared_ptr<engine::Sprite>& star() const { return star_; }
    const std::shared_ptr<engine::Sprite>& tileArea() const { return tileArea_; }
    const std::shared_ptr<engine::Rect>& transparentTile() const { return transparentTile_; }
    const std::vector<std::shared_ptr<engine::Sprite>>& emptyCells() const { return emptyCells_; }
    bool timerRunning() const { return gameTimer_.active(); }

private:
    void buildInfoBoxes();
    void showEndDialog(const std::string& bodyKey, const std::string& momentId);
    std::string L(const std::string& key) const;

    Context& ctx_;
    StoreReviewFactory storeReviewFactory_;
    std::unique_ptr<platform::storeReview::StoreReviewService> storeReview_;
    GameLoop loop_;
    GameLayout layout_;
    std::string gameType_;

    const images::SheetInfo* gameTileSheetInfo_ = nullptr;
    std::shared_ptr<const engine::ImageSheet> gameTileSheet_;
    const images::SheetInfo* tileSheetInfo_ = nullptr;
    std::shared_ptr<const engine::ImageSheet> tileSheet_;

    std::shared_ptr<engine::Group> tileGroup_, uiGroup_, iconPackGroup_;
    std::shared_ptr<engine::Sprite> tileArea_, star_;
    std::shared_ptr<engine::Rect> transparentTile_, scoreArea_, highscoreArea_, starArea_;
    std::vector<std::shared_ptr<engine::Sprite>> emptyCells_;
    std::shared_ptr<engine::Text> scoreLabel_, highscoreLabel_, starLabel_;
    std::shared_ptr<engine::Text> scoreNumberLabel_, highscoreNumberLabel_, starNumberLabel_;

    engine::Connection navConnection_;
    engine::Timer gameTimer_;
    std::vector<engine::Timer> actionTimers_; // end-dialog actions waiting their 500 ms
    engine::ScopedConnection touchListener_, frameListener_;
};

// The sheet module ("images/gameTile<id>") of the tile pack the player's profile names, or empty
// when it names none that exists: the pack the game scene draws its tiles from.
std::string profileGamePack(Context& context);

// Registers "game" with the runtime's scene manager.
void registerGameScene(Context& context, StoreReviewFactory storeReview = {});

} // namespace game
