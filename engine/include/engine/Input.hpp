// Input records the engine delivers: touches (in content units), keys and application events.
// Plain value types, copied to every listener.
#pragma once

#include <memory>
#include <string>

namespace engine {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;                  // content units
    float xStart = 0, yStart = 0;        // where this touch began
    int id = 0;                          // one id per finger (the mouse is id 0)
    double timeMs = 0;                   // engine time of the event
    std::weak_ptr<DisplayObject> target; // the object the event is being delivered to, if any
};

enum class KeyPhase { Down, Up };

struct KeyEvent {
    std::string keyName; // "a", "back", "escape", "space", "left", ...
    KeyPhase phase = KeyPhase::Down;
};

enum class SystemEventType { ApplicationStart, ApplicationSuspend, ApplicationResume, ApplicationExit };

struct SystemEvent {
    SystemEventType type = SystemEventType::ApplicationStart;
};

const char* toString(TouchPhase phase); // "began", "moved", "ended", "cancelled"

} // namespace engine
