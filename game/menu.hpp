// The scene "menu" (module `menu`): the game's logo, the timed and the classic game buttons each
// with its leaderboard cup, the profile and settings icons, and on the navigation bar the privacy
// page and the help dialog. Creating it hands the tile sheet to the navigation bar. The timed game
// and the leaderboards open only once the hub holds leaderboard data; until then they answer with
// the no-connection dialog. The scene manager owns it; the game scene discards it when hidden, so
// it is built afresh at each return. It keeps no state between visits.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Scene.hpp"
#include "engine/Signal.hpp"

namespace engine {
class DisplayObject;
class ImageSheet;
class Sprite;
struct TouchEvent;
} // namespace engine

namespace game {

struct Context;
namespace images {
class SheetInfo;
}

class Menu : public engine::Scene {
public:
    explicit Menu(Context& context);
    ~Menu() override;

    void create(const nlohmann::json& params) override;
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;
    void hide(engine::ScenePhase phase) override;
    // The bar's buttons while the menu shows.
    static std::vector<std::string> barButtons() { return {"privacy", "help"}; }

    // The press rule of every control and bar button: shrink and take the focus on "began", act on
    // "ended" wherever the finger is lifted.
    bool onPress(const engine::TouchEvent& event, const std::string& id);
    // What a control or bar tag does.
    void act(const std::string& id);

    // The control of an id ("matchGame", "timedLeaderboard", "original", "leaderboard", "info",
    // "setting"), or null; the logo is "logo".
    std::shared_ptr<engine::Sprite> control(const std::string& id) const;

private:
    void addControl(const std::string& id, const char* frame, float w, float h, float x, float y,
                    const char* labelKey);
    void noConnection(const std::string& bodyKey);
    void showHelp();

    Context& ctx_;
    const images::SheetInfo* sheetInfo_ = nullptr;
    std::shared_ptr<const engine::ImageSheet> sheet_;
    std::map<std::string, std::shared_ptr<engine::Sprite>> controls_;
    std::map<int, std::weak_ptr<engine::DisplayObject>> pressed_; // touch id -> pressed object
    engine::Connection navConnection_;
};

// Registers "menu" with the runtime's scene manager.
void registerMenuScene(Context& context);

} // namespace game
