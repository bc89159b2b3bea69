/*
 * Tests the path from script text to timed input. The parser turns text into events, one per
 * meaningful line, or into an error carrying a line number. ScriptActions then expands those
 * events for a given frame length into touches, key presses and shots, handed out in time order
 * through next() and pop(). The long drag also checks the counts that are reported before and
 * after playback.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/sim/InputScript.hpp"

namespace {

using namespace engine::sim;
using engine::TouchPhase;
using ::testing::HasSubstr;
using K = ScriptEvent::Kind;

// Drains the whole expansion into a vector. Each action is copied before pop() moves on, so the
// results don't depend on the queue. Fine for short scripts; a long drag would yield one entry per
// frame.
std::vector<ScriptAction> allActions(const ParsedScript& s, double frameMs) {
    ScriptActions actions(s.events, frameMs);
    std::vector<ScriptAction> out;
    for (; actions.next(); actions.pop())
        out.push_back(*actions.next());
    return out;
}

TEST(InputScript, GoodLines) {
    // The columns after the line are the expected event fields. Those a kind doesn't use are
    // expected to be zero or empty, so a value leaking into the wrong field fails too.
    struct Case {
        const char* line;
        K kind;
        double time;
        float x, y, x2, y2;
        double duration;
        const char* name;
    };
    // Besides one row per kind, these cover fractional times, exponents (1e2 is 100), tabs and
    // extra blanks, a trailing comment and a carriage return left by Windows line endings.
    const Case cases[] = {
        {"0 down 10 20", K::Down, 0, 10, 20, 0, 0, 0, ""},
        {"16.5 move -3.25 1e2", K::Move, 16.5, -3.25, 100, 0, 0, 0, ""},
        {"100 up 10 20", K::Up, 100, 10, 20, 0, 0, 0, ""},
        {"  250\ttap   160 240  ", K::Tap, 250, 160, 240, 0, 0, 0, ""},
        {"300 drag 160 300 160 100 200", K::Drag, 300, 160, 300, 160, 100, 200, ""},
        {"400 key back # leave", K::Key, 400, 0, 0, 0, 0, 0, "back"},
        {"500 shot menu-1.final\r", K::Shot, 500, 0, 0, 0, 0, 0, "menu-1.final"},
    };
    for (const Case& c : cases) {
        ParsedScript s = parseInputScript(c.line);
        ASSERT_FALSE(s.error) << c.line << ": " << s.error->message;
        ASSERT_EQ(s.events.size(), 1u) << c.line;
        const ScriptEvent& e = s.events[0];
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_DOUBLE_EQ(e.timeMs, c.time) << c.line;
        EXPECT_FLOAT_EQ(e.x, c.x) << c.line;
        EXPECT_FLOAT_EQ(e.y, c.y) << c.line;
        EXPECT_FLOAT_EQ(e.x2, c.x2) << c.line;
        EXPECT_FLOAT_EQ(e.y2, c.y2) << c.line;
        EXPECT_DOUBLE_EQ(e.durationMs, c.duration) << c.line;
        EXPECT_EQ(e.name, c.name) << c.line;
    }
}

TEST(InputScript, BadLines) {
    struct Case {
        const char* line;
        const char* mentions;
    };
    // The second column is text the message has to contain. 1e300 is a finite double, so it
    // reaches the limit of 3600000 ms and fails there, while 1e400 doesn't fit a double and is
    // reported as a bad number. 3600000.5 sits just past the limit.
    const Case cases[] = {
        {"down 10 20", "time"},
        {"-5 tap 1 2", "time"},
        {"abc tap 1 2", "'abc'"},
        {"100", "missing event"},
        {"100 press 1 2", "unknown event 'press'"},
        {"100 tap 1", "tap X Y"},
        {"100 tap 1 2 3", "tap X Y"},
        {"100 tap one 2", "'one'"},
        {"100 tap nan 2", "'nan'"},
        {"100 drag 1 2 3 4", "drag X1 Y1 X2 Y2 MS"},
        {"100 drag 1 2 3 4 -10", "negative"},
        {"100 drag 1 2 3 4 3600000.5", "at most an hour"},
        {"100 drag 1 2 3 4 1e10", "at most an hour"},
        {"100 drag 1 2 3 4 1e300", "at most an hour"},
        {"100 drag 1 2 3 4 1e400", "'1e400'"},
        {"1e400 tap 1 2", "'1e400'"},
        {"100 tap inf 2", "'inf'"},
        {"100 key", "key NAME"},
        {"100 key a b", "key NAME"},
        {"100 shot ../escape", "bad name"},
        {"100 shot .hidden", "bad name"},
        {"100 shot a/b", "bad name"},
    };
    for (const Case& c : cases) {
        ParsedScript s = parseInputScript(c.line);
        ASSERT_TRUE(s.error) << c.line;
        EXPECT_EQ(s.error->line, 1) << c.line;
        EXPECT_THAT(s.error->message, HasSubstr(c.mentions)) << c.line;
        // A failed parse hands back no events, so a caller can't play half a script.
        EXPECT_TRUE(s.events.empty());
    }
}

TEST(InputScript, CommentsBlankLinesAndLineNumbers) {
    const char* text = "# a script\n"
                       "\n"
                       "100 tap 1 2   # first\n"
                       "   \n"
                       "200 key a\n"
                       "300 tapp 1 2\n"
                       "400 key b\n";
    ParsedScript s = parseInputScript(text);
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->line, 6);
    EXPECT_EQ(describe(*s.error, "play.txt"), "play.txt:6: " + s.error->message);

    ParsedScript good = parseInputScript("# only\n100 tap 1 2\n\n200 key a");
    ASSERT_FALSE(good.error);
    ASSERT_EQ(good.events.size(), 2u);
    EXPECT_EQ(good.events[0].line, 2);
    EXPECT_EQ(good.events[1].line, 4);
    EXPECT_TRUE(parseInputScript("").events.empty());
}

TEST(InputScript, ExpansionOrdersActionsInTime) {
    const double frame = 1000.0 / 60;
    ParsedScript s = parseInputScript("100 drag 0 0 100 50 50\n"
                                      "100 shot during\n"
                                      "0 tap 5 6\n"
                                      "500 key back\n");
    ASSERT_FALSE(s.error);
    auto actions = allActions(s, frame);

    using A = ScriptAction::Kind;
    // Guards the fixed indexes below, which would otherwise read past the end of a short vector.
    ASSERT_GE(actions.size(), 4u);
    EXPECT_EQ(actions[0].phase, TouchPhase::Began); // the tap, though written last
    EXPECT_DOUBLE_EQ(actions[0].timeMs, 0);
    EXPECT_EQ(actions[1].phase, TouchPhase::Ended);
    EXPECT_DOUBLE_EQ(actions[1].timeMs, frame) << "a tap lifts one frame later";
    EXPECT_FLOAT_EQ(actions[1].x, 5);

    // The drag: down, moves every frame along the line, a last move onto the end point, up.
    EXPECT_EQ(actions[2].phase, TouchPhase::Began);
    EXPECT_EQ(actions[3].kind, A::Shot) << "same time as the drag's start: the file's order";
    std::vector<ScriptAction> drag;
    // The time limit leaves out the tap, whose touches fall at 0 and about 16.7 ms.
    for (auto& a : actions)
        if (a.kind == A::Touch && a.timeMs >= 100) drag.push_back(a);
    // A frame lasts 16.67 ms, so the third one lands on the end of the 50 ms drag. It must not add
    // a move beside the final one, hence five touches and not six.
    ASSERT_EQ(drag.size(), 5u); // down, moves at 16.7 and 33.3, the end move at 50, up
    EXPECT_NEAR(drag[1].timeMs, 100 + frame, 1e-9);
    // One frame is a third of the drag, so x is about 33.3 of 100 and y about 16.7 of 50.
    EXPECT_NEAR(drag[1].x, 100 * frame / 50, 1e-3);
    EXPECT_NEAR(drag[1].y, 50 * frame / 50, 1e-3);
    EXPECT_EQ(drag[3].phase, TouchPhase::Moved);
    EXPECT_DOUBLE_EQ(drag[3].timeMs, 150);
    EXPECT_FLOAT_EQ(drag[3].x, 100);
    EXPECT_FLOAT_EQ(drag[3].y, 50);
    EXPECT_EQ(drag[4].phase, TouchPhase::Ended);
    EXPECT_DOUBLE_EQ(drag[4].timeMs, 150);
    for (size_t i = 1; i < actions.size(); ++i)
        EXPECT_LE(actions[i - 1].timeMs, actions[i].timeMs);

    // A key line expands to a down and an up, and at 500 ms they come after everything else.
    EXPECT_EQ(actions[actions.size() - 2].kind, A::KeyDown);
    EXPECT_EQ(actions.back().kind, A::KeyUp);
    EXPECT_EQ(actions.back().name, "back");
}

TEST(InputScript, AnHourLongDragIsPlayedFrameByFrameWithoutBeingSpelledOut) {
    const double frame = 1000.0 / 60;
    ParsedScript s = parseInputScript("0 drag 0 0 3600 0 3600000\n"
                                      "1000 shot early\n"
                                      "3600000 key back\n");
    ASSERT_FALSE(s.error) << s.error->message;
    ScriptActions actions(s.events, frame);
    // 3600000 ms at 60 frames a second is 216000 frames; the last coincides with the end of the
    // drag and is covered by the end move, which leaves 215999.
    const int64_t moves = 215999; // every frame short of the end
    // In order: the touch down, the moves, the end move and the lift, the shot, and the key's down
    // and up.
    EXPECT_EQ(actions.remaining(), 1 + moves + 2 + 1 + 2);
    EXPECT_EQ(actions.remainingShots(), 1);
    EXPECT_TRUE(actions.hasShots());

    // Played through in order: the shot falls between the moves of its moment.
    int64_t played = 0;
    double last = -1;
    std::optional<ScriptAction> shot, lastMove;
    for (; actions.next(); actions.pop(), ++played) {
        const ScriptAction& a = *actions.next();
        ASSERT_GE(a.timeMs, last);
        last = a.timeMs;
        if (a.kind == ScriptAction::Kind::Shot) shot = a;
        // Leaves out the end move at exactly 3600000 ms, so lastMove is the last one placed by the
        // frame step.
        if (a.kind == ScriptAction::Kind::Touch && a.phase == TouchPhase::Moved && a.timeMs < 3600000)
            lastMove = a;
    }
    EXPECT_EQ(played, 1 + moves + 2 + 1 + 2);
    EXPECT_EQ(actions.remaining(), 0);
    EXPECT_EQ(actions.remainingShots(), 0);
    ASSERT_TRUE(shot && lastMove);
    EXPECT_DOUBLE_EQ(shot->timeMs, 1000);
    // Checked against frame count times frame length, with a tolerance so tight that rounding
    // errors piling up over 215999 steps would show.
    EXPECT_NEAR(lastMove->timeMs, moves * frame, 1e-6);
    EXPECT_NEAR(lastMove->x, 3600 * moves * frame / 3600000, 1e-2);
}

} // namespace
