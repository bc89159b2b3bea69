/*
 * Implements a vertically scrolling list whose rows sit in one content group that moves as a whole
 * behind a clipped viewport. The position is offset_: 0 at the top, negative further down.
 * setOffset applies it, then draws or drops rows and places the pinned category to match. Touches
 * pass through beginTouch, moveTouch and endTouch, which press a row or drag the list, while
 * setMotion keeps a frame listener connected for the motions that onFrame advances. pressedRow_
 * and sticky_.index are plain row indexes, so deleting rows has to clear both.
 */
#include "engine/widgets/TableView.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Display.hpp"
#include "engine/Easing.hpp"
#include "engine/Runtime.hpp"

namespace engine::widgets {

namespace {
// A list pulled past an end follows the finger at this fraction of its movement.
constexpr float kRubberBand = 0.5f;
// Only the last moments of a drag decide how fast the list glides on.
constexpr double kVelocityWindowMs = 100;
// A finger that rested this long before lifting throws nothing.
constexpr double kRestMs = 60;
// This is 20 units per second. A slower throw does not glide at all, and past an end the cutoff is
// four times as high.
constexpr float kMinGlideSpeed = 0.02f; // units per ms
// Gliding past an end brakes hard, then springs back.
constexpr float kOvershootDeceleration = 0.96f;
constexpr float kMinScrollBar = 20;
} // namespace

TableView::TableView(Runtime& runtime, const TableViewOptions& options)
    : Group(runtime.stage().context()), runtime_(runtime), options_(options), width_(options.width),
      height_(options.height) {
    // x and y give the centre and win over left and top, each axis on its own: x = 160 with a
    // width of 320 puts the left edge at 0.
    const float left = options.x ? *options.x - width_ / 2 : options.left;
    const float top = options.y ? *options.y - height_ / 2 : options.top;
    setPosition(left, top);

    backdrop_ = newRect(*this, 0, 0, width_, height_);
    backdrop_->setAnchor(0, 0);
    backdrop_->setFillColor(options.backgroundColor.value_or(options.theme.tableBackground));
    // Lets a touch that lands below the last row, where no row has drawn anything, still reach the
    // table.
    backdrop_->setHitTestable(true);

    viewport_ = newGroup(*this);
    viewport_->setClip(Bounds{0, 0, width_, height_});
    content_ = newGroup(*viewport_);
    sticky_.group = newGroup(*viewport_);
    sticky_.group->setVisible(false);
    scrollBar_ = newRoundedRect(*viewport_, 0, 0, options.theme.scrollBarWidth, kMinScrollBar,
                                options.theme.scrollBarWidth / 2);
    scrollBar_->setFillColor(options.theme.scrollBar);
    scrollBar_->setVisible(false);

    (void)addTouchListener([this](const TouchEvent& e) { return onTouch(e); });
}

TableView::~TableView() = default;

// --- rows ---

size_t TableView::insertRow(RowOptions options) {
    Row row;
    if (options.rowColor)
        row.color = *options.rowColor;
    else if (options.isCategory)
        row.color = RowColor{options_.theme.categoryDefault, options_.theme.categoryDefault};
    else
        row.color = RowColor{options_.theme.rowDefault, options_.theme.rowOver};
    // Read before the push, so the new row starts where the last one ends: after three rows of 40
    // its top is 120. Rows are only ever appended, which keeps tops in ascending order.
    row.top = contentHeight();
    row.options = std::move(options);
    rows_.push_back(std::move(row));
    // This can already call onRowRender for the new row, before the caller has received its index.
    updateVisible();
    updateSticky();
    updateScrollBar();
    return rows_.size() - 1;
}

void TableView::deleteRow(size_t index) {
    if (index >= rows_.size()) return;
    // Must come before the erase: pressedRow_ is an index, and the Cancelled event has to carry
    // the params of the row that was pressed.
    cancelPress();
    unrender(rows_[index]);
    rows_.erase(rows_.begin() + long(index));
    layoutRows(index);
    // updateSticky redraws only when the index changes. After an erase the same number can mean
    // another row, so the index is forgotten to force a fresh drawing.
    sticky_.index.reset();
    sticky_.group->removeAll();
    // Shorter content may leave the offset past the new end. During a drag it is left alone,
    // because the next move sets it from the finger; the two calls below then still refresh the
    // rows.
    if (motion_ != Motion::Dragging) setOffset(clampOffset(offset_));
    updateVisible();
    updateSticky();
}

void TableView::deleteAllRows() {
    cancelPress();
    for (auto& row : rows_)
        unrender(row);
    rows_.clear();
    sticky_.index.reset();
    sticky_.group->removeAll();
    sticky_.group->setVisible(false);
    setMotion(Motion::None);
    setOffset(0);
}

// Redraws only rows that are drawn now, inside their existing groups, so a pointer obtained from
// rowGroup stays current. Other rows pick up new data when they scroll into view.
void TableView::reloadData() {
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (!row.group) continue;
        auto group = row.group; // the callback may drop rows: keep this one alive meanwhile
        group->removeAll();
        renderInto(*group, row.background, i, false);
    }
    // The callbacks above may have deleted rows, so the index is checked again.
    if (sticky_.index && *sticky_.index < rows_.size()) {
        sticky_.group->removeAll();
        renderInto(*sticky_.group, sticky_.background, *sticky_.index, true);
    }
}

float TableView::contentHeight() const {
    return rows_.empty() ? 0 : rows_.back().top + rows_.back().options.rowHeight;
}

float TableView::getContentPosition() const {
    return offset_;
}

float TableView::rowTop(size_t index) const {
    return index < rows_.size() ? rows_[index].top : 0;
}

float TableView::rowHeight(size_t index) const {
    return index < rows_.size() ? rows_[index].options.rowHeight : 0;
}

// An index out of range yields a shared null value that outlives the call. Otherwise the reference
// points into the row record and must not be kept across inserts or deletes.
const nlohmann::json& TableView::rowParams(size_t index) const {
    static const nlohmann::json none;
    return index < rows_.size() ? rows_[index].options.params : none;
}

bool TableView::isRowRendered(size_t index) const {
    return index < rows_.size() && rows_[index].group != nullptr;
}

std::shared_ptr<Group> TableView::rowGroup(size_t index) const {
    return index < rows_.size() ? rows_[index].group : nullptr;
}

bool TableView::isRowPressed(size_t index) const {
    return index < rows_.size() && rows_[index].pressed;
}

Color TableView::rowFill(size_t index) const {
    if (index >= rows_.size()) return kTransparent;
    return rows_[index].pressed ? rows_[index].color.over : rows_[index].color.normal;
}

bool TableView::isCategory(size_t index) const {
    return index < rows_.size() && rows_[index].options.isCategory;
}

std::optional<size_t> TableView::stickyCategory() const {
    // The index outlasts hiding, so visibility decides whether a category is pinned.
    return sticky_.group->isVisible() ? sticky_.index : std::nullopt;
}

std::optional<size_t> TableView::rowAt(float stageX, float stageY) const {
    const auto p = contentToLocal(Vec2{stageX, stageY});
    if (!p || p->x < 0 || p->x > width_ || p->y < 0 || p->y > height_) return std::nullopt;
    // The pinned category covers the rows scrolled beneath it, so it is tested first. While it is
    // being pushed out its y is negative, and only the part left in view can match.
    if (auto s = stickyCategory()) {
        const float y0 = sticky_.group->y();
        if (p->y >= y0 && p->y < y0 + rows_[*s].options.rowHeight) return s;
    }
    // Turns a view position into a content position: y = 50 at offset -200 is 250 in the content.
    // The ranges are half open, so a shared edge belongs to the lower row.
    const float cy = p->y - offset_;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (cy >= rows_[i].top && cy < rows_[i].top + rows_[i].options.rowHeight) return i;
    return std::nullopt;
}

// Recomputes tops from the given row down, trusting the row before it. Deleting row 1 among rows
// of 40 moves the old row 2 from 80 to 40, along with its group if drawn.
void TableView::layoutRows(size_t from) {
    float top = from == 0 ? 0 : rows_[from - 1].top + rows_[from - 1].options.rowHeight;
    for (size_t i = from; i < rows_.size(); ++i) {
        rows_[i].top = top;
        if (rows_[i].group) rows_[i].group->setY(top);
        top += rows_[i].options.rowHeight;
    }
}

// Draws a row into the given group, either its own in the content or the pinned one. A category
// can therefore be drawn twice at once, with the sticky flag telling the callback which copy it is
// filling.
void TableView::renderInto(Group& group, std::shared_ptr<Rect>& background, size_t index, bool sticky) {
    Row& row = rows_[index];
    const float h = row.options.rowHeight;
    background = newRect(group, 0, 0, width_, h);
    background->setAnchor(0, 0);
    background->setFillColor(row.pressed ? row.color.over : row.color.normal);
    if (!options_.noLines) {
        const float w = options_.theme.separatorWidth;
        // Half a stroke above the bottom edge, so the line stays inside the row: height 40 and
        // width 1 give y = 39.5.
        auto line = newLine(group, options_.theme.separatorInset, h - w / 2, width_, h - w / 2);
        line->setStrokeColor(row.options.lineColor.value_or(options_.theme.separator));
        line->setStrokeWidth(w);
    }
    if (options_.onRowRender) {
        // Copies: the callback may insert or delete rows, which moves the row records.
        const nlohmann::json params = row.options.params;
        const bool category = row.options.isCategory;
        options_.onRowRender(RowRenderEvent{*this, group, index, width_, h, params, category, sticky});
    }
}

void TableView::render(Row& row, size_t index) {
    row.group = newGroup(*content_);
    row.group->setPosition(0, row.top);
    auto group = row.group;
    renderInto(*group, row.background, index, false);
}

void TableView::unrender(Row& row) {
    if (!row.group) return;
    row.group->removeSelf();
    row.group.reset();
    row.background.reset();
}

void TableView::updateVisible() {
    // With height 400 and offset -1000 the view spans 1000 to 1400. A row is drawn once it
    // overlaps that span and dropped only when it ends above 600 or starts below 1800, so small
    // movements back and forth do not redraw rows.
    const float viewTop = -offset_, viewBottom = -offset_ + height_;
    // Rows are drawn as they come into view and kept until they are a whole view away.
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        const float top = row.top, bottom = row.top + row.options.rowHeight;
        if (!row.group) {
            if (top < viewBottom && bottom > viewTop) render(row, i);
        } else if (bottom < viewTop - height_ || top > viewBottom + height_) {
            unrender(row);
        }
    }
}

void TableView::updateSticky() {
    const float viewTop = -offset_;
    std::optional<size_t> current;
    // The test is strict: a category exactly at the top edge is still shown by its own row. The
    // last category above the edge wins.
    for (size_t i = 0; i < rows_.size() && rows_[i].top < viewTop; ++i)
        if (rows_[i].options.isCategory) current = i;
    if (!current) {
        // sticky_.index is kept, so scrolling back to the same category only has to show the group
        // again.
        sticky_.group->setVisible(false);
        return;
    }
    if (sticky_.index != current) {
        sticky_.group->removeAll();
        sticky_.index = current;
        renderInto(*sticky_.group, sticky_.background, *current, true);
    }
    // The next category row pushes the kept one up and out.
    float y = 0;
    const float h = rows_[*current].options.rowHeight;
    for (size_t i = *current + 1; i < rows_.size(); ++i) {
        if (!rows_[i].options.isCategory) continue;
        // With height 30, the next category at 200 and the view top at 180, y is 200 - 180 - 30 =
        // -10: ten units are already pushed out.
        y = std::min(0.0f, rows_[i].top - viewTop - h);
        break;
    }
    sticky_.group->setY(y);
    sticky_.group->setVisible(true);
}

void TableView::updateScrollBar() {
    const float total = contentHeight();
    // The bar shows only while the list moves, and only if there is something to scroll. The last
    // test also keeps range above 0 for the division below.
    if (options_.hideScrollBar || motion_ == Motion::None || total <= height_) {
        scrollBar_->setVisible(false);
        return;
    }
    // The bar takes the share of the height that the view takes of the content. Height 400 over
    // 1000 gives 160; at offset -300 progress is 0.5, and the centre lies at 80 + 0.5 * 240 = 200.
    const float barH = std::max(kMinScrollBar, height_ * height_ / total);
    const float range = total - height_;
    const float progress = std::clamp(-offset_ / range, 0.0f, 1.0f);
    scrollBar_->setHeight(barH);
    scrollBar_->setPosition(width_ - 2 - options_.theme.scrollBarWidth / 2,
                            barH / 2 + progress * (height_ - barH));
    scrollBar_->setVisible(true);
}

// --- scrolling ---

float TableView::minOffset() const {
    // The offset that shows the last row at the bottom: 400 - 1000 = -600. Content shorter than
    // the view gives 0, so it cannot scroll and clampOffset always gets a valid range.
    return std::min(0.0f, height_ - contentHeight());
}

float TableView::clampOffset(float offset) const {
    return std::clamp(offset, minOffset(), 0.0f);
}

// Assigning offset_ alone would leave the content in place, newly visible rows undrawn and the
// pinned category out of date.
void TableView::setOffset(float offset) {
    offset_ = offset;
    content_->setY(offset);
    updateVisible();
    updateSticky();
    updateScrollBar();
}

bool TableView::isScrolling() const {
    return motion_ != Motion::None;
}

// y is an offset, so lower positions are negative, and it is clamped to the ends. A time of 0 or
// less jumps there without any scroll event, which also keeps animTime_ above 0 for onFrame.
void TableView::scrollToY(float y, double timeMs) {
    const float target = clampOffset(y);
    if (timeMs <= 0) {
        setMotion(Motion::None);
        setOffset(target);
        return;
    }
    animFrom_ = offset_;
    animTo_ = target;
    animStart_ = runtime_.now();
    animTime_ = timeMs;
    setMotion(Motion::Animating);
}

void TableView::scrollToIndex(size_t index, double timeMs) {
    // Brings the row to the top of the view, or as near as the end allows: a top of 900 in content
    // of 1000 and a view of 400 stops at -600. An unknown index scrolls to the top.
    scrollToY(-rowTop(index), timeMs);
}

void TableView::setMotion(Motion m) {
    motion_ = m;
    const bool animated = m == Motion::Gliding || m == Motion::Springing || m == Motion::Animating;
    // Passing from a glide to a spring keeps the listener. A new connection restarts the clock, so
    // the first frame does not count the idle time before it.
    if (animated && !frame_.connected()) {
        lastFrameMs_ = runtime_.now();
        frame_ = runtime_.addFrameListener([this](const FrameEvent& f) { onFrame(f.timeMs); });
    } else if (!animated) {
        frame_.reset();
    }
    updateScrollBar();
}

void TableView::onFrame(double nowMs) {
    const double dt = nowMs - lastFrameMs_;
    lastFrameMs_ = nowMs;
    if (dt <= 0) return;
    auto self = shared_from_this(); // a scroll listener may remove the view
    if (motion_ == Motion::Gliding) {
        const bool beyond = offset_ > 0 || offset_ < minOffset();
        // Raising the factor to the elapsed milliseconds makes braking independent of the frame
        // rate. Past an end, 16 ms leaves about 52 percent of the speed, as 0.96 to the power 16
        // is about 0.52.
        velocity_ *= std::pow(beyond ? kOvershootDeceleration : kDeceleration, float(dt));
        setOffset(offset_ + velocity_ * float(dt));
        emitScroll(ScrollPhase::Moved);
        const bool nowBeyond = offset_ > 0 || offset_ < minOffset();
        // Past an end the glide gives way to the spring already below 0.08 units per ms. Stopped
        // is not sent then; it follows when the spring has finished.
        if (std::abs(velocity_) < kMinGlideSpeed || (nowBeyond && std::abs(velocity_) < 4 * kMinGlideSpeed)) {
            if (nowBeyond) {
                animFrom_ = offset_;
                animTo_ = clampOffset(offset_);
                animStart_ = nowMs;
                animTime_ = kSpringMs;
                setMotion(Motion::Springing);
            } else {
                setMotion(Motion::None);
                emitScroll(ScrollPhase::Stopped);
            }
        }
        return;
    }
    if (motion_ == Motion::Springing || motion_ == Motion::Animating) {
        // Capped at 1, so a late frame lands on animTo_ instead of running past it.
        const float p = float(std::min(1.0, (nowMs - animStart_) / animTime_));
        setOffset(animFrom_ + (animTo_ - animFrom_) * easing::outQuad(p));
        emitScroll(ScrollPhase::Moved);
        if (p >= 1) {
            setMotion(Motion::None);
            emitScroll(ScrollPhase::Stopped);
        }
    }
}

void TableView::emitScroll(ScrollPhase phase) {
    if (options_.listener) options_.listener(ScrollEvent{*this, phase, offset_});
}

// --- touches ---

bool TableView::onTouch(const TouchEvent& event) {
    auto self = shared_from_this(); // a callback may remove the view mid-touch
    switch (event.phase) {
    case TouchPhase::Began:
        // A second finger is swallowed while the first is held, so it neither presses a row nor
        // disturbs the drag.
        if (!touchId_) beginTouch(event, false);
        return true;
    case TouchPhase::Moved:
        if (touchId_ != event.id) return false;
        moveTouch(event);
        return true;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        if (touchId_ != event.id) return false;
        endTouch(event);
        return true;
    }
    return false;
}

// Takes over a touch that a control inside the list has given up. Nothing happens if the list
// already follows a finger.
void TableView::takeFocus(const TouchEvent& event) {
    auto self = shared_from_this();
    if (touchId_) return;
    beginTouch(event, true);
}

void TableView::beginTouch(const TouchEvent& event, bool fromControl) {
    touchId_ = event.id;
    // For a touch taken over, the start is where the finger first landed, so the distance covered
    // on the control counts towards the slop.
    touchStartY_ = fromControl ? event.yStart : event.y;
    samples_.clear();
    samples_.push_back(Sample{event.timeMs, event.y});
    runtime_.setFocus(std::static_pointer_cast<DisplayObject>(shared_from_this()), event.id);
    // A finger that lands on a moving list stops it, and presses nothing.
    caughtGlide_ = motion_ != Motion::None;
    // This may leave the list standing past an end, with no motion to bring it back; endTouch then
    // starts the spring.
    if (caughtGlide_) setMotion(Motion::None);
    if (fromControl) {
        // A control gives the touch up as the finger starts to drag, or hands it on as it lands.
        if (event.phase != TouchPhase::Began) startDrag(event.y, event.timeMs);
        return;
    }
    if (caughtGlide_) return;
    // The row shows its pressed colour from the first moment of the touch, so even a short tap is
    // seen; a touch that turns into a drag clears it again.
    if (auto index = rowAt(event.x, event.y); index && !rows_[*index].options.isCategory) press(*index);
}

void TableView::startDrag(float y, double timeMs) {
    cancelPress();
    // Only the drag itself tells how fast the list is thrown.
    samples_.clear();
    samples_.push_back(Sample{timeMs, y});
    // Continue from where the list stands, undoing the rubber band of an end it was pulled past.
    float raw = offset_;
    // setOffset was given half the overshoot, so 30 past the top stands for 60 of finger travel.
    // Without this step the list would jump as the drag begins.
    if (offset_ > 0)
        raw = offset_ / kRubberBand;
    else if (offset_ < minOffset())
        raw = minOffset() + (offset_ - minOffset()) / kRubberBand;
    dragStartOffset_ = raw;
    // The list moves from the point where the finger passed the slop, so it neither jumps nor lags.
    dragAnchorY_ = touchStartY_ + (y > touchStartY_ ? kDragSlop : -kDragSlop);
    setMotion(Motion::Dragging);
    emitScroll(ScrollPhase::Began);
}

void TableView::moveTouch(const TouchEvent& event) {
    if (motion_ != Motion::Dragging) {
        if (std::abs(event.y - touchStartY_) <= kDragSlop) return;
        startDrag(event.y, event.timeMs);
    }
    samples_.push_back(Sample{event.timeMs, event.y});
    // At least two samples stay, however old, so that a speed can still be worked out.
    while (samples_.size() > 2 && samples_.front().t < event.timeMs - kVelocityWindowMs)
        samples_.pop_front();
    // Measured from the start of the drag instead of from the last move, so the rubber band is not
    // applied repeatedly. With an end at -600, a target of -700 becomes -650.
    float target = dragStartOffset_ + (event.y - dragAnchorY_);
    const float lo = minOffset();
    if (target > 0)
        target *= kRubberBand;
    else if (target < lo)
        target = lo + (target - lo) * kRubberBand;
    setOffset(target);
    emitScroll(ScrollPhase::Moved);
}

void TableView::endTouch(const TouchEvent& event) {
    // Cleared before any callback runs, so the list is free to take another touch from there on.
    touchId_.reset();
    const bool beyond = offset_ > 0 || offset_ < minOffset();
    if (motion_ == Motion::Dragging) {
        velocity_ = 0;
        if (!samples_.empty() && event.timeMs - samples_.back().t < kRestMs) {
            samples_.push_back(Sample{event.timeMs, event.y});
            while (samples_.size() > 2 && samples_.front().t < event.timeMs - kVelocityWindowMs)
                samples_.pop_front();
            const Sample& a = samples_.front();
            const Sample& b = samples_.back();
            // Samples may share a time, as startDrag and moveTouch both store the same event,
            // hence the test before dividing. Moving from y = 300 to 250 in 50 ms gives -1 unit
            // per ms, which glides towards later rows.
            if (b.t > a.t) velocity_ = float((b.y - a.y) / (b.t - a.t));
        }
        emitScroll(ScrollPhase::Ended);
        if (beyond) {
            animFrom_ = offset_;
            animTo_ = clampOffset(offset_);
            animStart_ = runtime_.now();
            animTime_ = kSpringMs;
            setMotion(Motion::Springing);
        } else if (std::abs(velocity_) >= kMinGlideSpeed) {
            setMotion(Motion::Gliding);
        } else {
            setMotion(Motion::None);
            emitScroll(ScrollPhase::Stopped);
        }
        return;
    }
    if (beyond) {
        // Caught while springing back, and let go without a drag.
        animFrom_ = offset_;
        animTo_ = clampOffset(offset_);
        animStart_ = runtime_.now();
        animTime_ = kSpringMs;
        setMotion(Motion::Springing);
    }
    if (!pressedRow_) return;
    const size_t index = *pressedRow_;
    // Forgotten before the callback, so a handler that deletes rows does not trigger a second,
    // Cancelled event for this press.
    pressedRow_.reset();
    if (index >= rows_.size()) return;
    rows_[index].pressed = false;
    if (rows_[index].background) rows_[index].background->setFillColor(rows_[index].color.normal);
    if (options_.onRowTouch) {
        const nlohmann::json params = rows_[index].options.params;
        options_.onRowTouch(RowTouchEvent{
            *this, event.phase == TouchPhase::Ended ? RowTouchPhase::Release : RowTouchPhase::Cancelled,
            index, params});
    }
}

void TableView::press(size_t index) {
    if (index >= rows_.size()) return;
    pressedRow_ = index;
    Row& row = rows_[index];
    row.pressed = true;
    if (row.background) row.background->setFillColor(row.color.over);
    if (options_.onRowTouch) {
        const nlohmann::json params = row.options.params;
        options_.onRowTouch(RowTouchEvent{*this, RowTouchPhase::Press, index, params});
    }
}

// Ends a press without a release, for a drag or a deletion. Clearing pressedRow_ first makes a
// nested call from the handler return at once.
void TableView::cancelPress() {
    if (!pressedRow_) return;
    const size_t index = *pressedRow_;
    pressedRow_.reset();
    if (index >= rows_.size()) return;
    rows_[index].pressed = false;
    if (rows_[index].background) rows_[index].background->setFillColor(rows_[index].color.normal);
    if (options_.onRowTouch) {
        const nlohmann::json params = rows_[index].options.params;
        options_.onRowTouch(RowTouchEvent{*this, RowTouchPhase::Cancelled, index, params});
    }
}

std::shared_ptr<TableView> newTableView(Runtime& runtime, Group& parent, const TableViewOptions& options) {
    // The view must be owned by a shared_ptr, because its touch and frame handlers call
    // shared_from_this.
    auto view = std::make_shared<TableView>(runtime, options);
    parent.insert(view);
    return view;
}

} // namespace engine::widgets
