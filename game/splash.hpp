// The scene `splash`: the first screen, shown while the hub starts the online services: the
// backend badge, the maker's logo, the version line and a spinner. It has no timer and no touch
// handling of its own; the hub's gotoMenu replaces it with the menu. Owned by the scene manager;
// everything it draws lives in its view group.
#pragma once

#include <memory>

#include "engine/Scene.hpp"

namespace engine {
class Spinner;
}

namespace game {

struct Context;

class Splash : public engine::Scene {
public:
    explicit Splash(Context& context) : ctx_(context) {}
    void show(engine::ScenePhase phase, const nlohmann::json& params) override;

    const std::shared_ptr<engine::Spinner>& spinner() const { return spinner_; }

private:
    Context& ctx_;
    std::shared_ptr<engine::Spinner> spinner_;
};

} // namespace game
