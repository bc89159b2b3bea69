// The look shared by the engine's widgets (table views and text buttons): colours, separator and
// scroll-bar sizes, the button font. A plain value type: a widget copies the theme it is made with,
// so changing the theme later changes only widgets made afterwards. Whoever makes widgets keeps the
// theme it chose (there is no process-wide theme).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Color.hpp"

namespace engine::widgets {

struct WidgetTheme {
    std::string name;
    // Text buttons: the label at rest and while pressed.
    Color buttonLabel{0, 122 / 255.0f, 1, 1};
    Color buttonLabelOver{0, 122 / 255.0f, 1, 0.3f};
    bool buttonBold = false;
    float buttonFontSize = 17;
    // Table views.
    Color tableBackground = kWhite;
    Color rowDefault = kWhite;
    Color rowOver{217 / 255.0f, 217 / 255.0f, 217 / 255.0f, 1};
    Color categoryDefault{247 / 255.0f, 247 / 255.0f, 247 / 255.0f, 1};
    Color separator{200 / 255.0f, 199 / 255.0f, 204 / 255.0f, 1};
    float separatorWidth = 1;
    float separatorInset = 15; // separators start this far from the row's left edge
    Color scrollBar{0, 0, 0, 0.35f};
    float scrollBarWidth = 3;
};

// The flat theme of iOS 7: blue text-only buttons, white rows with thin inset grey separators.
const WidgetTheme& ios7Theme();

// A theme by the name the scripting API uses ("widget_theme_ios7"); nullopt for an unknown name.
std::optional<WidgetTheme> themeByName(std::string_view name);

} // namespace engine::widgets
