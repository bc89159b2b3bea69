/*
 * Routes each touch to the object that has its focus, or else to the objects under the point from
 * the top down, and last to the global listeners. dispatch keeps a track per touch id, from which
 * it fills in the start position, and offers the event until a listener takes it. Listeners run
 * under the error guard. Focus owners that left the stage get a Cancelled event before and after
 * each dispatch.
 */
#include "engine/TouchDispatcher.hpp"

#include "engine/ErrorGuard.hpp"
#include "engine/Group.hpp"
#include "engine/Stage.hpp"

namespace engine {

namespace {

bool hiddenFromTouch(const DisplayObject& o) {
    return (!o.isVisible() || o.alpha() <= 0) && !o.isHitTestable();
}

// Adds the objects with touch listeners under p, top-most first; true when p is over any visible part
// of the object (for a group: of one of its children).
bool collect(const std::shared_ptr<DisplayObject>& object, const Affine& parentToContent, Vec2 p,
             std::vector<std::shared_ptr<DisplayObject>>& out) {
    if (hiddenFromTouch(*object)) return false;
    const Affine m = parentToContent * object->localTransform();
    // A transform that cannot be inverted, such as scale 0, has no inverse: a leaf is then not
    // hit, nor is a group with a clip.
    const auto inv = m.inverse();
    if (object->isGroup()) {
        const auto& g = static_cast<const Group&>(*object);
        if (g.clip() && (!inv || !g.clip()->contains(inv->apply(p).x, inv->apply(p).y))) return false;
        bool hit = false;
        const auto children = g.children();
        // collect stands before the || so that it runs for each child; the other way round, the
        // first hit would skip the siblings beneath it.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            hit = collect(*it, m, p, out) || hit;
        // Added after its children, so a touch reaches the child before the group. A hit on a
        // child without listeners still counts for the group.
        if (hit && g.hasTouchListeners()) out.push_back(object);
        return hit;
    }
    const bool hit = inv && object->hitsLocal(inv->apply(p));
    if (hit && object->hasTouchListeners()) out.push_back(object);
    return hit;
}

} // namespace

TouchDispatcher::TouchDispatcher(Stage& stage, ErrorGuard& guard) : stage_(stage), guard_(guard) {}

Connection TouchDispatcher::addGlobalListener(std::function<bool(const TouchEvent&)> listener) {
    return global_.connect(std::move(listener));
}

void TouchDispatcher::setFocus(const std::shared_ptr<DisplayObject>& object, int touchId) {
    if (object)
        focus_[touchId] = object;
    else
        focus_.erase(touchId);
}

void TouchDispatcher::clearAllFocus() {
    focus_.clear();
}

std::shared_ptr<DisplayObject> TouchDispatcher::focus(int touchId) const {
    auto it = focus_.find(touchId);
    return it == focus_.end() ? nullptr : it->second.lock();
}

std::vector<std::shared_ptr<DisplayObject>> TouchDispatcher::hitTest(float x, float y) const {
    std::vector<std::shared_ptr<DisplayObject>> out;
    collect(stage_.rootPtr(), Affine{}, Vec2{x, y}, out);
    return out;
}

bool TouchDispatcher::deliver(DisplayObject& object, const TouchEvent& event) {
    // Each object gets its own copy, so the target set here does not leak into the event offered
    // to the next one.
    TouchEvent e = event;
    e.target = object.weak_from_this();
    return object.touchListeners().offerWith([&](const auto& listener) {
        bool taken = false;
        // A listener that raised has ended this touch's delivery.
        if (!guard_.run([&] { taken = listener(e); })) return true;
        return taken;
    });
}

void TouchDispatcher::cancelDetachedFocus() {
    // Owners are gathered first and told afterwards, because their listeners may change focus_ and
    // would upset the loop over it.
    std::vector<std::pair<int, std::shared_ptr<DisplayObject>>> gone;
    for (auto it = focus_.begin(); it != focus_.end();) {
        auto owner = it->second.lock();
        // The owner has been destroyed, so there is nobody to tell.
        if (!owner) {
            it = focus_.erase(it);
        } else if (!owner->isOnStage()) {
            gone.emplace_back(it->first, std::move(owner));
            it = focus_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [id, owner] : gone) {
        const Track t = tracks_.count(id) ? tracks_[id] : Track{};
        tracks_.erase(id);
        TouchEvent e;
        e.phase = TouchPhase::Cancelled;
        e.id = id;
        e.x = t.lastX;
        e.y = t.lastY;
        e.xStart = t.xStart;
        e.yStart = t.yStart;
        e.timeMs = now;
        deliver(*owner, e);
    }
}

void TouchDispatcher::dispatch(TouchEvent event) {
    cancelDetachedFocus();
    // A touch first seen mid-way starts its track here. After Began at x 10, a move to 15 reports
    // xStart 10; without the Began it would report 15.
    if (event.phase == TouchPhase::Began || !tracks_.count(event.id))
        tracks_[event.id] = Track{event.x, event.y, event.x, event.y};
    Track& t = tracks_[event.id];
    t.lastX = event.x;
    t.lastY = event.y;
    event.xStart = t.xStart;
    event.yStart = t.yStart;
    event.timeMs = now;
    event.target.reset();
    const bool last = event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled;
    // t refers into tracks_ and is invalid after this, so the start values are copied into the
    // event first.
    if (last) tracks_.erase(event.id);

    if (auto owner = focus(event.id)) {
        // Released before delivery, so that an owner removed by its own listener does not get
        // Cancelled after the final event.
        if (last) focus_.erase(event.id);
        deliver(*owner, event);
    } else if (!(blocked_ && blocked_())) {
        bool taken = false;
        // The list holds strong references, so an object removed by a listener stays alive until
        // the loop is done.
        for (const auto& object : hitTest(event.x, event.y)) {
            if (!object->isOnStage()) continue; // removed by an earlier listener of this touch
            if (deliver(*object, event)) {
                taken = true;
                break;
            }
        }
        if (!taken) {
            global_.offerWith([&](const auto& listener) {
                bool took = false;
                if (!guard_.run([&] { took = listener(event); })) return true;
                return took;
            });
        }
    }
    // A listener may have taken a focus owner off the stage; it is told now, not at the next
    // touch.
    cancelDetachedFocus();
}

} // namespace engine
