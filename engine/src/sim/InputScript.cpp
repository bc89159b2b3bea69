/*
 * Reads an input script into a list of events, then plays that list back as single timed actions.
 * parseInputScript goes through the text line by line, checks each event against the table in
 * shapes, and gives up at the first error. ScriptActions gives each event a stream with a step
 * counter and queues one entry per unfinished stream, so overlapping taps and drags interleave by
 * time. actionAt derives an action from an event and its step; pop advances that stream and then
 * refreshes current_ from the top of the queue.
 */
#include "engine/sim/InputScript.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/sim/Options.hpp"

namespace engine::sim {

namespace {

// The words are views into the caller's text and must not outlive it; what is kept longer, such as
// an event's name, is copied. Blanks at either end give no empty word.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool nameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Names end up in file names: letters, digits, '_', '-' and '.', never a leading dot, so a shot
// cannot climb out of the screenshot folder.
bool validName(std::string_view name) {
    return !name.empty() && name.size() <= 100 && name[0] != '.' &&
           std::all_of(name.begin(), name.end(), nameChar);
}

struct Shape {
    ScriptEvent::Kind kind;
    size_t numbers; // how many numeric arguments; a name otherwise
    const char* usage;
};

// A new event word needs a row here and also a case in both the ScriptActions constructor and
// actionAt. The list of words in the unknown-event message is separate text.
const std::map<std::string_view, Shape>& shapes() {
    using K = ScriptEvent::Kind;
    static const std::map<std::string_view, Shape> table = {
        {"down", {K::Down, 2, "down X Y"}},
        {"move", {K::Move, 2, "move X Y"}},
        {"up", {K::Up, 2, "up X Y"}},
        {"tap", {K::Tap, 2, "tap X Y"}},
        {"drag", {K::Drag, 5, "drag X1 Y1 X2 Y2 MS"}},
        {"key", {K::Key, 0, "key NAME"}},
        {"shot", {K::Shot, 0, "shot NAME"}},
    };
    return table;
}

} // namespace

ParsedScript parseInputScript(std::string_view text) {
    ParsedScript result;
    int lineNo = 0;
    // lineNo is captured by reference, so the error carries the line being read at the time.
    // Events already parsed are dropped: a script loads whole or not at all.
    auto fail = [&](std::string message) {
        result.events.clear();
        result.error = ScriptError{lineNo, std::move(message)};
        return result;
    };
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // In a file with CRLF line ends the carriage return would otherwise stick to the last
        // word, and its number or name would be refused.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto w = words(line);
        if (w.empty()) continue;

        auto time = finiteNumber(w[0]);
        if (!time || *time < 0) return fail("expected a time in ms, got '" + std::string(w[0]) + "'");
        if (w.size() < 2) return fail("missing event after the time");
        auto shape = shapes().find(w[1]);
        if (shape == shapes().end())
            return fail("unknown event '" + std::string(w[1]) + "' (down, move, up, tap, drag, key, shot)");
        const Shape& s = shape->second;
        // A count of 0 means one name is wanted instead. The subtraction below cannot wrap, as two
        // words are known to be there; a drag line has 7 words, and 7 - 2 = 5.
        const size_t wanted = s.numbers ? s.numbers : 1;
        if (w.size() - 2 != wanted) return fail(std::string("expected '") + s.usage + "'");

        ScriptEvent e;
        e.kind = s.kind;
        e.timeMs = *time;
        e.line = lineNo;
        if (s.numbers == 0) {
            if (!validName(w[2]))
                return fail("bad name '" + std::string(w[2]) + "' (letters, digits, '_', '-', '.')");
            e.name = std::string(w[2]);
        } else {
            // Sized for the longest row in shapes, drag with 5 numbers; a longer row needs a
            // bigger array.
            double v[5] = {};
            for (size_t i = 0; i < s.numbers; ++i) {
                auto n = finiteNumber(w[2 + i]);
                if (!n)
                    return fail("expected a number, got '" + std::string(w[2 + i]) + "' in '" + s.usage +
                                "'");
                v[i] = *n;
            }
            e.x = float(v[0]), e.y = float(v[1]);
            if (s.kind == ScriptEvent::Kind::Drag) {
                e.x2 = float(v[2]), e.y2 = float(v[3]);
                if (v[4] < 0) return fail("a drag's length in ms cannot be negative");
                if (v[4] > kMaxDragMs) return fail("a drag lasts at most an hour (3600000 ms)");
                e.durationMs = v[4];
            }
        }
        result.events.push_back(std::move(e));
        if (eol == text.size()) break;
    }
    return result;
}

std::string describe(const ScriptError& error, const std::string& fileName) {
    return fileName + ":" + std::to_string(error.line) + ": " + error.message;
}

namespace {

// The k = 1, 2, ... with k frames short of the drag's end.
int64_t dragMoves(double durationMs, double frameMs) {
    if (!(frameMs > 0)) return 0;
    // The small margin leaves out a frame that lands on the end, since the end point gets a move
    // of its own. With 16 ms frames, a 96 ms drag has 5 moves, the last at 80, and a 100 ms drag
    // has 6, the last at 96.
    const double limit = std::min(durationMs, kMaxDragMs) - 1e-6;
    if (limit <= 0) return 0;
    int64_t n = std::max<int64_t>(0, int64_t(std::ceil(limit / frameMs)) - 1);
    // The division may round either way, so the two loops settle n with the same product that
    // actionAt uses for a move's offset.
    while (n > 0 && double(n) * frameMs >= limit)
        --n;
    while (double(n + 1) * frameMs < limit)
        ++n;
    return n;
}

} // namespace

ScriptActions::ScriptActions(std::vector<ScriptEvent> events, double frameMs)
    : events_(std::move(events)), frameMs_(frameMs) {
    using K = ScriptEvent::Kind;
    streams_.reserve(events_.size());
    std::vector<Due> due;
    due.reserve(events_.size());
    // std::greater puts the smallest Due on top, the one to play next. The reserved space is
    // enough throughout, as a stream has at most one entry queued.
    due_ = decltype(due_)(std::greater<Due>(), std::move(due));
    for (const ScriptEvent& e : events_) {
        Stream s;
        switch (e.kind) {
        case K::Down:
        case K::Move:
        case K::Up:
        case K::Shot:
            s.count = 1;
            break;
        case K::Tap:
        case K::Key:
            s.count = 2;
            break;
        case K::Drag:
            s.moves = dragMoves(e.durationMs, frameMs);
            s.count = s.moves + 3; // down, the moves, the move onto the end point, up
            break;
        }
        remaining_ += s.count;
        if (e.kind == K::Shot) ++remainingShots_;
        // streams_.size() is the index this stream is about to get, so this must run before the
        // push_back; events_ and streams_ share their indexes.
        due_.push({e.timeMs, streams_.size()}); // every event starts at its own time
        streams_.push_back(s);
    }
    refresh();
}

ScriptAction ScriptActions::actionAt(size_t stream) const {
    using K = ScriptEvent::Kind;
    const Stream& s = streams_[stream];
    const ScriptEvent& e = events_[stream];
    ScriptAction a;
    a.timeMs = e.timeMs;
    a.x = e.x, a.y = e.y;
    auto touch = [&](TouchPhase phase) {
        a.kind = ScriptAction::Kind::Touch;
        a.phase = phase;
    };
    switch (e.kind) {
    case K::Down:
        touch(TouchPhase::Began);
        break;
    case K::Move:
        touch(TouchPhase::Moved);
        break;
    case K::Up:
        touch(TouchPhase::Ended);
        break;
    case K::Tap:
        touch(s.step == 0 ? TouchPhase::Began : TouchPhase::Ended);
        // The release comes one frame after the press: with 16 ms frames, a tap at 500 ends at
        // 516.
        if (s.step == 1) a.timeMs += frameMs_;
        break;
    case K::Drag:
        if (s.step == 0) {
            touch(TouchPhase::Began);
        } else if (s.step <= s.moves) {
            touch(TouchPhase::Moved);
            // Computed from the step rather than summed, so rounding does not build up. Moves
            // exist only for a duration above zero, so the division below has no zero to meet.
            // Step 3 of a 100 ms drag with 16 ms frames is 48 ms in, 0.48 of the way.
            const double offset = double(s.step) * frameMs_;
            const float f = float(offset / e.durationMs);
            a.timeMs += offset;
            a.x = e.x + (e.x2 - e.x) * f;
            a.y = e.y + (e.y2 - e.y) * f;
        } else {
            // With 6 moves, step 7 moves onto the exact end point and step 8 lifts there, both at
            // the drag's full length.
            touch(s.step == s.moves + 1 ? TouchPhase::Moved : TouchPhase::Ended);
            a.timeMs += e.durationMs;
            a.x = e.x2, a.y = e.y2;
        }
        break;
    case K::Key:
        a.kind = s.step == 0 ? ScriptAction::Kind::KeyDown : ScriptAction::Kind::KeyUp;
        a.name = e.name;
        break;
    case K::Shot:
        a.kind = ScriptAction::Kind::Shot;
        a.name = e.name;
        break;
    }
    return a;
}

void ScriptActions::refresh() {
    current_.reset();
    if (!due_.empty()) current_ = actionAt(due_.top().stream);
}

void ScriptActions::pop() {
    if (due_.empty()) return;
    const size_t index = due_.top().stream;
    due_.pop();
    --remaining_;
    // current_ still describes the action just popped, as refresh has not run yet.
    if (current_->kind == ScriptAction::Kind::Shot) --remainingShots_;
    Stream& s = streams_[index];
    // The step goes up first, so actionAt gives the time of the following action; a finished
    // stream is not queued again.
    if (++s.step < s.count) due_.push({actionAt(index).timeMs, index});
    refresh();
}

} // namespace engine::sim
