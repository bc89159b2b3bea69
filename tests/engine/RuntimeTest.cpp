/*
 * Drives a Runtime by hand and checks what its callbacks see. step, advance and runFor move the
 * engine's clock, so timers, transitions and frame events fall at times the tests can work out
 * beforehand, while keys, touches and system or network events are handed in directly. Most tests
 * have listeners append to a local log or counter and then compare it, which checks order as well
 * as content. The suspension tests rest on there being two clocks, the app's and the device's, of
 * which only the app's stops.
 */
#include "engine/Runtime.hpp"
#include "engine/Digest.hpp"
#include "engine/Display.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace engine;

// The callbacks are registered in another order than the expected one, with the post last, so the
// order in the log comes from the step itself.
TEST(Runtime, StepRunsPostedTasksTimersTransitionsThenTheFrameEvent) {
    Runtime rt;
    std::vector<std::string> log;
    auto rect = newRect(rt.stage().root(), 0, 0, 10, 10);
    Timer t = rt.performWithDelay(10, [&] { log.push_back("timer"); });
    rt.to(rect, TransitionParams{.x = 1, .time = 10, .onComplete = [&] { log.push_back("transition"); }});
    auto frame =
        rt.addFrameListener([&](const FrameEvent& e) { log.push_back("frame " + std::to_string(e.frame)); });
    rt.post([&] { log.push_back("posted"); });
    // Timer and transition are both due at exactly 10 ms, so this one advance must bring
    // everything.
    rt.advance(10);
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "timer", "transition", "frame 1"}));
}

TEST(Runtime, FrameEventsCarryTheTimeAtSixtyFramesASecond) {
    Runtime rt;
    std::vector<double> times;
    auto frame = rt.addFrameListener([&](const FrameEvent& e) { times.push_back(e.timeMs); });
    rt.runFor(1000);
    ASSERT_EQ(times.size(), 60u);
    // A frame carries the time at the end of its interval: the first says 16.67 ms, not 0, and the
    // sixtieth 1000 ms.
    EXPECT_NEAR(times.front(), 1000.0 / 60, 1e-9);
    EXPECT_NEAR(times.back(), 1000, 1e-6);
    frame.disconnect();
    rt.step();
    EXPECT_EQ(times.size(), 60u);
}

TEST(Runtime, TheConfiguredFrameRateSetsTheFrameInterval) {
    RuntimeConfig config;
    config.app = AppConfig{};
    config.app->fps = 30;
    Runtime rt(std::move(config));
    std::vector<double> times;
    auto frame = rt.addFrameListener([&](const FrameEvent& e) { times.push_back(e.timeMs); });
    int fired = 0;
    // Timers run before the frame event of the same step, so the frame in progress is not in times
    // yet. At 30 frames a second two frames are logged when the timer fires, and adding one gives
    // 3.
    Timer t = rt.performWithDelay(100, [&] { fired = int(times.size()) + 1; });
    rt.runFor(1000);
    ASSERT_EQ(times.size(), 30u);
    EXPECT_NEAR(times[0], 1000.0 / 30, 1e-9);
    EXPECT_NEAR(times[1], 2000.0 / 30, 1e-9);
    EXPECT_EQ(fired, 3); // due at 100 ms: the third frame, not the sixth
}

TEST(Runtime, HandledErrorsEndOnlyTheCallbackThatRaisedThem) {
    Runtime rt;
    std::vector<std::string> errors;
    // Returning true marks the error as handled, which keeps the run going; the comma expression
    // records the message first.
    auto handler =
        rt.addUnhandledErrorListener([&](const ErrorEvent& e) { return errors.push_back(e.message), true; });
    int frames = 0;
    auto bad = rt.addFrameListener([](const FrameEvent&) { throw std::runtime_error("frame failed"); });
    auto good = rt.addFrameListener([&](const FrameEvent&) { ++frames; });
    auto rect = newRect(rt.stage().root(), 50, 50, 10, 10);
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void, which does not fit a listener that must return bool.
    auto touchConn =
        rect->addTouchListener([](const TouchEvent&) -> bool { throw std::logic_error("touch failed"); });
    auto keyConn = rt.addKeyListener([](const KeyEvent&) -> bool { throw std::runtime_error("key failed"); });
    Timer t = rt.performWithDelay(1, [] { throw std::runtime_error("timer failed"); });
    rt.post([] { throw std::runtime_error("task failed"); });
    rt.step();
    rt.touch(TouchEvent{TouchPhase::Began, 50, 50});
    EXPECT_TRUE(rt.key(KeyEvent{"a"})); // a raising listener has ended the key's offer
    rt.step();
    // The first step raises the task, timer and frame errors in its usual order, then come the
    // touch and the key. The second step adds only "frame failed": a listener that threw stays
    // connected, while the task and the timer have had their single run.
    EXPECT_EQ(errors, (std::vector<std::string>{"task failed", "timer failed", "frame failed", "touch failed",
                                                "key failed", "frame failed"}));
    // The good listener comes after the throwing one and still ran in both steps.
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(rt.stopped());
}

TEST(Runtime, AnUnhandledErrorStopsTheRun) {
    Runtime rt;
    // A listener that returns false declines the error, which then counts as unhandled just as if
    // nobody had listened.
    auto declines = rt.addUnhandledErrorListener([](const ErrorEvent&) { return false; });
    int frames = 0;
    auto counter = rt.addFrameListener([&](const FrameEvent&) { ++frames; });
    // Due at 20 ms, between the first frame at 16.67 ms and the second at 33.33 ms. The second
    // step therefore raises the error from its timers, before its frame event, and the count stays
    // at 1.
    Timer t = rt.performWithDelay(20, [] { throw std::runtime_error("fatal"); });
    testing::internal::CaptureStderr();
    rt.runFor(100);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(rt.stopped());
    EXPECT_EQ(rt.errors().stopMessage(), "fatal");
    EXPECT_NE(err.find("fatal"), std::string::npos);
    EXPECT_EQ(frames, 1); // nothing of the step that raised it runs after the error
    // A stopped runtime ignores further steps, so the frame count must not move.
    rt.step();
    EXPECT_EQ(frames, 1);
}

TEST(Runtime, PostedTasksFromOtherThreadsRunOnTheEngineThreadInOrder) {
    Runtime rt;
    // Filled without a lock: the posting threads only pass a reference along, and the tasks that
    // write to it run inside step on one thread.
    std::vector<int> seen;
    const auto engineThread = std::this_thread::get_id();
    bool allOnEngineThread = true;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&rt, &seen, &allOnEngineThread, engineThread, t] {
            for (int i = 0; i < 100; ++i)
                rt.post([&seen, &allOnEngineThread, engineThread, t, i] {
                    allOnEngineThread = allOnEngineThread && std::this_thread::get_id() == engineThread;
                    // The number encodes thread and position: 2057 is task 57 of thread 2, and v /
                    // 1000 gives the thread back below.
                    seen.push_back(t * 1000 + i);
                });
        });
    }
    for (auto& th : threads)
        th.join();
    // Posting alone runs nothing, even after the threads have finished; the tasks wait for the
    // next step.
    EXPECT_TRUE(seen.empty());
    rt.step();
    ASSERT_EQ(seen.size(), 400u);
    EXPECT_TRUE(allOnEngineThread);
    // How the four threads interleave is left open, so only the order within each one is checked.
    for (int t = 0; t < 4; ++t) { // each thread's tasks keep their order
        int last = -1;
        for (int v : seen)
            if (v / 1000 == t) {
                EXPECT_GT(v, last);
                last = v;
            }
    }
}

TEST(Runtime, KeysAreTakenByTheFirstListenerThatWantsThem) {
    Runtime rt;
    std::vector<std::string> log;
    // This listener takes only "a" by returning true, which ends the offer; "back" goes on to the
    // second listener.
    auto first = rt.addKeyListener(
        [&](const KeyEvent& e) { return log.push_back("first " + e.keyName), e.keyName == "a"; });
    auto second =
        rt.addKeyListener([&](const KeyEvent& e) { return log.push_back("second " + e.keyName), false; });
    EXPECT_TRUE(rt.key(KeyEvent{"a", KeyPhase::Down}));
    EXPECT_FALSE(rt.key(KeyEvent{"back", KeyPhase::Down})); // nobody took it: the system's turn
    EXPECT_EQ(log, (std::vector<std::string>{"first a", "first back", "second back"}));

    // What the device shows over the app hears keys first, even when it started listening last.
    bool deviceTakes = true;
    auto device = rt.addDeviceKeyListener(
        [&](const KeyEvent& e) { return log.push_back("device " + e.keyName), deviceTakes; });
    // With deviceTakes set, the key stops at the device listener and the app's listeners hear
    // nothing. Once it declines, the same key passes through all three, and key returns false
    // since none took it.
    log.clear();
    EXPECT_TRUE(rt.key(KeyEvent{"back", KeyPhase::Down}));
    deviceTakes = false;
    EXPECT_FALSE(rt.key(KeyEvent{"back", KeyPhase::Down}));
    EXPECT_EQ(log, (std::vector<std::string>{"device back", "device back", "first back", "second back"}));
}

TEST(Runtime, ApplicationAndNetworkEventsReachTheirListeners) {
    Runtime rt;
    std::vector<std::string> log;
    auto sys = rt.addSystemListener(
        [&](const SystemEvent& e) { log.push_back("system " + std::to_string(int(e.type))); });
    // The state has three values: an empty optional means that it is not known whether there is a
    // connection, which is different from being offline.
    auto net = rt.addNetworkListener(
        [&](std::optional<bool> c) { log.push_back(c ? (*c ? "online" : "offline") : "unknown"); });
    rt.systemEvent(SystemEvent{SystemEventType::ApplicationResume});
    rt.setNetworkConnected(false);
    rt.setNetworkConnected(false); // no change, no event
    rt.setNetworkConnected(std::nullopt);
    // The 2 is the numeric value of ApplicationResume, so reordering that enum changes this text.
    // No step has run, so these events reach their listeners at once.
    EXPECT_EQ(log, (std::vector<std::string>{"system 2", "offline", "unknown"}));
    EXPECT_FALSE(rt.networkConnected().has_value());
}

TEST(Runtime, WhileSuspendedTheAppStandsStillAndTheDeviceGoesOn) {
    RuntimeConfig config;
    config.clockStartEpochSeconds = 1600000000;
    Runtime rt(std::move(config));
    std::vector<std::string> log;
    auto sys = rt.addSystemListener([&](const SystemEvent& e) {
        log.push_back(e.type == SystemEventType::ApplicationSuspend ? "suspend" : "resume");
    });
    int ticks = 0, frames = 0;
    // With 0 as its last argument the timer repeats, here at 1000 ms and 2000 ms of the app's
    // time.
    Timer tick = rt.performWithDelay(
        1000, [&] { ++ticks; }, 0);
    auto frame = rt.addFrameListener([&](const FrameEvent&) { ++frames; });
    auto rect = newRect(rt.stage().root(), 0, 0, 10, 10);
    rt.to(rect, TransitionParams{.x = 100, .time = 2000});
    rt.runFor(1500);
    ASSERT_EQ(ticks, 1);

    // Each call returns a hold of its own, and the app stays suspended until the last one is
    // released. Only the first hold sends the suspend event and only the last release sends the
    // resume.
    Suspension ad = rt.suspend();
    Suspension minimised = rt.suspend(); // a second hold sends nothing more
    EXPECT_EQ(log, (std::vector<std::string>{"suspend"}));
    bool deviceTimerFired = false, posted = false;
    // Runs on the device's clock, so it falls due 3000 ms into the 6000 ms suspension, whereas the
    // posted task has to wait for the resume.
    Timer device = rt.deviceTimers().performWithDelay(3000, [&] { deviceTimerFired = true; });
    rt.post([&] { posted = true; });
    const int framesBefore = frames;
    const float xBefore = rect->x();
    rt.runFor(6000);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(frames, framesBefore);
    EXPECT_FLOAT_EQ(rect->x(), xBefore);
    EXPECT_FALSE(posted);
    // The app's clock stays at 1500 ms while the device's goes on to 1500 + 6000 = 7500 ms.
    EXPECT_NEAR(rt.now(), 1500, 1e-6);
    EXPECT_NEAR(rt.deviceNow(), 7500, 1e-6);
    EXPECT_NEAR(rt.wallClockSeconds(), 1600000007.5, 1e-3); // the wall clock is the device's
    EXPECT_TRUE(deviceTimerFired);

    minimised.reset();
    EXPECT_TRUE(rt.suspended());
    // Assigning an empty Suspension releases the old hold just as reset does.
    ad = Suspension(); // the last hold goes: the app resumes where it stood
    EXPECT_EQ(log, (std::vector<std::string>{"suspend", "resume"}));
    rt.runFor(600);
    EXPECT_TRUE(posted);
    EXPECT_EQ(ticks, 2); // 1000 ms of the app's time after the first tick
    EXPECT_NEAR(rt.now(), 2100, 1e-6);
    EXPECT_GT(xBefore, 50);
    EXPECT_FLOAT_EQ(rect->x(), 100); // the 2000 ms move ends 2000 ms into the app's time
}

TEST(Runtime, TouchesReachWhatCoversAFadeThatASuspensionHolds) {
    Runtime rt;
    rt.scenes().registerScene("a", [] { return std::make_unique<Scene>(); });
    rt.scenes().registerScene("b", [] { return std::make_unique<Scene>(); });
    rt.gotoScene("a");
    rt.runFor(100);
    // The 100 ms run that follows ends a third of the way into this fade, so the transition is
    // still under way.
    rt.gotoScene("b", SceneOptions{.effect = SceneEffect::Fade, .time = 300});
    rt.runFor(100);
    ASSERT_TRUE(rt.scenes().isTransitioning());
    int taps = 0;
    auto cover = newRect(rt.stage().root(), 50, 50, 100, 100);
    auto tapped = cover->addTouchListener([&](const TouchEvent&) { return ++taps, true; });
    rt.touch(TouchEvent{TouchPhase::Began, 50, 50});
    EXPECT_EQ(taps, 0); // a fade keeps touches away from the app
    // While suspended the fade cannot finish, as the 1000 ms below show for a fade of 300 ms. If
    // it went on blocking touches, anything shown over the app in the meantime could not be
    // tapped.
    Suspension away = rt.suspend();
    rt.runFor(1000);
    EXPECT_TRUE(rt.scenes().isTransitioning());
    rt.touch(TouchEvent{TouchPhase::Began, 50, 50});
    EXPECT_EQ(taps, 1);
}

TEST(Runtime, ASuspensionHeldPastItsRuntimeDoesNothing) {
    Suspension kept;
    {
        Runtime rt;
        kept = rt.suspend();
        EXPECT_TRUE(rt.suspended());
    }
    // The hold outlives the Runtime it came from, so releasing it must not reach into the
    // destroyed object; afterwards it reports that it holds nothing.
    kept.reset();
    EXPECT_FALSE(kept.holding());
}

TEST(Runtime, FilesSoundsAndTheWallClock) {
    const auto dir = std::filesystem::temp_directory_path() / "engine-runtime-test";
    std::filesystem::create_directories(dir / "sounds");
    std::ofstream(dir / "sounds" / "click.mp3") << "not really audio";
    RuntimeConfig config;
    config.resourceDirectory = dir.string();
    config.documentsDirectory = (dir / "docs").string();
    config.clockStartEpochSeconds = 1600000000;
    Runtime rt(std::move(config));
    // A relative name is resolved against the documents directory without the file, or even the
    // folder, having to exist, while an absolute path comes back unchanged.
    EXPECT_EQ(rt.pathForFile("savedData.json", Directory::Documents),
              (dir / "docs" / "savedData.json").string());
    EXPECT_EQ(rt.pathForFile("/abs/file"), "/abs/file");
    auto click = rt.loadSound("sounds/click.mp3");
    // Asserted because the sound is dereferenced below. A missing file gives a null pointer and no
    // exception.
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(rt.loadSound("sounds/missing.mp3"), nullptr);
    rt.playSound(*click);
    // This cast, like the one for the system services, relies on the configuration naming no
    // backend, so that the runtime uses ones that merely record calls.
    EXPECT_EQ(static_cast<NullAudioBackend&>(rt.audio()).played.size(), 1u);
    rt.runFor(2500);
    // The wall clock starts at the configured 1600000000 and follows simulated time, so 2500 ms
    // add 2.5 seconds.
    EXPECT_NEAR(rt.wallClockSeconds(), 1600000002.5, 1e-3);
    EXPECT_TRUE(rt.openURL("https://example.org/privacy"));
    EXPECT_EQ(static_cast<RecordingSystemServices&>(rt.system()).calls.back(),
              "openURL https://example.org/privacy");
    std::filesystem::remove_all(dir);
}

TEST(Digest, Sha256HexMatchesKnownDigests) {
    // The result is 64 lowercase hex digits, and callers that compare digests as text depend on
    // that case.
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex("1600000000a42user-7"), sha256Hex(std::string("1600000000a42") + "user-7"));
}

} // namespace
