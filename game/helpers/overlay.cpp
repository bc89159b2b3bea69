/*
 * Shows one modal dialog at a time, with a backdrop that fades in and a panel that slides up from
 * the bottom, and reports the pressed button to the listener. ShowOverlay replaces the dialog on
 * screen and build fills the new panel; a completed press goes to release, which starts the
 * slide-out and then calls the listener. generation_ ties touch handlers and animation callbacks
 * to their own dialog, so leftovers of an older one do nothing. touchEnabled_ bars new presses
 * while the panel moves.
 */
#include "game/helpers/overlay.hpp"

#include <cmath>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "game/images/SheetRegistry.hpp"

namespace game {

namespace {

constexpr double kFadeInMs = 200;
constexpr double kSlideMs = 250;
constexpr float kBackdropStartAlpha = 0.01f; // not 0, so the backdrop is hit from its first frame
constexpr float kPressedScale = 0.9f;

// floor() that ignores the last bit of rounding noise (0.3 x 480 is 144, not 143).
float floorUnits(double v) {
    return float(std::floor(v + 1e-9));
}

int frameOf(const images::SheetInfo& info, const char* name) {
    // A name the sheet lacks falls back to frame 1.
    return info.getFrameIndex(name).value_or(1);
}

std::shared_ptr<engine::Text> label(engine::Group& parent, const std::string& text, float x, float y,
                                    float fontSize) {
    engine::TextOptions o;
    o.text = text;
    o.x = x;
    o.y = y;
    o.bold = true;
    o.fontSize = fontSize;
    auto t = engine::newText(parent, o);
    t->setFillColor(engine::kWhite);
    return t;
}

} // namespace

Overlay::Overlay(engine::Runtime& runtime) : runtime_(runtime) {}

Overlay::~Overlay() {
    // The slide callbacks hold a plain pointer to this object, so a dialog still moving has to be
    // cancelled here.
    removeDialog();
}

const images::SheetInfo& Overlay::sheetInfo() {
    if (!sheetInfo_) {
        sheetInfo_ = images::loadSheetInfo("images/tileSheet");
        sheet_ = engine::ImageSheet::create("images/tileSheet.png", sheetInfo_->getSheet());
    }
    return *sheetInfo_;
}

void Overlay::ShowOverlay(const std::string& kind, engine::Group* /*group*/, const OverlayRequest& request,
                          OverlayListener listener) {
    // A dialog replaced before a button was released never reports: its listener is overwritten
    // without a call.
    listener_ = std::move(listener);
    removeDialog();
    ++generation_;
    closing_ = false;

    const float W = float(runtime_.stage().contentWidth());
    const float H = float(runtime_.stage().contentHeight());

    dialog_ = engine::newGroup(runtime_.stage().root());
    backdrop_ = engine::newRect(*dialog_, W / 2, H / 2, W, H);
    backdrop_->setFillColor(engine::Color{0, 0, 0, 0.8f});
    backdrop_->setAlpha(kBackdropStartAlpha);
    backdrop_->addTouchListener([](const engine::TouchEvent&) { return true; });
    runtime_.to(backdrop_, {.alpha = 1.0f, .time = kFadeInMs});

    panel_ = engine::newGroup(*dialog_);
    // The contents are laid out at their final places and only the panel is shifted down by the
    // screen height, so sliding it to 0 brings everything into position.
    panel_->setY(H);
    build(kind, request);

    touchEnabled_ = false;
    const uint64_t gen = generation_;
    runtime_.to(panel_,
                {.y = 0.0f, .time = kSlideMs, .easing = engine::easing::outQuad, .onComplete = [this, gen] {
                     if (gen == generation_) touchEnabled_ = true;
                 }});
}

void Overlay::build(const std::string& kind, const OverlayRequest& request) {
    // Must come before the first sprite is made, because this call also fills sheet_.
    const images::SheetInfo& info = sheetInfo();
    engine::Group& panel = *panel_;
    const float W = float(runtime_.stage().contentWidth());
    const float H = float(runtime_.stage().contentHeight());

    // On a 320 x 480 content area with no size given, the box is 256 x 336, from y 72 to y 408.
    // The dismiss button is then centred at 373 and the action button at 323.
    const float boxW = floorUnits(0.8 * W);
    const float boxH = floorUnits(request.size.value_or(0.7) * H);
    const float boxTop = H / 2 - boxH / 2;
    const float boxBottom = H / 2 + boxH / 2;

    auto box = engine::newRoundedRect(panel, W / 2, H / 2, boxW, boxH, 5);
    box->setFillColor(engine::kWhite);
    box->setStrokeColor(kMenuColor);
    box->setStrokeWidth(3);

    const float bannerH = boxW * 85.0f / 250.0f;
    engine::newSprite(panel, sheet_, frameOf(info, "banner"), boxW, bannerH)->setPosition(W / 2, boxTop);
    label(panel, request.header, W / 2, boxTop - bannerH / 4, 25);

    const float dismissY = boxBottom - 35;
    // The button reports dmissTxt as it came, so with no text the label reads "ok" while the
    // listener gets an absent one.
    dismiss_ = addButton(110, 50, dismissY, OverlayButton{request.dmissTxt, request.dmissAction});
    label(panel, request.dmissTxt.value_or("ok"), W / 2, dismissY - 5, 15);

    if (request.bodyTxt) {
        engine::TextOptions o;
        o.text = *request.bodyTxt;
        o.fontSize = 15;
        o.width = floorUnits(0.8 * boxW);
        o.height = floorUnits(0.8 * boxH);
        o.align = engine::TextAlign::Center;
        auto body = engine::newText(panel, o);
        body->setFillColor(engine::kBlack);
        body->setAnchor(0.5f, 0);
        body->setPosition(W / 2, boxTop + 40);
    }

    // Any kind but "generic" shows the plain dialog, which its dismiss button can always close.
    if (kind == "generic" && request.button1) {
        const float actionY = dismissY - 50;
        // The listener is told the fixed "buttonAction1", not the caption shown on the button.
        action_ = addButton(125, 50, actionY, OverlayButton{"buttonAction1", request.button1Action});
        label(panel, *request.button1, W / 2, actionY - 5, 20);
    }
}

std::shared_ptr<engine::Sprite> Overlay::addButton(float width, float height, float y, OverlayButton button) {
    const float W = float(runtime_.stage().contentWidth());
    auto sprite = engine::newSprite(*panel_, sheet_, frameOf(sheetInfo(), "button"), width, height);
    sprite->setPosition(W / 2, y);
    // The touch that pressed the button, if any: only it may release it.
    auto pressedBy = std::make_shared<std::optional<int>>();
    const uint64_t gen = generation_;
    // The sprite holds this handler, so a shared pointer to the sprite inside it would form a
    // cycle and keep both alive.
    std::weak_ptr<engine::Sprite> weak = sprite;
    sprite->addTouchListener([this, gen, weak, pressedBy, button](const engine::TouchEvent& e) {
        auto self = weak.lock();
        if (!self || gen != generation_) return true;
        if (e.phase == engine::TouchPhase::Began) {
            if (!touchEnabled_) return true;
            *pressedBy = e.id;
            // With the focus set, the touch still ends at this button after sliding off it, so the
            // scale is restored.
            runtime_.setFocus(self, e.id);
            self->setScale(kPressedScale, kPressedScale);
        } else if ((e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled) &&
                   *pressedBy == e.id) {
            pressedBy->reset();
            runtime_.setFocus(nullptr, e.id);
            // Full size comes back before the bounds are tested, so a 110-wide button is hit
            // across 110 units and not the 99 it shrinks to when pressed.
            self->setScale(1, 1);
            if (e.phase == engine::TouchPhase::Ended && self->contentBounds().contains(e.x, e.y))
                release(button);
        }
        return true;
    });
    return sprite;
}

void Overlay::release(const OverlayButton& button) {
    // Closing starts before the report, so a listener that shows another dialog replaces the one
    // sliding out. Closing afterwards would take away the new dialog instead.
    CloseOverGroup();
    // The listener may show the next dialog from inside the report; that one keeps its own listener.
    OverlayListener listener = std::move(listener_);
    listener_ = nullptr;
    if (listener) listener(OverlayEvent{"overlay", button});
}

void Overlay::CloseOverGroup() {
    // A repeated call during the slide-out does nothing. Called directly, this closes without a
    // report, since only release calls the listener.
    if (!dialog_ || closing_) return;
    closing_ = true;
    touchEnabled_ = false;
    const float H = float(runtime_.stage().contentHeight());
    const uint64_t gen = generation_;
    runtime_.to(backdrop_, {.alpha = kBackdropStartAlpha, .time = kSlideMs});
    runtime_.to(panel_,
                {.y = H, .time = kSlideMs, .easing = engine::easing::outQuad, .onComplete = [this, gen] {
                     if (gen != generation_) return;
                     touchEnabled_ = true;
                     removeDialog();
                 }});
}

void Overlay::removeDialog() {
    if (!dialog_) return;
    // The dialog's animations end with it.
    runtime_.transitions().cancelAll(*backdrop_);
    runtime_.transitions().cancelAll(*panel_);
    dialog_->removeSelf();
    dialog_.reset();
    panel_.reset();
    backdrop_.reset();
    dismiss_.reset();
    action_.reset();
    closing_ = false;
}

} // namespace game
