// The text-only button widget: a label that takes touches, shows the theme's pressed colour while a
// finger holds it, and reports every phase of its touches to one handler with its id. Inside a table
// view, a finger that drags beyond a few units hands the touch to the table view (the handler then
// hears "cancelled"), so a list scrolls even when the drag begins on a button. A group made by
// newTextButton under a parent, owned by that parent like any display object.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Group.hpp"
#include "engine/Input.hpp"
#include "engine/Text.hpp"
#include "engine/widgets/WidgetTheme.hpp"

namespace engine {
class Runtime;
}

namespace engine::widgets {

class TextButton;

struct ButtonEvent {
    TouchPhase phase = TouchPhase::Began;
    const TouchEvent& touch;
    TextButton& target;
    const std::string& id;
    bool isWithinBounds = true; // whether the finger is over the button now
};

struct TextButtonOptions {
    std::string label;
    std::string id;
    float fontSize = 0;                              // content units; 0: the theme's
    std::optional<bool> bold;                        // absent: the theme's
    std::string fontFile;                            // empty: the default sans font
    float x = 0, y = 0;                              // the label's centre ...
    std::optional<float> left;                       // ... or, when given, its left edge (x is then ignored)
    std::optional<float> top;                        // ... or its top edge (y is then ignored)
    std::optional<Color> labelColor, labelColorOver; // absent: the theme's
    std::function<void(const ButtonEvent&)> onEvent;
    WidgetTheme theme = ios7Theme();
};

class TextButton : public Group {
public:
    // Units a finger may move before a button inside a table view gives the touch to the view.
    static constexpr float kDragSlop = 10;

    TextButton(Runtime& runtime, const TextButtonOptions& options);

    const std::string& id() const { return id_; }
    std::string label() const { return text_->text(); }
    void setLabel(const std::string& utf8) { text_->setText(utf8); }
    bool isPressed() const { return pressed_; }
    const std::shared_ptr<Text>& labelText() const { return text_; }

private:
    bool onTouch(const TouchEvent& event);
    void setPressed(bool pressed);
    void report(const TouchEvent& event, TouchPhase phase, bool within);
    bool isWithin(float x, float y) const;

    Runtime& runtime_;
    std::string id_;
    Color normal_, over_;
    std::function<void(const ButtonEvent&)> onEvent_;
    std::shared_ptr<Text> text_;
    std::optional<int> activeTouch_;
    bool pressed_ = false;
};

std::shared_ptr<TextButton> newTextButton(Runtime& runtime, Group& parent, const TextButtonOptions& options);

} // namespace engine::widgets
