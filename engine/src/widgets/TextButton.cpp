/*
 * Implements a text label that acts as a button, following one finger at a time and reporting its
 * phases to onEvent_. onTouch takes the focus on Began, then recolours the label as the finger
 * leaves and re-enters the area tested by isWithin. Inside a table view, a vertical drag beyond
 * the slop cancels the button and passes the touch to the list through takeFocus.
 */
#include "engine/widgets/TextButton.hpp"

#include <cmath>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "engine/widgets/TableView.hpp"

namespace engine::widgets {

namespace {
// A finger is still "on" the button this far outside its label.
constexpr float kTouchMargin = 6;

// Walks up the parents and returns the nearest table view, or null when the button is not inside
// one.
std::shared_ptr<TableView> enclosingTableView(const DisplayObject& object) {
    for (Group* p = object.parent(); p; p = p->parent())
        if (auto* view = dynamic_cast<TableView*>(p))
            return std::static_pointer_cast<TableView>(view->shared_from_this());
    return nullptr;
}
} // namespace

TextButton::TextButton(Runtime& runtime, const TextButtonOptions& options)
    : Group(runtime.stage().context()), runtime_(runtime), id_(options.id),
      normal_(options.labelColor.value_or(options.theme.buttonLabel)),
      over_(options.labelColorOver.value_or(options.theme.buttonLabelOver)), onEvent_(options.onEvent) {
    TextOptions t;
    t.text = options.label;
    t.fontSize = options.fontSize > 0 ? options.fontSize : options.theme.buttonFontSize;
    t.bold = options.bold.value_or(options.theme.buttonBold);
    t.fontFile = options.fontFile;
    text_ = newText(*this, t);
    // Each axis chooses on its own: with left given and top absent, the label starts at left and
    // is centred vertically on y.
    text_->setAnchor(options.left ? 0.0f : 0.5f, options.top ? 0.0f : 0.5f);
    text_->setFillColor(normal_);
    text_->setHitTestable(true); // an empty label still takes touches at its place
    setPosition(options.left.value_or(options.x), options.top.value_or(options.y));
    (void)addTouchListener([this](const TouchEvent& e) { return onTouch(e); });
}

bool TextButton::isWithin(float x, float y) const {
    // Both edges count: a label from 100 to 160 accepts x from 94 to 166.
    Bounds b = text_->contentBounds();
    return x >= b.xMin - kTouchMargin && x <= b.xMax + kTouchMargin && y >= b.yMin - kTouchMargin &&
           y <= b.yMax + kTouchMargin;
}

void TextButton::setPressed(bool pressed) {
    pressed_ = pressed;
    text_->setFillColor(pressed ? over_ : normal_);
}

void TextButton::report(const TouchEvent& event, TouchPhase phase, bool within) {
    if (onEvent_) onEvent_(ButtonEvent{phase, event, *this, id_, within});
}

bool TextButton::onTouch(const TouchEvent& event) {
    auto self = shared_from_this(); // the handler may remove the button
    switch (event.phase) {
    case TouchPhase::Began:
        if (activeTouch_) return true;
        activeTouch_ = event.id;
        runtime_.setFocus(self, event.id);
        setPressed(true);
        report(event, TouchPhase::Began, true);
        return true;
    case TouchPhase::Moved: {
        if (activeTouch_ != event.id) return false;
        // Only vertical travel counts, measured from where the finger landed. Outside a table view
        // the button keeps the touch however far it moves.
        if (std::abs(event.y - event.yStart) > kDragSlop) {
            if (auto view = enclosingTableView(*this)) {
                // The finger is scrolling the list, not pressing this button.
                activeTouch_.reset();
                setPressed(false);
                // The handler hears of the cancellation before the list starts its drag. The
                // button has already let go of the touch, and view keeps the list alive should the
                // handler remove it.
                report(event, TouchPhase::Cancelled, false);
                view->takeFocus(event);
                return true;
            }
        }
        const bool within = isWithin(event.x, event.y);
        setPressed(within);
        report(event, TouchPhase::Moved, within);
        return true;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
        if (activeTouch_ != event.id) return false;
        activeTouch_.reset();
        setPressed(false);
        // A handler can treat Ended with within set as a click; a cancelled touch reports false
        // wherever the finger is.
        report(event, event.phase, event.phase == TouchPhase::Ended && isWithin(event.x, event.y));
        return true;
    }
    }
    return false;
}

std::shared_ptr<TextButton> newTextButton(Runtime& runtime, Group& parent, const TextButtonOptions& options) {
    auto button = std::make_shared<TextButton>(runtime, options);
    parent.insert(button);
    return button;
}

} // namespace engine::widgets
