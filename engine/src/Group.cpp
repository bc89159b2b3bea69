#include "engine/Group.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "DisplayContext.hpp"

namespace engine {

Group::Group(std::weak_ptr<DisplayContext> context) : DisplayObject(std::move(context)) {}

// Children that are also held elsewhere outlive the group and would be left with a dangling parent
// pointer.
Group::~Group() {
    for (auto& c : children_)
        c->parent_ = nullptr;
}

void Group::insert(std::shared_ptr<DisplayObject> child) {
    insert(children_.size(), std::move(child));
}

void Group::insert(size_t index, std::shared_ptr<DisplayObject> child) {
    if (!child) return;
    // The check runs before anything is changed, so a rejected insert leaves both trees as they
    // were. A cycle would make the walks up the parents endless.
    for (const DisplayObject* p = this; p; p = p->parent())
        if (p == child.get())
            throw std::invalid_argument("a group cannot be inserted into itself or its descendant");
    if (child->parent_ == this) {
        // Re-inserting a child moves it to the index among the others.
        auto it = std::find(children_.begin(), children_.end(), child);
        // For children A, B, C, inserting A at 5 compares its position 0 with min(5, 2) = 2, so it
        // moves to the end; inserting C at 5 returns here.
        if (size_t(it - children_.begin()) == std::min(index, children_.size() - 1)) return; // already there
        children_.erase(it);
    } else if (child->parent_) {
        child->parent_->remove(*child);
    }
    // Clamped after the erase above, which may have shortened the list.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + long(index), child);
    child->parent_ = this;
    markDirty();
}

void Group::remove(DisplayObject& child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    auto keep = std::move(*it); // released after the vector is consistent again
    children_.erase(it);
    keep->parent_ = nullptr;
    markDirty();
}

void Group::removeAll() {
    if (children_.empty()) return;
    // The children are released when old goes out of scope, by which time the group is empty and
    // their parent pointers are cleared.
    auto old = std::move(children_);
    children_.clear();
    for (auto& c : old)
        c->parent_ = nullptr;
    markDirty();
}

// An object that is not a child gives the number of children, so compare with that before using
// the result as an index.
size_t Group::indexOf(const DisplayObject& child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == &child) return i;
    return children_.size();
}

void Group::moveChild(DisplayObject& child, bool toTop) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    if (toTop ? it + 1 == children_.end() : it == children_.begin()) return; // already there
    // Taking the pointer out before the erase keeps the child alive while it is off the list.
    auto keep = std::move(*it);
    children_.erase(it);
    if (toTop)
        children_.push_back(std::move(keep));
    else
        children_.insert(children_.begin(), std::move(keep));
    markDirty();
}

// The rectangle is in the group's own space and limits drawing; the bounds computed below ignore
// it.
void Group::setClip(std::optional<Bounds> localRect) {
    if (clip_ == localRect) return;
    clip_ = localRect;
    markDirty();
}

static Bounds unite(const Bounds& a, const Bounds& b) {
    return Bounds{std::min(a.xMin, b.xMin), std::min(a.yMin, b.yMin), std::max(a.xMax, b.xMax),
                  std::max(a.yMax, b.yMax)};
}

// Hidden children count as well. An empty group gives a box of no size at its own origin.
Bounds Group::contentBounds() const {
    if (children_.empty()) {
        const Vec2 o = localToContent({0, 0});
        return Bounds{o.x, o.y, o.x, o.y};
    }
    Bounds b = children_.front()->contentBounds();
    for (size_t i = 1; i < children_.size(); ++i)
        b = unite(b, children_[i]->contentBounds());
    return b;
}

// Boxes are boxed again at each level, so with nested rotations this can be looser than what
// contentBounds finds from the leaves.
Bounds Group::localBox() const {
    if (children_.empty()) return Bounds{};
    Bounds b = children_.front()->localTransform().applyToRect(children_.front()->localBox());
    for (size_t i = 1; i < children_.size(); ++i)
        b = unite(b, children_[i]->localTransform().applyToRect(children_[i]->localBox()));
    return b;
}

// The edges are rounded, not the size, so two clips that share an edge neither overlap nor leave a
// gap. A span from 10.4 to 20.6 becomes x = 10 with width 11.
static PixelRect toPixelRect(const Bounds& b) {
    const int x0 = int(std::floor(b.xMin + 0.5f)), y0 = int(std::floor(b.yMin + 0.5f));
    const int x1 = int(std::floor(b.xMax + 0.5f)), y1 = int(std::floor(b.yMax + 0.5f));
    return PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Rectangles that do not meet give a width or height of 0, never a negative one, and draw relies
// on that to stop early.
static PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void Group::draw(DrawContext& dc, const Affine& toPixels, float alpha) const {
    const std::optional<PixelRect> outer = dc.clip;
    if (clip_) {
        PixelRect r = toPixelRect(toPixels.applyToRect(*clip_));
        if (outer) r = intersect(r, *outer);
        if (r.width == 0 || r.height == 0) return;
        dc.clip = r;
        dc.backend.setClip(r);
    }
    for (const auto& c : children_) {
        // What would draw too faint to change a pixel is not drawn at all (a fade's ends).
        if (!c->isVisible() || c->alpha() <= 0 || (!dc.prepareOnly && invisible(alpha * c->alpha())))
            continue;
        c->draw(dc, toPixels * c->localTransform(), alpha * c->alpha());
    }
    if (clip_) {
        dc.clip = outer;
        dc.backend.setClip(outer);
    }
}

} // namespace engine
