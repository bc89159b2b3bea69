/*
 * Supplies the built-in theme, created once on first use, and finds it by either of its two names;
 * other names give nullopt.
 */
#include "engine/widgets/WidgetTheme.hpp"

namespace engine::widgets {

const WidgetTheme& ios7Theme() {
    static const WidgetTheme theme = [] {
        WidgetTheme t;
        t.name = "widget_theme_ios7";
        return t;
    }();
    return theme;
}

std::optional<WidgetTheme> themeByName(std::string_view name) {
    if (name == "widget_theme_ios7" || name == "ios7") return ios7Theme();
    return std::nullopt;
}

} // namespace engine::widgets
