// A display group: an ordered list of children drawn back to front (the last child is on top), with
// its own position, scale, rotation and opacity applied to all of them. A group owns its children;
// a group may clip them to a rectangle of its own space (a "container", as a scrolling list needs).
// The stage's root is a group; scenes, dialogs and bars are groups.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/DisplayObject.hpp"

namespace engine {

class Group : public DisplayObject {
public:
    explicit Group(std::weak_ptr<DisplayContext> context);
    ~Group() override;

    // Puts the child on top (insert) or at the index (0 = bottom; past the end = top), taking it out
    // of its previous group first. Inserting a group into itself or its own descendant throws
    // std::invalid_argument.
    void insert(std::shared_ptr<DisplayObject> child);
    void insert(size_t index, std::shared_ptr<DisplayObject> child);
    // Detaches the child (a no-op when it is not a child of this group).
    void remove(DisplayObject& child);
    void removeAll();

    size_t numChildren() const { return children_.size(); }
    const std::shared_ptr<DisplayObject>& child(size_t index) const { return children_.at(index); }
    // The children, bottom first. A copy is safe to walk while the tree changes.
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
    size_t indexOf(const DisplayObject& child) const; // numChildren() when absent

    // Clips the children to a rectangle given in the group's own units; nullopt for no clip.
    void setClip(std::optional<Bounds> localRect);
    const std::optional<Bounds>& clip() const { return clip_; }

    float width() const override { return contentBounds().width(); }
    float height() const override { return contentBounds().height(); }
    void setWidth(float) override {}
    void setHeight(float) override {}

    Bounds contentBounds() const override;
    Bounds localBox() const override;
    bool hitsLocal(Vec2) const override { return false; }
    void draw(DrawContext& dc, const Affine& toPixels, float alpha) const override;
    bool isGroup() const override { return true; }

    // Set on the stage's root only.
    bool isStageRoot() const { return stageRoot_; }
    void markAsStageRoot() { stageRoot_ = true; }

protected:
    bool usesAnchor() const override { return false; }

private:
    friend class DisplayObject;
    void moveChild(DisplayObject& child, bool toTop);
    std::vector<std::shared_ptr<DisplayObject>> children_;
    std::optional<Bounds> clip_;
    bool stageRoot_ = false;
};

} // namespace engine
