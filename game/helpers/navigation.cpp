#include "game/helpers/navigation.hpp"

#include <cmath>
#include <map>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "game/images/SheetInfo.hpp"

namespace game {

namespace {

// The tile sheet's frame of each tag.
const std::map<std::string, std::string, std::less<>>& framesByTag() {
    static const std::map<std::string, std::string, std::less<>> frames = {
        {"home", "left"},
        {"help", "help"},
        {"reset", "reset"},
        {"privacy", "lock"},
        {"left", "left"},
        {"right", "right"},
        {"settings", "setting"},
        {"leaderboard", "cup"},
        {"info", "info"},
        {"facebook", "facebook"},
        {"facebook_off", "facebook_off"},
    };
    return frames;
}

} // namespace

Navigation::Navigation(engine::Runtime& runtime) : runtime_(runtime) {
    engine::Stage& stage = runtime.stage();
    contentWidth_ = stage.contentWidth();
    const float s = stage.actualContentWidth() / 320.0f;
    side_ = 35 * s;
    y_ = 35 * s + stage.safeAreaTop();
    // The old scene's listener goes at its hide "will", the new one's comes at its show; in between,
    // while the fade runs, the bar already shows the buttons of the scene that is coming.
    sceneChanges_ = runtime.scenes().addChangeListener([this](const engine::SceneChange& change) {
        auto found = sceneButtons_.find(change.to);
        if (found != sceneButtons_.end()) showButton(found->second(change.params));
    });
}

Navigation::~Navigation() {
    if (bar_) bar_->removeSelf();
}

void Navigation::init(std::shared_ptr<engine::Group> group, std::shared_ptr<const engine::ImageSheet> sheet,
                      const images::SheetInfo& sheetInfo) {
    group_ = std::move(group);
    sheet_ = std::move(sheet);
    sheetInfo_ = &sheetInfo;
}

float Navigation::buttonX(int i, int n, int w) {
    if (n % 2 == 1) return float((w / 8) * (n - 1 + i));
    return float((w / 7) * (3 - n / 2 + i));
}

void Navigation::showButton(const std::optional<std::vector<std::string>>& tags) {
    if (bar_) bar_->removeSelf();
    bar_.reset();
    tags_ = tags.value_or(std::vector<std::string>{"help"});
    bar_ = engine::newGroup(runtime_.stage().root());
    if (!sheet_ || !sheetInfo_) return; // no sheet yet: an empty bar
    const int n = int(tags_.size());
    for (int i = 1; i <= n; ++i) {
        const std::string& tag = tags_[i - 1];
        auto it = framesByTag().find(tag);
        // A tag outside the table shows the help face, so the button is still there to see.
        const int frame =
            sheetInfo_->getFrameIndex(it == framesByTag().end() ? "help" : it->second).value_or(1);
        auto button = engine::newSprite(*bar_, sheet_, frame, side_, side_);
        button->setPosition(buttonX(i, n, contentWidth_), y_);
        button->userData()["tag"] = tag;
        button->addTouchListener([this](const engine::TouchEvent& e) {
            listeners_.emit(e);
            return false; // the touch goes on to whatever lies beneath
        });
    }
}

void Navigation::setSceneButtons(const std::string& scene, SceneButtons buttons) {
    sceneButtons_[scene] = std::move(buttons);
}

engine::Connection Navigation::setEventListerner(Listener listener) {
    return listeners_.connect(std::move(listener));
}

void Navigation::deleteEventListerner(engine::Connection& listener) {
    listener.disconnect();
}

void Navigation::hideAll() {
    if (bar_) bar_->setAlpha(0);
}

void Navigation::showAll() {
    if (bar_) bar_->setAlpha(1);
}

} // namespace game
