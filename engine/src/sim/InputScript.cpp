#include "engine/sim/InputScript.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/sim/Options.hpp"

namespace engine::sim {

namespace {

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

std::vector<ScriptAction> expandScript(const std::vector<ScriptEvent>& events, double frameMs) {
    using K = ScriptEvent::Kind;
    std::vector<ScriptAction> out;
    auto touch = [&](double t, TouchPhase phase, float x, float y) {
        ScriptAction a;
        a.kind = ScriptAction::Kind::Touch;
        a.timeMs = t;
        a.phase = phase;
        a.x = x, a.y = y;
        out.push_back(a);
    };
    auto named = [&](double t, ScriptAction::Kind kind, const std::string& name) {
        ScriptAction a;
        a.kind = kind;
        a.timeMs = t;
        a.name = name;
        out.push_back(a);
    };
    for (const ScriptEvent& e : events) {
        switch (e.kind) {
        case K::Down:
            touch(e.timeMs, TouchPhase::Began, e.x, e.y);
            break;
        case K::Move:
            touch(e.timeMs, TouchPhase::Moved, e.x, e.y);
            break;
        case K::Up:
            touch(e.timeMs, TouchPhase::Ended, e.x, e.y);
            break;
        case K::Tap:
            touch(e.timeMs, TouchPhase::Began, e.x, e.y);
            touch(e.timeMs + frameMs, TouchPhase::Ended, e.x, e.y);
            break;
        case K::Drag: {
            touch(e.timeMs, TouchPhase::Began, e.x, e.y);
            for (int k = 1; frameMs > 0 && k * frameMs < e.durationMs - 1e-6; ++k) {
                const float f = float(k * frameMs / e.durationMs);
                touch(e.timeMs + k * frameMs, TouchPhase::Moved, e.x + (e.x2 - e.x) * f,
                      e.y + (e.y2 - e.y) * f);
            }
            touch(e.timeMs + e.durationMs, TouchPhase::Moved, e.x2, e.y2);
            touch(e.timeMs + e.durationMs, TouchPhase::Ended, e.x2, e.y2);
            break;
        }
        case K::Key:
            named(e.timeMs, ScriptAction::Kind::KeyDown, e.name);
            named(e.timeMs, ScriptAction::Kind::KeyUp, e.name);
            break;
        case K::Shot:
            named(e.timeMs, ScriptAction::Kind::Shot, e.name);
            break;
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.timeMs < b.timeMs; });
    return out;
}

} // namespace engine::sim
