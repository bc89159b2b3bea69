// The navigation bar: button places for one to three buttons at widths 320 and 360, the rebuild
// rules, the hand-over of touches to the scene's listeners, and the bar following a scene change
// from its start.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Display.hpp"
#include "engine/Sprite.hpp"
#include "game/helpers/navigation.hpp"
#include "game/images/SheetRegistry.hpp"
#include "tests/game/gameplay/EngineFixture.hpp"
#include "tests/game/gameplay/GameFixture.hpp"

namespace game {
namespace {

using engine::TouchPhase;

// The runtime is declared ahead of the bar because nav is built on *rt. Members are built in this
// order and destroyed in reverse, so nav never outlives the runtime it refers to.
struct Bar {
    std::unique_ptr<engine::Runtime> rt;
    Navigation nav;
    const images::SheetInfo* info = images::loadSheetInfo("images/tileSheet");

    // init runs in the body, not in the initializer list: info is declared last, so its sheet data
    // is set only after nav is constructed, just before the body starts.
    explicit Bar(int w, int h = 480) : rt(testing::makeRuntime(w, h)), nav(*rt) {
        nav.init(rt->stage().createGroup(),
                 engine::ImageSheet::create("images/tileSheet.png", info->getSheet()), *info);
    }
    std::vector<float> xs() const {
        std::vector<float> out;
        for (auto& c : nav.bar()->children())
            out.push_back(c->x());
        return out;
    }
    // The cast is unchecked, so it holds only while the bar's children are sprites. The index must
    // be below the number of buttons shown last.
    std::shared_ptr<engine::Sprite> button(size_t i) const {
        return std::static_pointer_cast<engine::Sprite>(nav.bar()->child(i));
    }
};

TEST(Navigation, ButtonPlacesForOneToThreeButtons) {
    struct Case {
        int width;
        std::vector<std::string> tags;
        std::vector<float> xs;
    };
    // The places are multiples of a whole step. One or three buttons use floor(width / 8), at 1
    // step or at 3, 4 and 5 steps: width 360 gives 45, so 45 or 135, 180, 225. Two buttons use
    // floor(width / 7), at 3 and 4 steps: 360 / 7 is cut to 51, so 153 and 204.
    const Case cases[] = {
        {320, {"home"}, {40}},
        {320, {"privacy", "help"}, {135, 180}},
        {320, {"home", "reset", "help"}, {120, 160, 200}},
        {360, {"home"}, {45}},
        {360, {"privacy", "help"}, {153, 204}},
        {360, {"home", "reset", "help"}, {135, 180, 225}},
    };
    for (const Case& c : cases) {
        Bar bar(c.width);
        bar.nav.showButton(c.tags);
        // Exact comparison of floats works here because the places are whole numbers.
        EXPECT_EQ(bar.xs(), c.xs) << "width " << c.width << ", " << c.tags.size() << " buttons";
        for (size_t i = 0; i < c.tags.size(); ++i)
            EXPECT_EQ(bar.button(i)->userData()["tag"], c.tags[i]);
    }
}

TEST(Navigation, ButtonsShowTheFrameOfTheirTagAtTheBarsSize) {
    Bar bar(320);
    // At width 320 the scale is 1 and this runtime adds no inset at the top, so the vertical place
    // equals the button side of 35.
    EXPECT_EQ(bar.nav.yPosition(), 35);
    bar.nav.showButton(std::vector<std::string>{"home", "reset", "help", "privacy"});
    // Two tags differ from the name of their frame: home is drawn with "left" and privacy with
    // "lock". A tag therefore can't be used directly as a frame name.
    const char* frames[] = {"left", "reset", "help", "lock"};
    for (size_t i = 0; i < 4; ++i) {
        auto b = bar.button(i);
        EXPECT_EQ(b->frame(), *bar.info->getFrameIndex(frames[i]));
        EXPECT_EQ(b->width(), 35);
        EXPECT_EQ(b->height(), 35);
        EXPECT_EQ(b->y(), 35);
    }
}

TEST(Navigation, AbsentListShowsHelpAloneAndAnEmptyListNothing) {
    Bar bar(360);
    bar.nav.showButton(std::nullopt);
    ASSERT_EQ(bar.xs(), std::vector<float>{45}); // floor(360 / 8)
    EXPECT_EQ(bar.button(0)->userData()["tag"], "help");
    // The explicit empty vector matters: it asks for no buttons, while nullopt asks for the
    // default help button.
    bar.nav.showButton(std::vector<std::string>{});
    EXPECT_EQ(bar.nav.bar()->numChildren(), 0u);
}

TEST(Navigation, EachShowReplacesTheBarAboveEverything) {
    Bar bar(320);
    bar.nav.showButton(std::vector<std::string>{"home", "reset", "help"});
    // Keeps hold of the old bar, since nav.bar() gives the new one after the next showButton.
    auto first = bar.nav.bar();
    engine::newGroup(bar.rt->stage().root()); // something drawn later, a dialog say
    bar.nav.showButton(std::vector<std::string>{"privacy", "help"});
    EXPECT_FALSE(first->isOnStage());
    EXPECT_EQ(bar.xs(), (std::vector<float>{135, 180}));
    auto& root = bar.rt->stage().root();
    // The group added at 91 was above the first bar. Being last again proves that the rebuild puts
    // the bar on top and does not reuse the old place in the order.
    EXPECT_EQ(root.indexOf(*bar.nav.bar()), root.numChildren() - 1);
    EXPECT_EQ(root.numChildren(), 3u) << "the scene layer, the later group and one bar";
}

TEST(Navigation, TouchesGoUnchangedToEveryListenerAndOnBeneath) {
    Bar bar(320);
    bar.nav.showButton(std::vector<std::string>{"privacy", "help"});
    int beneath = 0;
    auto global = bar.rt->addTouchListener([&](const engine::TouchEvent&) {
        ++beneath;
        return true;
    });

    // No listener: the bar does nothing, the touch still goes on.
    testing::tap(*bar.rt, 180, 35);
    // A tap counts twice, once for began and once for ended.
    EXPECT_EQ(beneath, 2);

    std::vector<std::pair<TouchPhase, std::string>> a, b;
    // The event holds its target weakly, so it is locked before the tag is read. The tag is how a
    // listener tells which button was touched.
    auto la = bar.nav.setEventListerner([&](const engine::TouchEvent& e) {
        auto t = e.target.lock();
        a.push_back({e.phase, t ? t->userData()["tag"].get<std::string>() : ""});
    });
    auto lb = bar.nav.setEventListerner([&](const engine::TouchEvent& e) { b.push_back({e.phase, ""}); });
    testing::touch(*bar.rt, TouchPhase::Began, 180, 35);
    testing::touch(*bar.rt, TouchPhase::Moved, 182, 36);
    testing::touch(*bar.rt, TouchPhase::Ended, 182, 36);
    using P = std::pair<TouchPhase, std::string>;
    EXPECT_EQ(a, (std::vector<P>{
                     {TouchPhase::Began, "help"}, {TouchPhase::Moved, "help"}, {TouchPhase::Ended, "help"}}));
    EXPECT_EQ(b.size(), 3u);
    // Two from the tap plus the three touches just sent: having listeners on the bar doesn't stop
    // the touch from going on.
    EXPECT_EQ(beneath, 5);

    // A removed listener hears nothing more; the other one still does.
    bar.nav.deleteEventListerner(la);
    testing::tap(*bar.rt, 135, 35);
    EXPECT_EQ(a.size(), 3u);
    // Three earlier touches plus the began and ended of this tap, while the removed listener stays
    // at three.
    EXPECT_EQ(b.size(), 5u);
}

TEST(Navigation, HideAllAndShowAllChangeTheBarsOpacity) {
    Bar bar(320);
    bar.nav.hideAll(); // no bar yet: nothing
    bar.nav.showButton(std::vector<std::string>{"help"});
    bar.nav.hideAll();
    // Hiding changes only the opacity: the bar group is still there for showAll to bring back.
    EXPECT_EQ(bar.nav.bar()->alpha(), 0);
    bar.nav.showAll();
    EXPECT_EQ(bar.nav.bar()->alpha(), 1);
}

TEST(Navigation, SizesFollowTheActualWidthAndTheSafeArea) {
    // A 768 x 1024 screen has the content area 360 x 480: s = 360 / 320.
    engine::RuntimeConfig config;
    config.device.screenWidth = 768;
    config.device.screenHeight = 1024;
    config.device.safeAreaTop = 64; // 30 content units at 768 / 360 pixels per unit
    engine::Runtime rt(std::move(config));
    // init is not called here: the side and the vertical place are known from the runtime alone.
    Navigation nav(rt);
    EXPECT_FLOAT_EQ(nav.buttonSide(), 35 * 360.f / 320.f);
    // The side is 35 * 1.125 = 39.375, and the inset of 64 pixels at 2.1333 pixels per unit adds
    // 30, giving about 69.375. The tolerance covers the rounding of that division.
    EXPECT_NEAR(nav.yPosition(), 35 * 360.f / 320.f + 64 / (768 / 360.f), 1e-3);
}

TEST(Navigation, TheBarShowsTheComingScenesButtonsFromTheStartOfItsFade) {
    testing::GameFixture f;
    f.openMenu();
    struct Case {
        const char* to;
        nlohmann::json params;
        std::vector<std::string> tags;
        std::vector<float> xs;
    };
    // Starting from the menu, the rows run in order as one chain: menu to game, game to menu, menu
    // to game. Each row depends on the scene the row before it left open, so reordering them
    // changes what is tested.
    const Case cases[] = {
        {"game", {{"gameType", "original"}}, {"home", "reset", "help"}, {120, 160, 200}},
        {"menu", nullptr, {"privacy", "help"}, {135, 180}},
        {"game", {{"gameType", "matchGame"}}, {"home", "reset", "help"}, {120, 160, 200}},
    };
    for (const auto& c : cases) {
        const std::string from = f.current();
        f.utils().changeScene(c.to, c.params);
        // One step is enough for the bar to switch, which ties its change to the start of the
        // transition and not to its end.
        f.rt->step();
        EXPECT_EQ(f.nav().tags(), c.tags) << from << " to " << c.to;
        std::vector<float> xs;
        for (auto& button : f.nav().bar()->children())
            xs.push_back(button->x());
        EXPECT_EQ(xs, c.xs) << c.to;
        EXPECT_TRUE(f.nav().bar()->isOnStage());
        // The scenes keep their own phases: the coming one is not shown yet, nor made if it was gone.
        const engine::Scene* coming = f.rt->scenes().getScene(c.to);
        EXPECT_TRUE(coming == nullptr || !coming->view().isOnStage()) << c.to;
        // Long enough for the whole transition, so the next row starts from a settled scene.
        f.rt->runFor(320);
        EXPECT_EQ(f.current(), c.to);
        EXPECT_EQ(f.nav().tags(), c.tags);
    }
}

} // namespace
} // namespace game
