// Delivery of touches (in content units) to the display tree. A touch is offered to the objects under
// it from the top-most down (invisible or fully transparent objects are skipped unless hit-testable,
// clipping groups hide what lies outside their clip); an object's listener returns true to take it,
// and an untaken touch goes on to the objects beneath, then to the global listeners. setFocus sends
// every later phase of that touch to one object alone; when the focus owner leaves the stage in the
// middle of a touch it gets a "cancelled" phase. The dispatcher fills xStart, yStart, target and
// the time. Owned by the Runtime.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/DisplayObject.hpp"
#include "engine/Input.hpp"
#include "engine/ListenerChain.hpp"

namespace engine {

class ErrorGuard;
class Stage;

class TouchDispatcher {
public:
    TouchDispatcher(Stage& stage, ErrorGuard& guard);

    // Offers one touch event (phase, x, y and id are read; the rest is filled in).
    void dispatch(TouchEvent event);
    // Touches that no object takes; the listener returns true to take it (ending the offer).
    Connection addGlobalListener(std::function<bool(const TouchEvent&)> listener);

    // Sends every later phase of the touch `touchId` to the object; null clears that touch's focus.
    void setFocus(const std::shared_ptr<DisplayObject>& object, int touchId = 0);
    void clearAllFocus();
    std::shared_ptr<DisplayObject> focus(int touchId = 0) const;

    // While blocked (a scene change runs), only touches with a focus owner are delivered.
    void setBlocked(std::function<bool()> isBlocked) { blocked_ = std::move(isBlocked); }

    // Sends "cancelled" to focus owners that have left the stage; the runtime calls it every step.
    void cancelDetachedFocus();

    // The objects with touch listeners under the point, top-most first.
    std::vector<std::shared_ptr<DisplayObject>> hitTest(float x, float y) const;

    double now = 0; // engine time stamped on events

private:
    struct Track {
        float xStart = 0, yStart = 0, lastX = 0, lastY = 0;
    };
    bool deliver(DisplayObject& object, const TouchEvent& event);

    Stage& stage_;
    ErrorGuard& guard_;
    ListenerChain<TouchEvent> global_;
    std::map<int, std::weak_ptr<DisplayObject>> focus_;
    std::map<int, Track> tracks_;
    std::function<bool()> blocked_;
};

} // namespace engine
