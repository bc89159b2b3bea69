// The headless simulator's input script: one event per line, a time in milliseconds then the event
// (`down X Y`, `move X Y`, `up X Y`, `tap X Y`, `drag X1 Y1 X2 Y2 MS`, `key NAME`, `shot NAME`),
// X and Y in content units, `#` starting a comment. Parsing and expanding are pure functions; the
// runner owns the result for the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.hpp"

namespace engine::sim {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Tap, Drag, Key, Shot };
    Kind kind = Kind::Tap;
    double timeMs = 0;
    float x = 0, y = 0;    // the point; where a drag starts
    float x2 = 0, y2 = 0;  // where a drag ends
    double durationMs = 0; // a drag's length
    std::string name;      // the key, or the shot's file name without ".png"
    int line = 0;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct ParsedScript {
    std::vector<ScriptEvent> events;  // in the order of the file
    std::optional<ScriptError> error; // the first malformed line; events is then empty
};

ParsedScript parseInputScript(std::string_view text);
// "FILE:LINE: message", for the user.
std::string describe(const ScriptError& error, const std::string& fileName);

// One thing the runner does at a moment: a touch phase of touch 0, a key press, or a screenshot.
struct ScriptAction {
    enum class Kind { Touch, KeyDown, KeyUp, Shot };
    Kind kind = Kind::Touch;
    double timeMs = 0;
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;
    std::string name;
};

// The script's events as the actions they stand for, in time order (events of one time keep the
// file's order). A tap lifts one frame after it lands; a drag moves once per frame.
std::vector<ScriptAction> expandScript(const std::vector<ScriptEvent>& events, double frameMs);

} // namespace engine::sim
