/*
 * Drives scene changes through a Runtime and checks which scene callbacks run, in what order and
 * at what moment. The fixture registers three scenes whose factories build recording scenes; these
 * all write to one shared log, and the fixture keeps a pointer to the latest scene made under each
 * name. A change without effect is complete when gotoScene returns, while a fade needs the clock
 * to be advanced through its two halves. Tests often clear the log between changes so that the
 * next comparison covers one change only.
 */
#include "engine/Display.hpp"
#include "engine/Runtime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

using Log = std::vector<std::string>;

// Writes every lifecycle call to the log as "name.event" before running the optional hook, so
// whatever a hook triggers is logged after the call that triggered it.
class RecordingScene : public Scene {
public:
    RecordingScene(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void create(const nlohmann::json& params) override {
        // With {"n": 7} scene "a" logs "a.create7", otherwise plain "a.create". A null params
        // value is fine, because contains then gives false.
        log_.push_back(name_ + ".create" +
                       (params.contains("n") ? std::to_string(params["n"].get<int>()) : ""));
        newRect(view(), 0, 0, 10, 10);
    }
    void show(ScenePhase phase, const nlohmann::json&) override {
        log_.push_back(name_ + ".show." + toString(phase));
        if (onShow) onShow(phase);
    }
    void hide(ScenePhase phase) override {
        log_.push_back(name_ + ".hide." + toString(phase));
        if (onHide) onHide(phase);
    }
    void destroy() override { log_.push_back(name_ + ".destroy"); }
    // Empty unless a test sets them, hence the checks before each call.
    std::function<void(ScenePhase)> onShow, onHide;

private:
    std::string name_;
    Log& log_;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only factories are stored here; no scene exists until it is first visited. Capturing the
        // name as a pointer is sound because it points to a string literal.
        for (const char* name : {"a", "b", "c"})
            rt.scenes().registerScene(name, [this, name] {
                auto s = std::make_unique<RecordingScene>(name, log);
                // A borrowed pointer: ownership leaves with the returned unique_ptr. It dangles
                // once the scene is destroyed, and is replaced if the scene is made again.
                made[name] = s.get();
                return s;
            });
    }
    SceneOptions fade(double ms) { return SceneOptions{SceneEffect::Fade, ms, {}}; }
    Runtime rt;
    Log log;
    std::map<std::string, RecordingScene*> made;
};

TEST_F(SceneTest, ChangeWithoutEffectRunsWholeInTheCall) {
    // The 400 ms has no bearing without an effect: all three events are logged with no advance of
    // the clock.
    rt.gotoScene("a", SceneOptions{SceneEffect::None, 400, {{"n", 7}}});
    EXPECT_EQ(log, (Log{"a.create7", "a.show.will", "a.show.did"}));
    EXPECT_EQ(rt.scenes().getSceneName("current"), "a");
    EXPECT_TRUE(made["a"]->view().isOnStage());
    log.clear();
    rt.gotoScene("b");
    // The old scene is completely hidden before the new one is even created.
    EXPECT_EQ(log, (Log{"a.hide.will", "a.hide.did", "b.create", "b.show.will", "b.show.did"}));
    EXPECT_FALSE(made["a"]->view().isOnStage());
    EXPECT_EQ(rt.scenes().getSceneName("previous"), "a");
}

TEST_F(SceneTest, FadeRunsItsHandlersAtTheStartHalfAndEnd) {
    rt.gotoScene("a");
    log.clear();
    rt.gotoScene("b", fade(300));
    EXPECT_EQ(log, (Log{"a.hide.will"}));
    // The reference stays usable after the change because a hidden scene is kept, not destroyed.
    Group& oldView = made["a"]->view();
    // Each half of the 300 ms fade lasts 150 ms, so 75 ms takes the old view from 1 to 0.5. The
    // next 74 ms end at 149, one short of the half, and must log nothing.
    rt.advance(75);
    EXPECT_FLOAT_EQ(oldView.alpha(), 0.5f);
    EXPECT_TRUE(rt.scenes().isTransitioning());
    rt.advance(74);
    EXPECT_EQ(log.size(), 1u);
    rt.advance(1); // 150 ms: the half
    EXPECT_EQ(log, (Log{"a.hide.will", "a.hide.did", "b.create", "b.show.will"}));
    EXPECT_FALSE(oldView.isOnStage());
    EXPECT_FLOAT_EQ(oldView.alpha(), 1); // ready to be shown again
    Group& newView = made["b"]->view();
    EXPECT_FLOAT_EQ(newView.alpha(), 0);
    // 225 ms in all, midway through the second half, in which the new view rises from 0 to 1.
    rt.advance(75);
    EXPECT_FLOAT_EQ(newView.alpha(), 0.5f);
    rt.advance(74);
    EXPECT_EQ(log.size(), 4u);
    rt.advance(1);
    EXPECT_EQ(log.back(), "b.show.did");
    EXPECT_FLOAT_EQ(newView.alpha(), 1);
    EXPECT_FALSE(rt.scenes().isTransitioning());
}

TEST_F(SceneTest, TouchesAreBlockedDuringAFadeUnlessFocused) {
    rt.gotoScene("a");
    int touches = 0;
    auto c = rt.addTouchListener([&](const TouchEvent&) { return ++touches, true; });
    rt.gotoScene("b", fade(100));
    // Falls inside the fade and is withheld. The same touch after the full 100 ms is delivered,
    // which leaves the count at one.
    rt.touch(TouchEvent{TouchPhase::Began, 5, 5});
    rt.advance(100);
    rt.touch(TouchEvent{TouchPhase::Began, 5, 5});
    EXPECT_EQ(touches, 1);
}

TEST_F(SceneTest, HiddenScenesStayUntilRemoved) {
    rt.gotoScene("a");
    rt.gotoScene("b");
    rt.gotoScene("a");
    // "a" was kept while hidden: shown again without a second create.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.create"), 1);
    log.clear();
    rt.scenes().removeHidden();
    EXPECT_EQ(log, (Log{"b.destroy"}));
    EXPECT_FALSE(rt.scenes().isCreated("b"));
    EXPECT_TRUE(rt.scenes().isCreated("a"));
    rt.scenes().removeScene("a"); // the current scene stays
    EXPECT_TRUE(rt.scenes().isCreated("a"));
    log.clear();
    rt.gotoScene("b");
    // Entries 0 and 1 are the hide events of "a". A create at index 2 shows that "b" was built
    // afresh after its removal.
    EXPECT_EQ(log[2], "b.create");
}

TEST_F(SceneTest, GoingToTheCurrentSceneHidesAndShowsItAgain) {
    rt.gotoScene("a");
    log.clear();
    rt.gotoScene("a", fade(100));
    rt.advance(100);
    // The scene is hidden and shown like any other, but not created again.
    EXPECT_EQ(log, (Log{"a.hide.will", "a.hide.did", "a.show.will", "a.show.did"}));
    EXPECT_TRUE(made["a"]->view().isOnStage());
    EXPECT_FLOAT_EQ(made["a"]->view().alpha(), 1);
}

TEST_F(SceneTest, AChangeAskedForDuringAFadeFollowsIt) {
    rt.gotoScene("a");
    rt.gotoScene("b", fade(100));
    rt.advance(20);
    rt.gotoScene("c");
    rt.gotoScene("a"); // the last request wins
    // Completes the fade at 100 ms. The waiting change has no effect of its own, so it runs whole
    // within this same call. Only the latest request is kept: "c" is replaced before it is ever
    // created.
    rt.advance(80);
    EXPECT_EQ(rt.scenes().getSceneName(), "a");
    EXPECT_FALSE(rt.scenes().isCreated("c"));
}

TEST_F(SceneTest, ShownSceneMayRemoveHiddenScenesAndChangeFromItsOwnHandler) {
    rt.gotoScene("a");
    rt.gotoScene("b", fade(100));
    // The hook can only be set from here on: before the half, the map would give a null pointer
    // for "b".
    rt.advance(50); // "b" is made at the half
    made["b"]->onShow = [&](ScenePhase p) {
        if (p == ScenePhase::Did) rt.scenes().removeHidden();
    };
    rt.advance(50);
    EXPECT_FALSE(rt.scenes().isCreated("a"));
    // A handler that changes the scene at once: the change runs after the handler.
    made["b"]->onShow = [&](ScenePhase p) {
        if (p == ScenePhase::Will) rt.gotoScene("c");
    };
    // "b" is already current, so this hides and shows it again. Its "will" handler asks for "c",
    // which waits until the running change is through and then completes inside this call.
    rt.gotoScene("b");
    EXPECT_EQ(rt.scenes().getSceneName(), "c");
    EXPECT_EQ(log.back(), "c.show.did");
}

TEST_F(SceneTest, ASceneRemovedFromInsideItsOwnListenerIsDeletedSafelyLater) {
    rt.gotoScene("a");
    RecordingScene* a = made["a"];
    auto button = newRect(a->view(), 50, 50, 20, 20);
    auto conn = button->addTouchListener([&, a](const TouchEvent&) {
        // Hides "a" while its own button's listener is still running. The removal that follows
        // takes "a" off the created scenes at once, but its object has to live until the listener
        // returns.
        rt.gotoScene("b");
        rt.scenes().removeHidden();
        log.push_back(a->sceneName() + " listener ends"); // the scene object is still alive here
        return true;
    });
    rt.touch(TouchEvent{TouchPhase::Began, 50, 50});
    EXPECT_EQ(log.back(), "a listener ends");
    EXPECT_FALSE(rt.scenes().isCreated("a"));
    rt.step();
}

TEST_F(SceneTest, ASceneTimersEndWhenItHidesOrIsDestroyed) {
    int ticks = 0;
    Timer engineWide = rt.performWithDelay(
        10, [&] { ++ticks; }, 0);
    rt.gotoScene("a");
    // Belongs to the scene, unlike the timer above with the same settings, which has to survive
    // the change.
    Timer atOnce = made["a"]->timers().performWithDelay(
        10, [&] { ++ticks; }, 0);
    rt.runFor(50);
    rt.gotoScene("b"); // no effect
    EXPECT_FALSE(atOnce.active());
    EXPECT_TRUE(engineWide.active());

    // A fade: the timer stops as the change starts, right after the scene's hide "will".
    Timer faded = made["b"]->timers().performWithDelay(
        10, [&] { ++ticks; }, 0);
    // Captures the timer by reference to read its state at the very moment of the callback: still
    // running there, yet stopped by the time gotoScene returns.
    made["b"]->onHide = [&](ScenePhase p) {
        if (p == ScenePhase::Will) log.push_back(faded.active() ? "running at hide.will" : "stopped");
    };
    rt.gotoScene("a", fade(300));
    EXPECT_EQ(log.back(), "running at hide.will");
    EXPECT_FALSE(faded.active());
    // With the engine-wide timer gone, only a scene timer that wrongly survived could raise the
    // count during the next 500 ms, which also see the 300 ms fade to its end.
    engineWide.cancel();
    const int before = ticks;
    rt.runFor(500);
    EXPECT_EQ(ticks, before);

    // A hidden scene that is destroyed takes the timers it started meanwhile with it.
    Timer hidden = made["b"]->timers().performWithDelay(100, [&] { ++ticks; });
    rt.scenes().removeHidden();
    EXPECT_FALSE(hidden.active());
    EXPECT_EQ(rt.timers().pending(), 0u);
}

TEST_F(SceneTest, ChangeListenersHearAChangeAtItsStartAfterTheOldSceneWillHide) {
    std::vector<std::string> heard;
    ScopedConnection c = rt.scenes().addChangeListener([&](const SceneChange& change) {
        heard.push_back(change.from + ">" + change.to + ":" + change.params.dump());
        log.push_back("heard");
    });
    rt.gotoScene("a");
    // The first change has no scene to hide, so the listener is heard before anything else.
    EXPECT_EQ(log, (Log{"heard", "a.create", "a.show.will", "a.show.did"}));
    log.clear();
    rt.gotoScene("b", SceneOptions{SceneEffect::Fade, 300, {{"n", 2}}});
    // The listener is told inside the gotoScene call, not at the half of the fade, when the scenes
    // are swapped.
    EXPECT_EQ(log, (Log{"a.hide.will", "heard"}));
    rt.advance(300);
    EXPECT_EQ(log, (Log{"a.hide.will", "heard", "a.hide.did", "b.create2", "b.show.will", "b.show.did"}));
    log.clear();
    rt.gotoScene("c");
    EXPECT_EQ(log, (Log{"b.hide.will", "heard", "b.hide.did", "c.create", "c.show.will", "c.show.did"}));
    // With no scene before it, from is empty; params that were not given print as null.
    EXPECT_EQ(heard, (std::vector<std::string>{">a:null", "a>b:{\"n\":2}", "b>c:null"}));
}

TEST_F(SceneTest, UnknownSceneIsAnError) {
    // An unregistered name throws from the call itself, with no step needed.
    EXPECT_THROW(rt.gotoScene("nowhere"), std::invalid_argument);
}

} // namespace
