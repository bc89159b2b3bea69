// A scene: one screen of the game with its own view group and the four life-cycle handlers.
// create(params) builds the view the first time the scene is shown (and again after it was
// destroyed); show and hide run twice each, phase Will before and Did after the change on screen;
// destroy runs before the view is discarded. The SceneManager owns every created scene; a scene owns
// its view, and through it everything drawn in it, and its timers, which end when it hides.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Group.hpp"
#include "engine/Timer.hpp"

namespace engine {

enum class ScenePhase { Will, Did };
const char* toString(ScenePhase phase); // "will", "did"

class Scene {
public:
    virtual ~Scene() = default;

    virtual void create(const nlohmann::json& /*params*/) {}
    virtual void show(ScenePhase /*phase*/, const nlohmann::json& /*params*/) {}
    virtual void hide(ScenePhase /*phase*/) {}
    virtual void destroy() {}

    Group& view() const { return *view_; }
    const std::shared_ptr<Group>& viewPtr() const { return view_; }
    const std::string& sceneName() const { return name_; }
    // Timers of the scene's showing: every one is cancelled once the scene's hide "will" has run,
    // and when the scene is destroyed.
    TimerGroup& timers() { return timers_; }

private:
    friend class SceneManager;
    std::shared_ptr<Group> view_;
    TimerGroup timers_;
    std::string name_;
};

} // namespace engine
