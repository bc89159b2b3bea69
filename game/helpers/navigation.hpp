// The navigation bar (module helpers/navigation): one row of square icon buttons across the top of
// the screen, from the tile sheet, that hands every touch on them, unchanged and untaken, to the
// listeners of the scene on screen. One bar for the whole run, outside every scene (no part in scene
// fades); each showButton rebuilds it above everything on screen. Each scene's buttons are known by
// the scene's name, so the bar shows them from the first frame of a change to that scene. Made once
// with the hub (held by the context), which fixes its sizes then; it lives for the run.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Input.hpp"
#include "engine/Signal.hpp"

namespace engine {
class Group;
class ImageSheet;
class Runtime;
} // namespace engine

namespace game {

namespace images {
class SheetInfo;
}

class Navigation {
public:
    using Listener = std::function<void(const engine::TouchEvent&)>;
    // The tags a scene shows for the parameters it is shown with.
    using SceneButtons = std::function<std::vector<std::string>(const nlohmann::json& params)>;

    // Fixes the sizes from the content area as it is now: later changes are not followed.
    explicit Navigation(engine::Runtime& runtime);
    ~Navigation();
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // Keeps the sheet and its descriptor for the buttons; the group is stored and never drawn into.
    void init(std::shared_ptr<engine::Group> group, std::shared_ptr<const engine::ImageSheet> sheet,
              const images::SheetInfo& sheetInfo);
    // Rebuilds the bar from the tags ("home", "help", "reset", "privacy", "left", "right",
    // "settings", "leaderboard", "info", "facebook", "facebook_off"); absent: "help" alone.
    void showButton(const std::optional<std::vector<std::string>>& tags);
    // The scene's buttons: the bar rebuilds with them as soon as a change to that scene starts (its
    // show still sets them too, as every showing does).
    void setSceneButtons(const std::string& scene, SceneButtons buttons);
    // The y of the button centres, in content units (not rounded).
    float yPosition() const { return y_; }
    // The handle removes the listener when given to deleteEventListerner (or disconnected).
    engine::Connection setEventListerner(Listener listener);
    void deleteEventListerner(engine::Connection& listener);
    void hideAll();
    void showAll();
    // Accepted and ignored: the bar shows no currency and hides no single button.
    void setCurrency(double amount) {}
    void hideButton(const std::string& tag) {}

    // --- for tests and screenshots ---
    const std::shared_ptr<engine::Group>& bar() const { return bar_; }
    const std::vector<std::string>& tags() const { return tags_; }
    float buttonSide() const { return side_; }
    // The x of button i (from 1) of a bar of n buttons on a content width w.
    static float buttonX(int i, int n, int w);

private:
    engine::Runtime& runtime_;
    int contentWidth_;
    float side_, y_;
    std::shared_ptr<engine::Group> group_;
    std::shared_ptr<const engine::ImageSheet> sheet_;
    const images::SheetInfo* sheetInfo_ = nullptr;
    std::vector<std::string> tags_;
    std::shared_ptr<engine::Group> bar_;
    engine::Signal<const engine::TouchEvent&> listeners_;
    std::map<std::string, SceneButtons, std::less<>> sceneButtons_;
    engine::ScopedConnection sceneChanges_;
};

} // namespace game
