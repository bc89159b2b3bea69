#include "platform/ads/StageAdDisplay.hpp"

#include <algorithm>

#include "engine/Display.hpp"

namespace platform::ads {

namespace {

using engine::Color;

// Each network gets a colour of its own, so a screenshot tells at once whose ad is up.
Color networkColor(const std::string& network) {
    static constexpr Color kPalette[] = {Color::rgb255(38, 94, 170),  Color::rgb255(170, 56, 64),
                                         Color::rgb255(46, 130, 84),  Color::rgb255(122, 70, 160),
                                         Color::rgb255(196, 110, 30), Color::rgb255(30, 128, 140)};
    size_t h = 0;
    for (unsigned char c : network)
        h = h * 31 + c;
    // The same name always gives the same index: "ab" hashes to 97 * 31 + 98 = 3105, and 3105 % 6
    // is 3, the fourth colour. Two names can land on one colour.
    return kPalette[h % std::size(kPalette)];
}

Color darker(Color c, float f) {
    return Color{c.r * f, c.g * f, c.b * f, c.a};
}

std::shared_ptr<engine::Text> label(engine::Group& parent, const std::string& text, float x, float y,
                                    float size, bool bold = false, Color color = engine::kWhite) {
    engine::TextOptions o;
    o.text = text;
    o.x = x;
    o.y = y;
    o.fontSize = size;
    o.bold = bold;
    auto t = engine::newText(parent, o);
    t->setFillColor(color);
    return t;
}

} // namespace

StageAdDisplay::StageAdDisplay(engine::Runtime& runtime) : runtime_(runtime) {
    auto& root = runtime_.stage().root();
    layer_ = engine::newGroup(root);
    bannerGroup_ = engine::newGroup(*layer_);
    fullscreenGroup_ = engine::newGroup(*layer_);
    // Dialogs and bars are put on the root after this layer was; an ad still covers them.
    frame_ = runtime_.addDeviceFrameListener([this](const engine::FrameEvent&) { keepOnTop(); });
    // The ad is in front of the game: its keys are the ad's, and the back key must not quit the app.
    // A key pressed while the ad was up is the ad's up to its release, even when the press closed it.
    keys_ = runtime_.addDeviceKeyListener([this](const engine::KeyEvent& e) {
        if (e.phase == engine::KeyPhase::Up) return keysHeld_.erase(e.keyName) > 0 || view_.has_value();
        if (!view_) return false;
        keysHeld_.insert(e.keyName);
        if (e.keyName == "back") pressBack();
        return true;
    });
}

StageAdDisplay::~StageAdDisplay() {
    keys_.reset();
    frame_.reset();
    fullscreenGroup_->removeAll();
    bannerGroup_->removeAll();
    layer_->removeSelf();
}

void StageAdDisplay::keepOnTop() {
    auto* parent = layer_->parent();
    if (!parent || parent->numChildren() == 0) return;
    // The last child is drawn on top; the layer moves only when something else has taken that
    // place.
    if (parent->children().back() != layer_) layer_->toFront();
}

// Acts when the touch ends but returns true for each phase, so no part of a tap reaches what lies
// beneath.
engine::DisplayObject::TouchListener StageAdDisplay::button(std::function<void()> action) {
    return [alive = std::weak_ptr<int>(alive_), action = std::move(action)](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Ended && alive.lock() && action) action();
        return true;
    };
}

void StageAdDisplay::showBanner(const BannerView& view, std::function<void()> onTap) {
    // Replaces the network's earlier banner and takes the highest order, which makes it the one
    // drawn.
    banners_[view.network] = {view, std::move(onTap), bannerOrder_++};
    keepOnTop();
    drawBanner();
}

void StageAdDisplay::hideBanner(const std::string& network) {
    if (banners_.erase(network)) drawBanner();
}

void StageAdDisplay::drawBanner() {
    bannerGroup_->removeAll();
    if (banners_.empty()) return;
    // The latest banner is the one on screen.
    const auto it = std::max_element(banners_.begin(), banners_.end(), [](const auto& a, const auto& b) {
        return a.second.order < b.second.order;
    });
    const Banner& banner = it->second;
    const auto& stage = runtime_.stage();
    const float cx = stage.contentWidth() / 2.0f;
    // cy is the banner's centre. With a height of 50, a safe top of 20 gives 45; a screen that
    // starts at -20 and is 520 high ends at 500 and gives 475.
    const float cy = banner.view.position == BannerPosition::Top
                         ? stage.safeAreaTop() + kBannerHeight / 2
                         : stage.screenOriginY() + stage.actualContentHeight() - kBannerHeight / 2;
    const Color color = networkColor(banner.view.network);
    auto box = engine::newRect(*bannerGroup_, cx, cy, kBannerWidth, kBannerHeight);
    box->setFillColor(color);
    box->setStrokeColor(darker(color, 0.6f));
    box->setStrokeWidth(2);
    box->addTouchListener(button(banner.onTap));
    auto badge = engine::newRect(*bannerGroup_, cx - kBannerWidth / 2 + 18, cy, 24, 16);
    badge->setFillColor(Color::rgb255(250, 204, 60));
    label(*bannerGroup_, "Ad", cx - kBannerWidth / 2 + 18, cy, 10, true, engine::kBlack);
    label(*bannerGroup_, banner.view.text, cx + 12, cy, 15, true);
}

void StageAdDisplay::showFullscreen(const FullscreenView& view, FullscreenControls controls) {
    // Held from the first full-screen ad until hideFullscreen; a second view in between keeps the
    // same hold.
    if (!appAway_.holding()) appAway_ = runtime_.suspend();
    view_ = view;
    controls_ = std::move(controls);
    keepOnTop();
    drawFullscreen();
}

void StageAdDisplay::updateFullscreen(const FullscreenView& view) {
    // A late update after hiding must not bring the ad back.
    if (!view_) return;
    view_ = view;
    drawFullscreen();
}

void StageAdDisplay::hideFullscreen() {
    view_.reset();
    controls_ = {};
    fullscreenGroup_->removeAll();
    // The app resumes only after the ad is off the stage.
    appAway_.reset();
}

bool StageAdDisplay::pressBack() {
    if (!view_) return false;
    if (view_->closable && controls_.onClose) {
        auto close = controls_.onClose; // closing drops the controls
        close();
    }
    return true;
}

void StageAdDisplay::drawFullscreen() {
    fullscreenGroup_->removeAll();
    if (!view_) return;
    const auto& stage = runtime_.stage();
    const float x0 = stage.screenOriginX(), y0 = stage.screenOriginY();
    const float w = stage.actualContentWidth(), h = stage.actualContentHeight();
    const float cx = x0 + w / 2, cy = y0 + h / 2;
    const Color color = networkColor(view_->network);

    auto back = engine::newRect(*fullscreenGroup_, cx, cy, w, h);
    back->setFillColor(darker(color, 0.35f));
    back->addTouchListener([](const engine::TouchEvent&) { return true; }); // nothing beneath is touched

    // On a 320 by 480 screen the card is 280 by 264; beyond 300 it grows no further.
    const float cardW = std::min(w - 40, 300.0f), cardH = std::min(h * 0.55f, 300.0f);
    auto card = engine::newRoundedRect(*fullscreenGroup_, cx, cy, cardW, cardH, 14);
    card->setFillColor(color);
    card->setStrokeColor(engine::kWhite);
    card->setStrokeWidth(2);
    label(*fullscreenGroup_, "Test ad", cx, cy - cardH / 2 + 28, 14, false, Color{1, 1, 1, 0.8f});
    label(*fullscreenGroup_, view_->network, cx, cy - 34, 30, true);
    label(*fullscreenGroup_, view_->title, cx, cy + 8, 20);
    if (view_->kind == AdKind::Rewarded) {
        const std::string line = view_->countdownSeconds > 0
                                     ? "Reward in " + std::to_string(view_->countdownSeconds) + " s"
                                     : "Reward earned";
        label(*fullscreenGroup_, line, cx, cy + 48, 18, true, Color::rgb255(250, 204, 60));
    }

    // Keeps both buttons below the top edge of the safe area and on the screen.
    const float top = std::max(stage.safeAreaTop(), y0);
    // The network decides which button exists: a rewarded video has skip until it ends, then
    // close.
    if (view_->closable) {
        auto close = engine::newCircle(*fullscreenGroup_, x0 + w - 26, top + 26, 16);
        close->setFillColor(Color{0, 0, 0, 0.55f});
        close->setStrokeColor(engine::kWhite);
        close->setStrokeWidth(2);
        close->addTouchListener(button(controls_.onClose));
        label(*fullscreenGroup_, "X", x0 + w - 26, top + 26, 16, true);
    }
    if (view_->skippable) {
        auto skip = engine::newRoundedRect(*fullscreenGroup_, x0 + 40, top + 26, 60, 28, 8);
        skip->setFillColor(Color{0, 0, 0, 0.55f});
        skip->setStrokeColor(engine::kWhite);
        skip->setStrokeWidth(1);
        skip->addTouchListener(button(controls_.onSkip));
        label(*fullscreenGroup_, "Skip", x0 + 40, top + 26, 14);
    }
}

} // namespace platform::ads
