// The headless simulator's input script: one event per line, a time in milliseconds then the event
// (`down X Y`, `move X Y`, `up X Y`, `tap X Y`, `drag X1 Y1 X2 Y2 MS`, `key NAME`, `shot NAME`),
// X and Y in content units, `#` starting a comment. Parsing is a pure function; the runner owns
// the parsed script and its actions for the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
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

// The largest script file the runner reads: some hundred thousand lines, far more than a run of
// hours needs. Parsed, a script takes a few dozen bytes per line on top of its text.
inline constexpr std::size_t kMaxScriptBytes = std::size_t(4) << 20;

// The longest drag a script may hold.
inline constexpr double kMaxDragMs = 3'600'000;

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

// The script's events as the actions they stand for, handed out one by one in time order (events
// of one time keep the file's order). A tap lifts one frame after it lands; a drag moves once per
// frame. Actions are made as they are asked for, so a long drag costs no memory; the runner owns
// this for the run.
class ScriptActions {
public:
    ScriptActions() = default;
    ScriptActions(std::vector<ScriptEvent> events, double frameMs);

    // The next action, or nullptr once every action has been handed out.
    const ScriptAction* next() const { return current_ ? &*current_ : nullptr; }
    void pop();

    int64_t remaining() const { return remaining_; } // the next one included
    int64_t remainingShots() const { return remainingShots_; }
    bool hasShots() const { return remainingShots_ > 0; }

private:
    // The progress through the event of the same index.
    struct Stream {
        int64_t count = 0; // how many actions the event stands for
        int64_t step = 0;  // how many of them were handed out
        int64_t moves = 0; // a drag's moves between its start and its end
    };
    struct Due {
        double timeMs;
        size_t stream;
        bool operator>(const Due& other) const {
            return timeMs != other.timeMs ? timeMs > other.timeMs : stream > other.stream;
        }
    };
    ScriptAction actionAt(size_t stream) const;
    void refresh();

    std::vector<ScriptEvent> events_;
    std::vector<Stream> streams_; // one per event: a long script is held once, not twice
    // Each unfinished event once, under the time of its next action.
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due_;
    std::optional<ScriptAction> current_;
    double frameMs_ = 0;
    int64_t remaining_ = 0;
    int64_t remainingShots_ = 0;
};

} // namespace engine::sim
