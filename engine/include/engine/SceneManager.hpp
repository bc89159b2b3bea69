// The scene manager: scenes registered by name with a factory, and gotoScene to change the scene on
// screen, at once or with a fade. A fade of T ms fades the old view out over T/2 and the new one in
// over T/2: hide(Will) at the start; at the half hide(Did), create if needed and show(Will), then the
// new view's textures are made (Stage::prepare) while it is still transparent; show(Did) at the end;
// touches that are not already focused are blocked meanwhile. With no effect the change
// runs whole in the call: hide Will/Did, create, show Will/Did. A scene's own timers end right after
// its hide(Will). A hidden scene stays created (its view kept off stage) until removeHidden() or
// removeScene() destroys it. A gotoScene made while a change runs waits for its end (the last request
// wins). Owned by the Runtime; it owns the scenes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Scene.hpp"
#include "engine/Signal.hpp"

namespace engine {

class ErrorGuard;
class Stage;
class Timers;

enum class SceneEffect { None, Fade };

struct SceneOptions {
    SceneEffect effect = SceneEffect::None;
    double time = 500; // ms, for a fade
    nlohmann::json params;
};

// A change as it starts: the scene leaving (empty for the first one) and the scene coming, with the
// parameters it will be shown with.
struct SceneChange {
    const std::string& from;
    const std::string& to;
    const nlohmann::json& params;
};

class SceneManager {
public:
    using Factory = std::function<std::unique_ptr<Scene>()>;

    SceneManager(Stage& stage, ErrorGuard& guard, Timers& timers);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void registerScene(const std::string& name, Factory factory);
    bool isRegistered(const std::string& name) const;

    // Throws std::invalid_argument for a name that was never registered.
    void gotoScene(const std::string& name, SceneOptions options = {});
    // "current" (the scene shown, or being shown by a change that runs) or "previous"; empty when none.
    std::string getSceneName(std::string_view which = "current") const;
    // The created scene of that name, or null.
    Scene* getScene(const std::string& name) const;
    bool isCreated(const std::string& name) const { return getScene(name) != nullptr; }

    // Destroys every created scene that is neither shown nor part of a change that runs.
    void removeHidden();
    // Destroys that scene when it is created and hidden; the current scene stays.
    void removeScene(const std::string& name);

    // Hears every change at its start, right after the old scene's hide(Will) and before anything else
    // of the change, so what lives outside the scenes can follow it from a fade's first frame.
    Connection addChangeListener(std::function<void(const SceneChange&)> listener);

    bool isTransitioning() const { return change_.has_value(); }
    // Moves a running fade on; called once per step.
    void advance(double nowMs);

private:
    struct Entry {
        Factory factory;
        std::unique_ptr<Scene> scene;
    };
    struct Change {
        std::string from, to;
        SceneOptions options;
        double start = 0;
        bool halfDone = false;
    };
    Scene* ensureCreated(const std::string& name, const nlohmann::json& params);
    void beginChange(const std::string& name, SceneOptions options);
    void finishFirstHalf();
    void finishChange();
    void destroyScene(Entry& entry);
    void runPending();

    void hideWill(Scene& scene);

    Stage& stage_;
    ErrorGuard& guard_;
    Timers& timers_;
    std::map<std::string, Entry> entries_;
    std::string current_, previous_;
    std::optional<Change> change_;
    std::optional<std::pair<std::string, SceneOptions>> pending_;
    Signal<const SceneChange&> changeListeners_;
    std::vector<std::unique_ptr<Scene>> graveyard_; // destroyed scenes, deleted at the next advance
    double now_ = 0;
    int depth_ = 0; // nesting of changes run inside scene handlers
};

} // namespace engine
