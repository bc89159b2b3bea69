// The level chooser (module helpers/levels): pages of twelve numbered level bubbles in four rows of
// three, the levels above the current one drawn locked, paged forwards and backwards. It only draws
// and keeps the paging state; what a touch on a bubble does is its listener's business (every phase
// of every touch on a bubble, locked or open, reaches it; the bubble carries its number as `tag` in
// its userData). One object for the run (held with the sub-page scene's modules); its page group
// lives from createLevelBubbles to the next page or clear, inside the scene's group.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/Color.hpp"
#include "engine/Input.hpp"

namespace engine {
class Group;
class Runtime;
} // namespace engine

namespace game {

class Levels {
public:
    using Listener = std::function<void(const engine::TouchEvent&)>;
    static constexpr int kPerPage = 12;
    // The one colour of every open bubble.
    static constexpr engine::Color kPageColor{0.16f, 0.62f, 0.86f, 1};

    explicit Levels(engine::Runtime& runtime);
    ~Levels();
    Levels(const Levels&) = delete;
    Levels& operator=(const Levels&) = delete;

    // Keeps the bubbles' listener and the y from which the rows are placed.
    void init(Listener listener, float startY);
    // Draws a page of twelve bubbles from the first number into the group, replacing the page shown.
    void createLevelBubbles(engine::Group& sceneGroup, int firstNumber, int currentLevel);
    void nextLevels();
    void previousLevels();
    // Removes the page's bubbles.
    void clear();

    int currentLevel = 1;
    int lastNumber = 1; // the number after the last bubble of the page shown

    // --- what is on screen, for tests and screenshots ---
    const std::shared_ptr<engine::Group>& page() const { return page_; }
    std::optional<float> startY() const { return startY_; }

private:
    engine::Runtime& runtime_;
    Listener listener_;
    std::optional<float> startY_;
    std::weak_ptr<engine::Group> sceneGroup_;
    std::shared_ptr<engine::Group> page_;
};

} // namespace game
