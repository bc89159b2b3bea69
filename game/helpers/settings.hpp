// The list-page builder (module helpers/settings): a scrolling list built from a page table, with
// the rows of the settings page (heading, description and an on/off switch bound to a saved value),
// of the privacy page (a link and a description) or of a leaderboard page (avatar, rank, name and
// score line of each entry). Touches on switches and links go as SettingsEvent records to the one
// listener given to init. One object for the run (held with the sub-page scene's modules); one list
// exists at a time, from showSettings until clear.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ImageSheet.hpp"
#include "engine/Input.hpp"
#include "engine/Signal.hpp"
#include "engine/widgets/TableView.hpp"
#include "engine/widgets/TextButton.hpp"
#include "engine/widgets/WidgetTheme.hpp"
#include "game/helpers/gameSettings.hpp"

namespace engine {
class Group;
class Sprite;
} // namespace engine

namespace game {

struct Context;
namespace images {
class SheetInfo;
}

struct SettingsEventData {
    std::string id;            // a switch row's name, or a link's url
    std::optional<bool> value; // the switch's new state ("switchChange" only)
};

struct SettingsEvent {
    std::string name = "settings";
    std::string type; // "switchChange" or "buttonTouched"
    SettingsEventData data;
};

struct ListPageOptions {
    PageConfig config; // the page's table: its options.rowHeight and its data
    std::shared_ptr<const engine::ImageSheet> tileSheet;
    const images::SheetInfo* tileSheetInfo = nullptr;
    std::optional<std::string> renderer; // absent: default rows; "oneTwo": leaderboard rows
};

class Settings {
public:
    using Listener = std::function<void(const SettingsEvent&)>;

    // Loading the module sets the widgets it makes to the iOS 7 theme.
    explicit Settings(Context& context);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Keeps the options and the listener, which becomes the one receiver of "settings" records.
    void init(Listener eventListerner, ListPageOptions options);
    // Builds the list below the top position (content units) into the group; without a group, into
    // the group of the previous call.
    void showSettings(float firstBoxYLocation, engine::Group* sceneGroup = nullptr);
    // Removes the list and the listener; nothing when no list exists.
    void clear();

    // The module's own operations, handed to the widgets.
    void onRowRender(const engine::widgets::RowRenderEvent& event);
    void onRowRenderOneTwo(const engine::widgets::RowRenderEvent& event);
    bool switchTouched(const engine::TouchEvent& event);
    void onButtonTouched(const engine::widgets::ButtonEvent& event);

    std::optional<std::string> renderer;
    engine::Signal<const SettingsEvent&> eventDispatcher;

    // --- what is on screen, for tests and screenshots ---
    const std::shared_ptr<engine::widgets::TableView>& list() const { return list_; }
    const engine::widgets::WidgetTheme& theme() const { return theme_; }

private:
    Context& ctx_;
    engine::widgets::WidgetTheme theme_;
    std::optional<ListPageOptions> options_;
    engine::ScopedConnection eventListerner_;
    std::shared_ptr<engine::widgets::TableView> list_;
    std::weak_ptr<engine::Group> group_; // where the last list went
    float top_ = 0;
};

} // namespace game
