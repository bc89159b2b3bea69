/*
 * Holds the placement, size, colours and visibility of one node in the display tree, and converts
 * points between its own space and content space. Most setters store a value and, if it changed,
 * flag the shared context for a redraw, provided the object hangs under the stage root. Transforms
 * are computed on demand by walking up the parents, so nothing has to be refreshed when an
 * ancestor moves. The parent pointer is a raw one, kept up to date by the group that holds the
 * object.
 */
#include "engine/DisplayObject.hpp"

#include <cmath>

#include "DisplayContext.hpp"
#include "engine/Group.hpp"

namespace engine {

DisplayObject::DisplayObject(std::weak_ptr<DisplayContext> context) : context_(std::move(context)) {}

DisplayObject::~DisplayObject() = default;

// The flag is tested before the walk up to the root, so further changes in an already dirty frame
// cost little. It is const because the flag lives in the context, not in the object.
void DisplayObject::markDirty() const {
    auto c = context_.lock();
    // Off the stage (detached, or in a hidden scene's view) a change shows nowhere; inserting the
    // object later marks the frame then.
    if (c && !c->dirty && isOnStage()) c->dirty = true;
}

// The value is pasted in twice, so it must have no side effects. The do-while makes the macro
// behave as a single statement.
#define ENGINE_SET(field, value)                                                                             \
    do {                                                                                                     \
        if (field != (value)) {                                                                              \
            field = (value);                                                                                 \
            markDirty();                                                                                     \
        }                                                                                                    \
    } while (0)

void DisplayObject::setX(float v) {
    ENGINE_SET(x_, v);
}
void DisplayObject::setY(float v) {
    ENGINE_SET(y_, v);
}
void DisplayObject::setPosition(float x, float y) {
    setX(x);
    setY(y);
}
void DisplayObject::setAnchorX(float v) {
    ENGINE_SET(anchorX_, v);
}
void DisplayObject::setAnchorY(float v) {
    ENGINE_SET(anchorY_, v);
}
void DisplayObject::setAnchor(float ax, float ay) {
    setAnchorX(ax);
    setAnchorY(ay);
}
void DisplayObject::setWidth(float w) {
    ENGINE_SET(width_, std::max(0.0f, w));
}
void DisplayObject::setHeight(float h) {
    ENGINE_SET(height_, std::max(0.0f, h));
}
void DisplayObject::setSize(float w, float h) {
    setWidth(w);
    setHeight(h);
}
// Unlike setSize, this keeps the numbers as given, negative ones included.
void DisplayObject::setStoredSize(float w, float h) {
    ENGINE_SET(width_, w);
    ENGINE_SET(height_, h);
}
void DisplayObject::setXScale(float v) {
    ENGINE_SET(xScale_, v);
}
void DisplayObject::setYScale(float v) {
    ENGINE_SET(yScale_, v);
}
void DisplayObject::setScale(float sx, float sy) {
    setXScale(sx);
    setYScale(sy);
}
void DisplayObject::setRotation(float degrees) {
    ENGINE_SET(rotation_, degrees);
}
void DisplayObject::setAlpha(float a) {
    // The clamped value is what gets compared, so setting 1.5 on an opaque object changes nothing
    // and asks for no redraw.
    ENGINE_SET(alpha_, std::clamp(a, 0.0f, 1.0f));
}
void DisplayObject::setVisible(bool v) {
    ENGINE_SET(visible_, v);
}
// This changes no pixels, so the frame is not marked.
void DisplayObject::setHitTestable(bool v) {
    hitTestable_ = v;
}
void DisplayObject::setFillColor(Color c) {
    ENGINE_SET(fill_, c);
}
void DisplayObject::setStrokeColor(Color c) {
    ENGINE_SET(stroke_, c);
}
void DisplayObject::setStrokeWidth(float w) {
    ENGINE_SET(strokeWidth_, std::max(0.0f, w));
}

#undef ENGINE_SET

// The rightmost factor acts first: a point is shifted by the anchor, then scaled, rotated and
// moved. An unscaled object 100 wide with anchor 0.5 at x = 200 thus spans 150 to 250 and turns
// about its centre. Neutral steps are skipped to save the multiplications.
Affine DisplayObject::localTransform() const {
    Affine m = Affine::translate(x_, y_);
    if (rotation_ != 0) m = m * Affine::rotate(rotation_);
    if (xScale_ != 1 || yScale_ != 1) m = m * Affine::scale(xScale_, yScale_);
    if (usesAnchor()) {
        const float ax = anchorX_ * width(), ay = anchorY_ * height();
        if (ax != 0 || ay != 0) m = m * Affine::translate(-ax, -ay);
    }
    return m;
}

Affine DisplayObject::contentTransform() const {
    Affine m = localTransform();
    // Ancestors are multiplied on the left, nearest first, so that the outermost transform is
    // applied last.
    for (const Group* p = parent_; p; p = p->parent())
        m = p->localTransform() * m;
    return m;
}

Bounds DisplayObject::contentBounds() const {
    return contentTransform().applyToRect(localBox());
}

Vec2 DisplayObject::localToContent(Vec2 p) const {
    return contentTransform().apply(p);
}

// The result is empty when this object or an ancestor is scaled to 0 on an axis, because many
// local points then share one content point.
std::optional<Vec2> DisplayObject::contentToLocal(Vec2 p) const {
    auto inv = contentTransform().inverse();
    if (!inv) return std::nullopt;
    return inv->apply(p);
}

bool DisplayObject::isOnStage() const {
    const DisplayObject* o = this;
    while (o->parent_)
        o = o->parent_;
    // A detached tree ends at a top object that is not the stage root. The isGroup test must come
    // first, as it is what makes the cast valid.
    return o->isGroup() && static_cast<const Group*>(o)->isStageRoot();
}

// The last child is drawn last and so appears on top. Without a parent this does nothing.
void DisplayObject::toFront() {
    if (parent_) parent_->moveChild(*this, true);
}

void DisplayObject::toBack() {
    if (parent_) parent_->moveChild(*this, false);
}

void DisplayObject::removeSelf() {
    if (!parent_) return;
    auto keep = weak_from_this().lock(); // the parent may hold the last reference
    parent_->remove(*this);
}

Connection DisplayObject::addTouchListener(TouchListener listener) {
    return touchListeners_.connect(std::move(listener));
}

} // namespace engine
