/*
 * Draws a page of level bubbles and remembers enough to turn it: the scene's group, the current
 * level and the number after the last bubble. nextLevels and previousLevels work out a new first
 * number from these and go through createLevelBubbles again. init comes first, since it supplies
 * the start y that spaces the rows.
 */
#include "game/helpers/levels.hpp"

#include <cmath>
#include <string>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"

namespace game {

namespace {
const engine::Color kLockedGrey{0.8f, 0.8f, 0.8f, 1};
const engine::Color kLockedNumber{0.35f, 0.35f, 0.35f, 1};
} // namespace

Levels::Levels(engine::Runtime& runtime) : runtime_(runtime) {}

Levels::~Levels() = default;

void Levels::init(Listener listener, float startY) {
    listener_ = std::move(listener);
    startY_ = startY;
}

void Levels::createLevelBubbles(engine::Group& sceneGroup, int firstNumber, int level) {
    clear();
    // shared_from_this needs a group already owned by a shared_ptr. Only a weak pointer is kept,
    // so paging does nothing once the group is gone.
    sceneGroup_ = std::static_pointer_cast<engine::Group>(sceneGroup.shared_from_this());
    currentLevel = level;

    auto& stage = runtime_.stage();
    const float W = float(stage.contentWidth());
    const float S = stage.actualContentWidth() / 320;
    const float Y0 = startY_.value_or(0);
    const float step = std::floor(W / 8);
    // At a content width of 320 the step is 40 and the columns stand at 40, 160 and 280.
    const float columns[3] = {step * 1, step * 4, step * 7};

    page_ = engine::newGroup(sceneGroup);
    for (int k = 0; k < kPerPage; ++k) {
        const int number = firstNumber + k;
        const float x = columns[k % 3];
        // k / 3 is integer division, giving rows 0 to 3: a start y of 20 puts them at 120, 180,
        // 240 and 300.
        const float y = Y0 * 3 * float(k / 3 + 2);
        const bool locked = number > currentLevel;
        const engine::Color colour = locked ? kLockedGrey : kPageColor;

        auto outer = engine::newCircle(*page_, x, y, 45);
        outer->setFillColor(colour);
        outer->setAlpha(0.5f);
        auto inner = engine::newCircle(*page_, x, y, 35);
        inner->setFillColor(colour);
        inner->userData()["tag"] = number;
        // Locked bubbles report their touches too: the lock is only drawn.
        (void)inner->addTouchListener([this](const engine::TouchEvent& e) {
            // listener_ is read at touch time, so a later init also serves bubbles already drawn.
            if (listener_) listener_(e);
            return true;
        });

        engine::TextOptions t;
        t.text = std::to_string(number);
        t.bold = true;
        t.fontSize = 20 * S;
        auto label = engine::newText(*page_, t);
        label->setPosition(x, y);
        label->setFillColor(locked ? kLockedNumber : engine::kWhite);

        if (locked) {
            auto lock = engine::newImage(*page_, "images/lock.png");
            lock->setPosition(x + 25, y + 30);
        } else {
            engine::newImageRect(*page_, "images/star_off.png", 25, 25)->setPosition(x + 30, y - 30);
            engine::newImageRect(*page_, "images/star_on.png", 32, 32)->setPosition(x, y - 40);
            engine::newImageRect(*page_, "images/star_on.png", 25, 25)->setPosition(x - 30, y - 30);
        }
    }
    lastNumber = firstNumber + kPerPage;
}

void Levels::nextLevels() {
    if (auto group = sceneGroup_.lock()) createLevelBubbles(*group, lastNumber, currentLevel);
}

// With 13 to 24 shown, lastNumber is 25 and 25 - 24 gives 1; on the first page 13 - 24 is -11,
// raised to 1.
void Levels::previousLevels() {
    // Level numbers start at 1, so the first page is as far back as paging goes.
    if (auto group = sceneGroup_.lock())
        createLevelBubbles(*group, std::max(1, lastNumber - 24), currentLevel);
}

// The paging state stays, so nextLevels still works afterwards.
void Levels::clear() {
    if (page_) page_->removeSelf();
    page_.reset();
}

} // namespace game
