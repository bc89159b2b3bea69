// A node of the display tree: position, anchor, size, scale, rotation, opacity, visibility, colours
// and touch listeners. Objects are shared: the Group that holds one owns it, and anyone may keep a
// shared_ptr as a holder. Removing an object detaches it (and its children) from the stage; it stays
// a valid object that may be changed, drawn nowhere, and inserted again. Objects are made through the
// factories of Display.hpp, always under a parent group, whose stage they belong to for their whole
// life; an object that outlives its stage keeps working as a plain record.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/Affine.hpp"
#include "engine/Color.hpp"
#include "engine/Geometry.hpp"
#include "engine/Input.hpp"
#include "engine/ListenerChain.hpp"

namespace engine {

class Group;
class DisplayContext; // the stage's shared drawing state (engine internal)
struct DrawContext;   // one frame being drawn (engine internal)

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    // Returns true to take the touch; an untaken touch goes on to the objects beneath.
    using TouchListener = std::function<bool(const TouchEvent&)>;

    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    // Position of the anchor point (of the origin, for groups and lines) in the parent's units.
    float x() const { return x_; }
    float y() const { return y_; }
    void setX(float v);
    void setY(float v);
    void setPosition(float x, float y);

    // Which point of the object sits at (x, y): 0 = left/top edge, 1 = right/bottom; default 0.5.
    // Groups and lines ignore anchors and place their origin at (x, y).
    float anchorX() const { return anchorX_; }
    float anchorY() const { return anchorY_; }
    void setAnchorX(float v);
    void setAnchorY(float v);
    void setAnchor(float ax, float ay);

    // Unscaled size in content units. A group's size is that of its children's bounds and cannot be
    // set; a text's size is measured unless it is a text area.
    virtual float width() const { return width_; }
    virtual float height() const { return height_; }
    virtual void setWidth(float w);
    virtual void setHeight(float h);
    void setSize(float w, float h);

    float xScale() const { return xScale_; }
    float yScale() const { return yScale_; }
    void setXScale(float v);
    void setYScale(float v);
    void setScale(float sx, float sy);

    float rotation() const { return rotation_; } // degrees, clockwise
    void setRotation(float degrees);

    float alpha() const { return alpha_; } // 0..1, multiplied down the tree
    void setAlpha(float a);

    bool isVisible() const { return visible_; }
    void setVisible(bool v);

    // An invisible or fully transparent object is not hit by touches unless it is hit-testable.
    bool isHitTestable() const { return hitTestable_; }
    void setHitTestable(bool v);

    // The fill (shapes, text, and a tint for sprites and images; white by default) and the stroke
    // (rounded rectangles, rectangles, circles; the colour of a line).
    Color fillColor() const { return fill_; }
    void setFillColor(Color c);
    Color strokeColor() const { return stroke_; }
    void setStrokeColor(Color c);
    float strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(float w);

    // Own space -> parent space, and own space -> content units on the stage.
    Affine localTransform() const;
    Affine contentTransform() const;
    // Bounds on screen, in content units (a group: the union of its children's).
    virtual Bounds contentBounds() const;
    Vec2 localToContent(Vec2 p) const;
    std::optional<Vec2> contentToLocal(Vec2 p) const;

    // The holding group; null when detached (and for the stage's root).
    Group* parent() const { return parent_; }
    // Whether the chain of parents reaches the stage's root.
    bool isOnStage() const;
    void toFront();
    void toBack();
    void removeSelf();

    Connection addTouchListener(TouchListener listener);
    bool hasTouchListeners() const { return !touchListeners_.empty(); }
    ListenerChain<TouchEvent>& touchListeners() { return touchListeners_; }

    // Free-form values the game attaches (a button's tag, a switch's id); null until used.
    nlohmann::json& userData() { return userData_; }
    const nlohmann::json& userData() const { return userData_; }

    // --- used by the stage while drawing and hit-testing ---
    // The object's own box: [0, width] x [0, height] for most objects.
    virtual Bounds localBox() const { return Bounds{0, 0, width(), height()}; }
    // Whether a point in own space hits the object (groups: hit-testing goes to the children).
    virtual bool hitsLocal(Vec2 p) const { return localBox().contains(p.x, p.y); }
    virtual void draw(DrawContext& dc, const Affine& toPixels, float alpha) const = 0;
    virtual bool isGroup() const { return false; }
    const std::shared_ptr<DisplayContext> context() const { return context_.lock(); }

protected:
    explicit DisplayObject(std::weak_ptr<DisplayContext> context);
    // Raises the stage's redraw flag; every change that shows on screen calls it.
    void markDirty() const;
    // Groups and lines place their origin at (x, y) and ignore the anchor.
    virtual bool usesAnchor() const { return true; }
    void setStoredSize(float w, float h); // for subclasses whose size is derived

private:
    friend class Group;
    std::weak_ptr<DisplayContext> context_;
    Group* parent_ = nullptr;
    float x_ = 0, y_ = 0;
    float anchorX_ = 0.5f, anchorY_ = 0.5f;
    float width_ = 0, height_ = 0;
    float xScale_ = 1, yScale_ = 1;
    float rotation_ = 0;
    float alpha_ = 1;
    bool visible_ = true;
    bool hitTestable_ = false;
    Color fill_ = kWhite;
    Color stroke_ = kWhite;
    float strokeWidth_ = 0;
    ListenerChain<TouchEvent> touchListeners_;
    nlohmann::json userData_;
};

} // namespace engine
