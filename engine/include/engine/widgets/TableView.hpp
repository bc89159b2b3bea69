// The scrolling table view widget: a clipped list of rows, each with a height, a normal and a
// pressed colour and free parameters, drawn by the owner's row-render callback when the row comes
// into view (and dropped again once it is far out of view). A finger drags the list; on release it
// glides on with momentum and slows down, and springs back when it was pulled past either end. A
// row shows its pressed colour from the moment a finger lands on it until the touch ends; a touch
// that becomes a drag cancels the press, so a scroll leaves no row pressed. Category rows stay at the
// top of the view while the rows under them scroll, until the next category row pushes them up.
// Separator lines between rows can be switched off. A group made by newTableView under a parent,
// owned by that parent; its origin is its top-left corner. Its frame listener lives only while it
// moves, and ends with it.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Group.hpp"
#include "engine/Input.hpp"
#include "engine/Shapes.hpp"
#include "engine/Signal.hpp"
#include "engine/widgets/WidgetTheme.hpp"

namespace engine {
class Runtime;
}

namespace engine::widgets {

class TableView;

// What the row-render callback is given: the row's own group, whose origin is the row's top-left
// corner, already holding the row's background and separator; the callback draws the rest into it.
struct RowRenderEvent {
    TableView& view;
    Group& row;
    size_t index; // from 0, in insertion order
    float width, height;
    const nlohmann::json& params;
    bool isCategory;
    bool isSticky; // the copy of a category row that stays at the top of the view
};

enum class RowTouchPhase { Press, Release, Cancelled };

struct RowTouchEvent {
    TableView& view;
    RowTouchPhase phase;
    size_t index;
    const nlohmann::json& params;
};

enum class ScrollPhase { Began, Moved, Ended, Stopped };

struct ScrollEvent {
    TableView& view;
    ScrollPhase phase;
    float contentPosition; // see TableView::getContentPosition
};

struct RowColor {
    Color normal = kWhite;
    Color over{217 / 255.0f, 217 / 255.0f, 217 / 255.0f, 1};
};

struct RowOptions {
    float rowHeight = 40;
    std::optional<RowColor> rowColor; // absent: the theme's (its category colour for a category row)
    std::optional<Color> lineColor;   // absent: the theme's separator colour
    bool isCategory = false;
    nlohmann::json params;
};

struct TableViewOptions {
    float left = 0, top = 0;              // the top-left corner ...
    std::optional<float> x, y;            // ... or, when given, the centre on that axis
    float width = 320, height = 480;      // content units
    bool noLines = false;                 // no separator lines between rows
    std::optional<Color> backgroundColor; // absent: the theme's
    bool hideScrollBar = false;
    std::function<void(const RowRenderEvent&)> onRowRender;
    std::function<void(const RowTouchEvent&)> onRowTouch;
    std::function<void(const ScrollEvent&)> listener;
    WidgetTheme theme = ios7Theme();
};

class TableView : public Group {
public:
    static constexpr float kDragSlop = 10;         // units a finger moves before the list scrolls
    static constexpr double kSpringMs = 300;       // time to spring back after being pulled past an end
    static constexpr float kDeceleration = 0.998f; // velocity kept per millisecond of momentum

    TableView(Runtime& runtime, const TableViewOptions& options);
    ~TableView() override;

    // Appends a row; it is drawn at once when it lies in view. Returns its index.
    size_t insertRow(RowOptions options);
    void deleteRow(size_t index);
    void deleteAllRows();
    // Draws every row in view (and the category row kept at the top) again.
    void reloadData();

    size_t getNumRows() const { return rows_.size(); }
    float viewWidth() const { return width_; }
    float viewHeight() const { return height_; }
    float contentHeight() const;
    // How far the rows are moved up: 0 at the top, negative once scrolled down (content units).
    float getContentPosition() const;
    // Moves the list until getContentPosition() is y (kept within the ends): at once when timeMs is
    // 0, else gliding there.
    void scrollToY(float y, double timeMs = 400);
    void scrollToIndex(size_t index, double timeMs = 400);
    // Whether the list is being dragged, gliding or springing back.
    bool isScrolling() const;

    // Takes over a touch that began on a control inside a row: one being dragged scrolls the list
    // at once; one that has just begun scrolls once it moves beyond the slop. It presses no row.
    void takeFocus(const TouchEvent& event);

    // --- what is on screen, for owners and tests ---
    float rowTop(size_t index) const; // in content coordinates (before scrolling)
    float rowHeight(size_t index) const;
    const nlohmann::json& rowParams(size_t index) const;
    bool isRowRendered(size_t index) const;
    // The row's group while it is drawn, else null.
    std::shared_ptr<Group> rowGroup(size_t index) const;
    bool isRowPressed(size_t index) const;
    Color rowFill(size_t index) const;
    bool isCategory(size_t index) const;
    // The category row kept at the top of the view, with its group, when one is.
    std::optional<size_t> stickyCategory() const;
    std::shared_ptr<Group> stickyGroup() const { return sticky_.group; }
    // The row under a point given in content units of the stage, if any.
    std::optional<size_t> rowAt(float stageX, float stageY) const;

private:
    struct Row {
        RowOptions options;
        RowColor color;
        float top = 0;
        std::shared_ptr<Group> group; // while drawn
        std::shared_ptr<Rect> background;
        bool pressed = false;
    };
    struct Sticky {
        std::optional<size_t> index;
        std::shared_ptr<Group> group;
        std::shared_ptr<Rect> background;
    };
    enum class Motion { None, Dragging, Gliding, Springing, Animating };
    struct Sample {
        double t;
        float y;
    };

    bool onTouch(const TouchEvent& event);
    void beginTouch(const TouchEvent& event, bool fromControl);
    void moveTouch(const TouchEvent& event);
    void endTouch(const TouchEvent& event);
    void startDrag(float y, double timeMs);
    void cancelPress();
    void press(size_t index);

    void setOffset(float offset);
    float minOffset() const;
    float clampOffset(float offset) const;
    void layoutRows(size_t from);
    void updateVisible();
    void render(Row& row, size_t index);
    void unrender(Row& row);
    void renderInto(Group& group, std::shared_ptr<Rect>& background, size_t index, bool sticky);
    void updateSticky();
    void updateScrollBar();
    void setMotion(Motion m);
    void onFrame(double nowMs);
    void emitScroll(ScrollPhase phase);

    Runtime& runtime_;
    TableViewOptions options_;
    float width_, height_;
    std::shared_ptr<Rect> backdrop_;
    std::shared_ptr<Group> viewport_, content_;
    std::shared_ptr<RoundedRect> scrollBar_;
    std::vector<Row> rows_;
    Sticky sticky_;
    float offset_ = 0; // the content's y: 0 at the top, negative scrolled down

    // The touch the view follows, if any.
    std::optional<int> touchId_;
    float touchStartY_ = 0, dragAnchorY_ = 0, dragStartOffset_ = 0;
    std::optional<size_t> pressedRow_;
    bool caughtGlide_ = false; // the touch stopped a moving list: it presses nothing
    std::deque<Sample> samples_;

    Motion motion_ = Motion::None;
    float velocity_ = 0; // units per ms
    double lastFrameMs_ = 0;
    float animFrom_ = 0, animTo_ = 0;
    double animStart_ = 0, animTime_ = 0;
    ScopedConnection frame_;
};

std::shared_ptr<TableView> newTableView(Runtime& runtime, Group& parent, const TableViewOptions& options);

} // namespace engine::widgets
