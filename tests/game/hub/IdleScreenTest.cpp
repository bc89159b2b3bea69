// A screen at rest draws nothing: the whole game started headless through the simulator's entry,
// with the frames the engine draws counted while the splash turns its spinner, while the menu rests
// untouched, and once a tap opens a dialog.
#include <gtest/gtest.h>

#include "TempDir.hpp"
#include "engine/Runtime.hpp"
#include "engine/Spinner.hpp"
#include "engine/sim/Runner.hpp"
#include "game/splash.hpp"
#include "game/startup.hpp"

namespace {

struct Count {
    double atMs;
    uint64_t drawn = 0;
    std::string scene;
    bool spinnerTurning = false;
    bool taken = false;
};

TEST(IdleScreen, AnUntouchedMenuDrawsNoFrameUntilSomethingChanges) {
    hubtest::TempDir dir;
    // With no online service answering, the splash gives way to the menu at 5000 ms; the help
    // button of the bar (x 180, y 35 on a 320-unit-wide screen) is tapped at 16000 ms.
    dir.write("script.txt", "16000 tap 180 35\n");
    Count counts[] = {{1000}, {4900}, {5500}, {15500}, {16900}};
    engine::sim::GameEntry entry;
    entry.name = "plinkora-test";
    entry.main = [&counts](engine::sim::Session& session) {
        auto main = std::make_shared<game::Main>(session.runtime, game::StartupOptions{});
        auto& rt = session.runtime;
        auto watch = std::make_shared<engine::ScopedConnection>(
            rt.addFrameListener([&counts, &rt](const engine::FrameEvent& e) {
                for (auto& c : counts)
                    if (!c.taken && e.timeMs >= c.atMs) {
                        c.taken = true;
                        c.drawn = rt.stage().framesDrawn();
                        c.scene = rt.scenes().getSceneName();
                        auto* splash = dynamic_cast<game::Splash*>(rt.scenes().getScene("splash"));
                        c.spinnerTurning = splash && splash->spinner() && splash->spinner()->isSpinning();
                    }
            }));
        session.keep(main);
        session.keep(watch);
    };
    const int code = engine::sim::run({"--headless", "--run-for", "17000", "--screen", "320x480",
                                       "--documents", dir.file("documents"), "--script",
                                       dir.file("script.txt"), "--clock-start", "1700000000"},
                                      entry);
    ASSERT_EQ(code, engine::sim::kExitOk);
    for (const auto& c : counts)
        ASSERT_TRUE(c.taken) << c.atMs;
    const auto& [splashStart, splashEnd, menuStart, menuEnd, afterTap] = counts;
    EXPECT_EQ(splashEnd.scene, "splash");
    EXPECT_TRUE(splashEnd.spinnerTurning);
    EXPECT_GT(splashEnd.drawn - splashStart.drawn, 10u) << "the splash's spinner turns";
    EXPECT_EQ(menuStart.scene, "menu");
    EXPECT_FALSE(menuStart.spinnerTurning) << "the splash's timers ended when it hid";
    EXPECT_EQ(menuEnd.scene, "menu");
    EXPECT_EQ(menuEnd.drawn, menuStart.drawn) << "10 s of an untouched menu";
    EXPECT_GT(afterTap.drawn - menuEnd.drawn, 10u) << "the help dialog slides in";
}

} // namespace
