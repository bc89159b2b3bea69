/*
 * Shows a scrolling list built from configuration data and turns touches on its rows into events
 * for one listener. init stores the options and the listener, showSettings creates the table and
 * inserts the rows, and the table calls back one of two renderers to fill each row. Switches are
 * drawn from the saved values, but nothing here writes those: the listener receives the wanted
 * value and the list is then drawn again. clear drops the listener along with the list, so init is
 * needed again before a later showing can report touches.
 */
#include "game/helpers/settings.hpp"

#include <cmath>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "game/helpers/context.hpp"
#include "game/images/SheetInfo.hpp"

namespace game {

namespace {

using engine::widgets::RowRenderEvent;

const engine::Color kRowColor{1, 1, 1, 1};
const engine::Color kRowPressed{1, 0.5f, 0, 1};

// A number as the rows show it: whole numbers without a fraction, texts as they stand.
std::string asText(const nlohmann::json& value, const std::string& absent) {
    if (value.is_null()) return absent;
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer() || value.is_number_unsigned()) return value.dump();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 12.0 becomes "12" while 3.5 keeps its fraction. The bound lies just under 2^53, up to
        // which a double holds every whole number exactly, and it keeps the cast within int64_t.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9e15) return std::to_string(int64_t(d));
        return value.dump();
    }
    return value.dump();
}

// A missing field, or a record that is not an object, gives a shared null, so callers can chain
// lookups without tests. A found field is a reference into the record and is valid only as long as
// the record is.
const nlohmann::json& field(const nlohmann::json& record, const char* name) {
    static const nlohmann::json none;
    if (!record.is_object()) return none;
    auto it = record.find(name);
    return it == record.end() ? none : *it;
}

std::shared_ptr<engine::Text> text(engine::Group& parent, const std::string& s, float size, bool bold,
                                   float width = 0) {
    engine::TextOptions o;
    o.text = s;
    o.fontSize = size;
    o.bold = bold;
    o.width = width;
    auto t = engine::newText(parent, o);
    t->setFillColor(engine::kBlack);
    return t;
}

} // namespace

// The theme is looked up once, and the table and the text buttons are all given this one.
Settings::Settings(Context& context)
    : ctx_(context), theme_(*engine::widgets::themeByName("widget_theme_ios7")) {}

Settings::~Settings() = default;

void Settings::init(Listener eventListerner, ListPageOptions options) {
    // Read before the options are moved from on the next line.
    renderer = options.renderer;
    options_ = std::move(options);
    // One receiver only: a listener given again replaces the earlier one.
    eventListerner_ = eventDispatcher.connect(std::move(eventListerner));
}

// Without a sceneGroup the list is built again in the group used last, provided that group still
// exists. A given group must be owned by a shared_ptr, as shared_from_this requires.
void Settings::showSettings(float firstBoxYLocation, engine::Group* sceneGroup) {
    if (!options_) return;
    std::shared_ptr<engine::Group> group;
    if (sceneGroup)
        group = std::static_pointer_cast<engine::Group>(sceneGroup->shared_from_this());
    else
        group = group_.lock();
    if (!group) return;
    // Removed only once a group is certain, so a call that returns early leaves the present list
    // standing.
    if (list_) list_->removeSelf();
    group_ = group;
    top_ = firstBoxYLocation;

    auto& stage = ctx_.runtime.stage();
    const float W = float(stage.contentWidth()), H = float(stage.contentHeight()), T = firstBoxYLocation;
    engine::widgets::TableViewOptions o;
    o.x = W / 2;
    // The middle of the space between T and the bottom of the content. With T 100 and H 480, y is
    // 290 and the height below is 320, 60 less than that space.
    o.y = H / 2 + T / 2;
    o.width = std::floor(0.9f * W);
    o.height = H - T - 60;
    o.noLines = false;
    o.backgroundColor = engine::Color{1, 1, 1, 0};
    o.theme = theme_;
    // Settled when the list is made: a change of renderer afterwards takes effect at the next
    // showSettings.
    const bool oneTwo = renderer == std::string("oneTwo");
    o.onRowRender = [this, oneTwo](const RowRenderEvent& e) {
        if (oneTwo)
            onRowRenderOneTwo(e);
        else
            onRowRender(e);
    };
    list_ = engine::widgets::newTableView(ctx_.runtime, *group, o);

    const float rowHeight = float(options_->config.options.rowHeight);
    for (const auto& element : options_->config.data) {
        // An element without a "platform" entry is shown everywhere; one with it needs the current
        // platform in that entry. The end test comes before *p because an end iterator must not be
        // dereferenced.
        if (auto p = element.is_object() ? element.find("platform") : element.end();
            element.is_object() && p != element.end() && !Utils::inTable(*p, ctx_.utils.platform))
            continue;
        engine::widgets::RowOptions row;
        row.rowHeight = rowHeight;
        row.rowColor = engine::widgets::RowColor{kRowColor, kRowPressed};
        row.params = element;
        list_->insertRow(std::move(row));
    }
}

// Without a list this returns at once and the listener stays connected. The options and the last
// group are kept in either case.
void Settings::clear() {
    if (!list_) return;
    eventListerner_.reset();
    list_->removeSelf();
    list_.reset();
}

// The row's name is the key for its texts: a row named "sound" looks up "sound_head", or
// "sound_button" when it has a url, and "sound" for the description.
void Settings::onRowRender(const RowRenderEvent& e) {
    if (!options_ || !e.params.is_object()) return;
    const PageRow row = e.params.get<PageRow>();
    const float Wr = e.width, Hr = e.height;
    auto& utils = ctx_.utils;

    if (row.url) {
        engine::widgets::TextButtonOptions b;
        b.label = utils.returnLocalString(row.name + "_button");
        b.fontSize = 20;
        // The url doubles as the button's id, which is how it reaches the listener in
        // onButtonTouched.
        b.id = *row.url;
        b.left = 0;
        b.y = Hr / 3;
        b.theme = theme_;
        b.onEvent = [this](const engine::widgets::ButtonEvent& be) { onButtonTouched(be); };
        engine::widgets::newTextButton(ctx_.runtime, e.row, b);
    } else {
        auto head = text(e.row, utils.returnLocalString(row.name + "_head"), 20, false, 0.9f * Wr);
        head->setAnchor(0, 0.5f);
        head->setPosition(0, Hr / 3);
    }
    auto description = text(e.row, utils.returnLocalString(row.name), 10, false, 0.8f * Wr);
    description->setAnchor(0, 0.5f);
    // The heading is at one third of the height and this at about two: with Hr 100, at 33.3 and
    // 66.
    description->setPosition(0, std::floor(Hr / 3) * 2);

    if (row.type == "switch" && options_->tileSheet && options_->tileSheetInfo) {
        const auto saved = utils.getValue(row.name);
        // Only a saved value of exactly true is drawn as on; a missing one is drawn as off.
        const bool on = saved && *saved == nlohmann::json(true);
        const auto frame = options_->tileSheetInfo->getFrameIndex(on ? "on" : "off");
        if (!frame) return;
        auto sprite = engine::newSprite(e.row, options_->tileSheet, *frame);
        sprite->setPosition(Wr - sprite->width(), Hr / 2);
        sprite->userData()["id"] = row.name;
        // The saved value as it stands: one that is not a boolean is drawn off, and a touch turns
        // it into false, since only a state of exactly false turns on.
        sprite->userData()["state"] = saved ? *saved : nlohmann::json(false);
        (void)sprite->addTouchListener([this](const engine::TouchEvent& t) { return switchTouched(t); });
    }
}

void Settings::onRowRenderOneTwo(const RowRenderEvent& e) {
    if (!options_) return;
    const nlohmann::json& entry = field(e.params, "data");
    // The avatar is a square of this side and the texts start 10 to its right: with Hr 100 the
    // side is 60 and the name and score begin at x 70.
    const float Hr = e.height, s = 0.6f * Hr;

    if (options_->tileSheet && options_->tileSheetInfo) {
        const nlohmann::json& avatarNum = field(entry, "avatarNum");
        std::optional<int> frame;
        if (!avatarNum.is_null())
            frame = options_->tileSheetInfo->getFrameIndex("a" + asText(avatarNum, "1"));
        // An avatar the sheet does not know is drawn as the default one.
        if (!frame) frame = options_->tileSheetInfo->getFrameIndex("a1");
        if (frame) {
            auto avatar = engine::newSprite(e.row, options_->tileSheet, *frame, s, s);
            avatar->setPosition(s / 2, Hr / 2);
        }
    }
    auto rank = text(e.row, asText(field(entry, "rank"), ""), 18, true);
    rank->setPosition(10, 15);

    auto name = text(e.row, asText(field(entry, "userName"), ""), 25, true);
    name->setAnchor(0, 0.5f);
    name->setPosition(s + 10, Hr / 2);

    auto& utils = ctx_.utils;
    const std::string line = utils.returnLocalString("score2") + asText(field(entry, "score"), "0") +
                             utils.returnLocalString("wins") + asText(field(entry, "wins"), "0");
    auto score = text(e.row, line, 15, true);
    // Anchored by its lower edge, so the line ends 10 above the bottom of the row whatever its
    // height.
    score->setAnchor(0, 1);
    score->setPosition(s + 10, Hr - 10);
}

// Acts as soon as the finger goes down. The new value is worked out from the state stored on the
// sprite when the row was drawn, not from a fresh look at the saved values.
bool Settings::switchTouched(const engine::TouchEvent& event) {
    if (event.phase != engine::TouchPhase::Began) return false;
    auto sprite = event.target.lock();
    if (!sprite) return false;
    const nlohmann::json& data = sprite->userData();
    const bool turnsOn =
        data.is_object() && data.value("state", nlohmann::json(false)) == nlohmann::json(false);
    SettingsEvent record;
    record.type = "switchChange";
    record.data.id = data.is_object() ? data.value("id", "") : "";
    record.data.value = turnsOn;
    auto list = list_; // the listener may clear the page
    // The listener has to save the value before emit returns, because the reload below draws the
    // switches from the saved values; if it does not, the switch goes back to its old picture.
    eventDispatcher.emit(record);
    if (!list) return true;
    // Each switch now shows its saved value as it stands.
    list->reloadData();
    // A finger that goes on to drag scrolls the list; the switch has already changed.
    list->takeFocus(event);
    return true;
}

// Reports once per press, when the finger goes down; later phases of the same touch are ignored.
void Settings::onButtonTouched(const engine::widgets::ButtonEvent& event) {
    if (event.phase != engine::TouchPhase::Began) return;
    SettingsEvent record;
    record.type = "buttonTouched";
    record.data.id = event.id;
    eventDispatcher.emit(record);
}

} // namespace game
