/*
 * Draws the player page and keeps the avatar and icon pack chosen on it. init must come before
 * show, which looks up the ids init took from the options and builds the whole page in one group.
 * An arrow's touch goes through onButtonTouched to changeAvatar or changeGamePack, which moves a
 * 1-based list position, copies the id found there into the public member and redraws just the
 * avatar or the preview. Pictures come from one sheet by frame name, and a picture without a frame
 * is left out.
 */
#include "game/helpers/profile.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "game/helpers/context.hpp"
#include "game/images/SheetInfo.hpp"

namespace game {

namespace {

constexpr float kAvatarSide = 75;
const engine::Color kBoxGrey{0.8f, 0.8f, 0.8f, 1};

// The anchor puts left at the text's left edge and y at its vertical middle, so texts and boxes
// given the same y line up.
std::shared_ptr<engine::Text> leftText(engine::Group& parent, const std::string& s, bool bold, float width,
                                       float left, float y) {
    engine::TextOptions o;
    o.text = s;
    o.fontSize = 15;
    o.bold = bold;
    o.width = width;
    auto t = engine::newText(parent, o);
    t->setFillColor(engine::kBlack);
    t->setAnchor(0, 0.5f);
    t->setPosition(left, y);
    return t;
}

// The 1-based position of the first element equal to id, if any.
std::optional<size_t> positionOf(const std::vector<int>& list, int64_t id) {
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end()) return std::nullopt;
    return size_t(it - list.begin()) + 1;
}

// One step from a 1-based position, round either end of a list of n.
size_t stepPosition(size_t position, int step, size_t n) {
    // The remainder keeps the sign of a negative number in C++, hence the correction below:
    // position 1, step -1 and n 5 give -1, then 4, then position 5. n must not be 0; both callers
    // return early on an empty list.
    const long p = (long(position) - 1 + step) % long(n);
    return size_t(p < 0 ? p + long(n) : p) + 1;
}

} // namespace

Profile::Profile(Context& context) : ctx_(context) {}

Profile::~Profile() = default;

void Profile::init(Listener eventListerner, ProfilePageOptions options) {
    eventListerner_ = eventDispatcher.connect(std::move(eventListerner));
    options_ = std::move(options);
    // The chosen ids are overwritten here, but the list positions and changeMade are left as they
    // were.
    currentAvatar = options_.avatarId;
    currentGamePack = options_.gamePackId;
}

void Profile::show(float topY, engine::Group& sceneGroup) {
    // An id missing from its list keeps the position the last showing left.
    if (auto p = positionOf(options_.avatarList, currentAvatar)) avatarPosition_ = *p;
    if (auto p = positionOf(options_.gamePackList, currentGamePack)) packPosition_ = *p;
    top_ = topY;
    if (!group_)
        group_ = engine::newGroup(sceneGroup);
    else if (group_->parent() != &sceneGroup)
        sceneGroup.insert(group_);

    auto& stage = ctx_.runtime.stage();
    const float W = float(stage.contentWidth()), T = topY, L = T + 50;
    auto& utils = ctx_.utils;

    showAvatar();
    leftText(*group_, "Avatar:", true, 75, 20, L);
    // The arrows' top edges meet the avatar's bottom edge.
    float arrowHeight = 0;
    // The left frame's height serves both arrows. Without a sheet or that frame it stays 0.
    if (options_.tileSheet && options_.tileSheetInfo)
        if (auto left = options_.tileSheetInfo->getFrameIndex("left"))
            arrowHeight = float(options_.tileSheet->frame(*left).height);
    // With T 100 and an arrow 40 high, the avatar's middle is at 225, its bottom at 262.5 and the
    // arrows' middle at 282.5.
    const float arrowY = T + 125 + kAvatarSide / 2 + arrowHeight / 2;
    addArrow("left", "leftButtonAvatar", W / 4 - 20, arrowY);
    addArrow("right", "rightButtonAvatar", W / 4 + 20, arrowY);

    const auto wins = utils.getWins();
    displayLable(utils.returnLocalString("displayName"), utils.getDisplayName().value_or(""), L);
    displayLable(utils.returnLocalString("topScore"), std::to_string(utils.getHighScore()), L + 50);
    displayLable(utils.returnLocalString("rank"), std::to_string(utils.getScoreRank()), L + 100);
    displayLable(utils.returnLocalString("wins2"), wins ? std::to_string(*wins) : "0", L + 150);

    leftText(*group_, utils.returnLocalString("gamePack"), true, W, 20, L + 180);
    showIconPack();
    addArrow("left", "leftButtonGamePack", W / 2 - 20, L + 250);
    addArrow("right", "rightButtonGamePack", W / 2 + 20, L + 250);
}

// The ids, positions and changeMade survive. With group_ null, showAvatar and showIconPack return
// without drawing, so a later change of choice still moves the id but shows nothing.
void Profile::clear() {
    if (group_) group_->removeSelf();
    group_.reset();
    preview_.reset();
    avatar_.reset();
    arrows_.clear();
}

// Null means there is nothing to draw, so callers test the result before using it.
std::shared_ptr<engine::Sprite> Profile::frameSprite(engine::Group& parent, const std::string& name) {
    if (!options_.tileSheet || !options_.tileSheetInfo) return nullptr;
    auto frame = options_.tileSheetInfo->getFrameIndex(name);
    // An id the sheet has no frame for leaves its place empty.
    if (!frame) return nullptr;
    return engine::newSprite(parent, options_.tileSheet, *frame);
}

// The old sprite goes first, so an id without a frame shows an empty place rather than the
// previous avatar.
void Profile::showAvatar() {
    if (avatar_) avatar_->removeSelf();
    avatar_.reset();
    if (!group_) return;
    const float W = float(ctx_.runtime.stage().contentWidth());
    avatar_ = frameSprite(*group_, "a" + std::to_string(currentAvatar));
    if (!avatar_) return;
    avatar_->setSize(kAvatarSide, kAvatarSide);
    avatar_->setPosition(W / 4, top_ + 125);
}

void Profile::showIconPack() {
    if (preview_) preview_->removeSelf();
    preview_.reset();
    if (!group_) return;
    preview_ = engine::newGroup(*group_);
    const float W = float(ctx_.runtime.stage().contentWidth()), L = top_ + 50;
    // At a content width of 320 this is 80 / 65, about 1.23.
    const float scale = std::floor(W / 4) / 65;
    // The default pack's avatars are 1 to 10; another pack's are its id + 1 to + 10.
    const int64_t base = currentGamePack == 1 ? 0 : currentGamePack;
    // Pack 1 asks for a1 to a10, pack 20 for a21 to a30. The x depends on i alone, so a skipped
    // icon leaves a gap and the others keep their places; at width 330 they stand at 30, 60 and so
    // on to 300.
    for (int i = 1; i <= 10; ++i) {
        auto icon = frameSprite(*preview_, "a" + std::to_string(base + i));
        if (!icon) continue;
        icon->setScale(scale, scale);
        icon->setPosition(i * W / 11, L + 210);
    }
}

void Profile::displayLable(const std::string& label, const std::string& value, float y) {
    const float W = float(ctx_.runtime.stage().contentWidth());
    const float boxWidth = std::floor(3 * W / 8);
    auto labelText = leftText(*group_, label, true, boxWidth, W / 2, y);
    // The box follows the label's measured height, so a taller label pushes it down: y 150 and a
    // height of 18 put the box's middle at 173.
    const float boxY = y + labelText->height() + 5;
    auto box = engine::newRoundedRect(*group_, W / 2, boxY, W / 2 - 15, 25, 10);
    box->setAnchor(0, 0.5f);
    box->setFillColor(kBoxGrey);
    leftText(*group_, value, false, boxWidth, W / 2 + 5, boxY);
}

// Both pairs of arrows share the frames "left" and "right"; the id tells them apart in the handler
// and in arrow(). The handler holds a plain pointer to this page.
void Profile::addArrow(const std::string& frame, const std::string& id, float x, float y) {
    auto sprite = frameSprite(*group_, frame);
    if (!sprite) return;
    sprite->setPosition(x, y);
    sprite->userData()["id"] = id;
    (void)sprite->addTouchListener(
        [this, id](const engine::TouchEvent& e) { return onButtonTouched(id, e); });
    arrows_.emplace_back(id, sprite);
}

std::shared_ptr<engine::Sprite> Profile::arrow(const std::string& id) const {
    for (const auto& [name, sprite] : arrows_)
        if (name == id) return sprite;
    return nullptr;
}

bool Profile::onButtonTouched(const std::string& id, const engine::TouchEvent& event) {
    if (event.phase != engine::TouchPhase::Ended) return true;
    // Set for a release on a control whatever comes of it: stepping forward and back again leaves
    // it true although the id is the same.
    changeMade = true;
    if (id == "leftButtonAvatar" || id == "rightButtonAvatar") {
        changeAvatar(id == "leftButtonAvatar" ? -1 : 1);
    } else if (id == "leftButtonGamePack" || id == "rightButtonGamePack") {
        changeGamePack(id == "leftButtonGamePack" ? -1 : 1);
    } else {
        ProfileEvent record;
        record.data.id = id;
        eventDispatcher.emit(record);
    }
    return true;
}

void Profile::changeAvatar(int step) {
    const size_t n = options_.avatarList.size();
    if (n == 0) return;
    // The remainder also brings a position kept from a longer list into range: position 9, step 1
    // and n 4 give position 2.
    avatarPosition_ = stepPosition(avatarPosition_, step, n);
    currentAvatar = options_.avatarList[avatarPosition_ - 1];
    showAvatar();
}

// Works as changeAvatar does but redraws only the preview, so the avatar and the texts stay
// untouched.
void Profile::changeGamePack(int step) {
    const size_t n = options_.gamePackList.size();
    if (n == 0) return;
    packPosition_ = stepPosition(packPosition_, step, n);
    currentGamePack = options_.gamePackList[packPosition_ - 1];
    showIconPack();
}

} // namespace game
