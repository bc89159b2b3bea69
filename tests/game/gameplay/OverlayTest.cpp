// The dialog layer: the box geometry, the defaults, the slide and fade, the press rules and
// replacement of one dialog by the next.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Display.hpp"
#include "engine/Shapes.hpp"
#include "engine/Sprite.hpp"
#include "engine/Text.hpp"
#include "game/helpers/overlay.hpp"
#include "tests/game/gameplay/EngineFixture.hpp"

namespace game {
namespace {

using engine::TouchPhase;
using testing::makeRuntime;
using testing::tap;
using testing::touch;

// rt comes before overlay because the overlay is built on it and must be destroyed first. The test
// framework makes a new fixture for each test, so heard starts empty every time.
struct OverlayTest : ::testing::Test {
    std::unique_ptr<engine::Runtime> rt = makeRuntime(320, 480);
    Overlay overlay{*rt};
    std::vector<OverlayEvent> heard;

    // Stores a copy of each event, so a test can look at the id or call the action after the
    // release has been handled.
    OverlayListener recorder() {
        return [this](const OverlayEvent& e) { heard.push_back(e); };
    }
    // Lets the slide (250 ms) finish.
    void settle() { rt->runFor(300); }
    // The result is in content coordinates at this moment. The buttons ride on the sliding panel,
    // so a centre taken during a slide is out of date once the panel has moved.
    engine::Vec2 centreOf(const std::shared_ptr<engine::Sprite>& s) {
        auto b = s->contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    // The panel's texts by their content.
    std::shared_ptr<engine::Text> text(const std::string& content) {
        // Looks only at the panel's direct children and returns the first match, or null. A dialog
        // must have been shown before, since the panel is dereferenced.
        for (auto& c : overlay.panel()->children())
            if (auto t = std::dynamic_pointer_cast<engine::Text>(c); t && t->text() == content) return t;
        return nullptr;
    }
    // Keeps the order in which the children lie on the panel, and the geometry test relies on that
    // order to tell the sprites apart.
    template <typename T> std::vector<std::shared_ptr<T>> panelChildren() {
        std::vector<std::shared_ptr<T>> out;
        for (auto& c : overlay.panel()->children())
            if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(t);
        return out;
    }
};

TEST_F(OverlayTest, WorkedExampleGeometry) {
    OverlayRequest r;
    r.header = "Info";
    r.bodyTxt = "Body";
    r.dmissTxt = "later";
    r.button1 = "go";
    // The size is a share of the screen height: 0.4 * 480 = 192, centred on 240, so the box runs
    // from 144 to 336. The width is 0.8 * 320 = 256, from 32 to 288.
    r.size = 0.4;
    overlay.ShowOverlay("generic", nullptr, r, recorder());
    settle();

    auto boxes = panelChildren<engine::RoundedRect>();
    ASSERT_EQ(boxes.size(), 1u);
    auto box = boxes[0]->contentBounds();
    EXPECT_FLOAT_EQ(box.xMin, 32);
    EXPECT_FLOAT_EQ(box.xMax, 288);
    EXPECT_FLOAT_EQ(box.yMin, 144);
    EXPECT_FLOAT_EQ(box.yMax, 336);
    EXPECT_FLOAT_EQ(boxes[0]->cornerRadius(), 5);
    EXPECT_FLOAT_EQ(boxes[0]->strokeWidth(), 3);
    EXPECT_EQ(boxes[0]->strokeColor(), kMenuColor);
    EXPECT_EQ(boxes[0]->fillColor(), engine::kWhite);

    auto sprites = panelChildren<engine::Sprite>();
    ASSERT_EQ(sprites.size(), 3u); // banner, dismiss button, action button
    auto banner = sprites[0]->contentBounds();
    EXPECT_FLOAT_EQ(banner.width(), 256);
    // The banner is as wide as the box and 0.34 times as high, 256 * 0.34 = 87.04. Its middle lies
    // on the top edge of the box, at 144.
    EXPECT_NEAR(banner.height(), 87.04, 1e-3);
    EXPECT_NEAR((banner.yMin + banner.yMax) / 2, 144, 1e-3);
    // A quarter of the banner's height above its middle: 144 - 87.04 / 4 = 122.24.
    EXPECT_NEAR(text("Info")->y(), 122.24, 1e-3);
    EXPECT_TRUE(text("Info")->fontSize() == 25);

    auto body = text("Body");
    ASSERT_TRUE(body);
    auto bb = body->contentBounds();
    // The body takes 0.8 of the box each way, cut to whole units: 204.8 becomes 204 and 153.6
    // becomes 153. It starts 40 below the top edge of the box.
    EXPECT_FLOAT_EQ(bb.width(), 204);
    EXPECT_FLOAT_EQ(bb.height(), 153);
    EXPECT_FLOAT_EQ(bb.yMin, 184);
    EXPECT_FLOAT_EQ((bb.xMin + bb.xMax) / 2, 160);

    auto dismiss = overlay.dismissButton()->contentBounds();
    EXPECT_FLOAT_EQ(dismiss.width(), 110);
    EXPECT_FLOAT_EQ(dismiss.height(), 50);
    // The buttons are placed from the bottom edge of the box: dismiss at 336 - 35 = 301 and the
    // action button 50 higher, at 251. Each label sits 5 above the centre of its button.
    EXPECT_FLOAT_EQ(centreOf(overlay.dismissButton()).y, 301);
    EXPECT_FLOAT_EQ(text("later")->y(), 296);

    ASSERT_TRUE(overlay.actionButton());
    auto action = overlay.actionButton()->contentBounds();
    EXPECT_FLOAT_EQ(action.width(), 125);
    EXPECT_FLOAT_EQ(centreOf(overlay.actionButton()).y, 251);
    EXPECT_FLOAT_EQ(text("go")->y(), 246);
    EXPECT_FLOAT_EQ(text("go")->fontSize(), 20);

    // The backdrop covers the content area, black at 0.8.
    auto back = overlay.backdrop()->contentBounds();
    EXPECT_FLOAT_EQ(back.width(), 320);
    EXPECT_FLOAT_EQ(back.height(), 480);
    EXPECT_FLOAT_EQ(overlay.backdrop()->fillColor().a, 0.8f);
}

TEST_F(OverlayTest, AbsentFieldsTakeTheirDefaults) {
    struct Case {
        std::optional<double> size;
        float boxHeight;
    };
    // Without a size the box takes 0.7 of the height, 0.7 * 480 = 336. The dialogs of this loop
    // replace one another without being closed first.
    for (Case c : {Case{std::nullopt, 336}, Case{0.3, 144}, Case{0.5, 240}}) {
        OverlayRequest r;
        r.header = "h";
        r.size = c.size;
        // An action alone is not enough: the label button1 decides whether the second button
        // exists.
        r.button1Action = [] {}; // without button1: no action button
        overlay.ShowOverlay("generic", nullptr, r, recorder());
        settle();
        EXPECT_FLOAT_EQ(panelChildren<engine::RoundedRect>()[0]->contentBounds().height(), c.boxHeight);
        EXPECT_FALSE(overlay.actionButton());
        EXPECT_TRUE(text("ok")) << "the dismiss label defaults to ok";
        EXPECT_TRUE(panelChildren<engine::Text>().size() == 2) << "header and label, no body";
    }
    // Its release reports a button without id or action.
    auto p = centreOf(overlay.dismissButton());
    tap(*rt, p.x, p.y);
    // One event in total also shows that the two dialogs replaced in the loop reported nothing.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "overlay");
    // The label falls back to "ok", but that default isn't passed on as the id: a listener sees an
    // id only when the request set dmissTxt.
    EXPECT_FALSE(heard[0].data.id);
    EXPECT_FALSE(heard[0].data.action);
}

TEST_F(OverlayTest, MessageDialogNeverHasAnActionButton) {
    OverlayRequest r;
    r.header = "h";
    r.button1 = "go";
    r.button1Action = [] {};
    // The same request is shown under both kinds, so the kind alone makes the difference. No time
    // has to pass, because the buttons exist as soon as ShowOverlay returns.
    overlay.ShowOverlay("message", nullptr, r);
    EXPECT_FALSE(overlay.actionButton());
    EXPECT_FALSE(text("go"));
    overlay.ShowOverlay("generic", nullptr, r);
    EXPECT_TRUE(overlay.actionButton());
}

TEST_F(OverlayTest, SlidesInFadesInAndButtonsGoLiveOnArrival) {
    OverlayRequest r;
    r.header = "h";
    overlay.ShowOverlay("generic", nullptr, r);
    // Read before any time passes, so these are the starting values of both animations.
    EXPECT_FLOAT_EQ(overlay.panel()->y(), 480) << "starts one screen below its place";
    EXPECT_FLOAT_EQ(overlay.backdrop()->alpha(), 0.01f);
    EXPECT_FALSE(overlay.touchEnabled());
    rt->advance(100);
    float mid = overlay.panel()->y();
    // Quadratic ease-out: at 100 of 250 ms the panel has covered 1 - 0.6^2 = 64% of the way.
    EXPECT_NEAR(mid, 480 * 0.36, 0.5);
    // The fade is shorter than the slide. At 100 of 200 ms it is halfway, 0.01 + 0.99 * 0.5 =
    // 0.505.
    EXPECT_NEAR(overlay.backdrop()->alpha(), 0.01 + 0.99 * 0.5, 0.01) << "linear over 200 ms";
    EXPECT_FALSE(overlay.touchEnabled());
    // Brings the total to exactly 250 ms, the end of the slide. Touches stay off until then,
    // although the backdrop was done at 200 ms.
    rt->advance(150);
    EXPECT_FLOAT_EQ(overlay.panel()->y(), 0);
    EXPECT_FLOAT_EQ(overlay.backdrop()->alpha(), 1);
    EXPECT_TRUE(overlay.touchEnabled());
}

TEST_F(OverlayTest, ReleaseInsideClosesThenReportsOnce) {
    bool ran = false;
    OverlayRequest r;
    r.header = "h";
    r.dmissTxt = "tryAgain";
    r.dmissAction = [&] { ran = true; };
    overlay.ShowOverlay("generic", nullptr, r, [&](const OverlayEvent& e) {
        // Delivered during the release, while the dialog is already closing.
        EXPECT_FALSE(overlay.touchEnabled());
        heard.push_back(e);
    });
    settle();
    auto button = overlay.dismissButton();
    auto p = centreOf(button);
    touch(*rt, TouchPhase::Began, p.x, p.y);
    EXPECT_FLOAT_EQ(button->xScale(), 0.9f);
    touch(*rt, TouchPhase::Moved, p.x + 200, p.y + 200); // the focus keeps the touch on the button
    // The place of the release decides, not the path to it: the finger left the button and came
    // back, and it still counts as a press.
    touch(*rt, TouchPhase::Ended, p.x, p.y);
    EXPECT_FLOAT_EQ(button->xScale(), 1);
    ASSERT_EQ(heard.size(), 1u);
    // The dismiss button reports the text key from dmissTxt as its id.
    EXPECT_EQ(heard[0].data.id, "tryAgain");
    ASSERT_TRUE(heard[0].data.action);
    EXPECT_FALSE(ran) << "the dialog never runs an action itself";
    heard[0].data.action();
    EXPECT_TRUE(ran);

    // The backdrop fades and the panel slides down over 250 ms; then the dialog is gone.
    rt->advance(125);
    EXPECT_TRUE(overlay.isShowing());
    EXPECT_GT(overlay.panel()->y(), 0);
    EXPECT_LT(overlay.backdrop()->alpha(), 1);
    // Makes 255 ms since the release, just past the 250 ms close.
    rt->advance(130);
    EXPECT_FALSE(overlay.isShowing());
    // With no dialog left touches count as enabled, so touchEnabled alone doesn't say that a
    // dialog is open. Check isShowing too.
    EXPECT_TRUE(overlay.touchEnabled());
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(OverlayTest, ActionButtonReportsItsIdAndAction) {
    int which = 0;
    OverlayRequest r;
    r.header = "h";
    r.button1 = "go";
    r.button1Action = [&] { which = 1; };
    overlay.ShowOverlay("generic", nullptr, r, recorder());
    settle();
    auto p = centreOf(overlay.actionButton());
    tap(*rt, p.x, p.y);
    ASSERT_EQ(heard.size(), 1u);
    // Unlike the dismiss button, this one reports a fixed id and not its label "go".
    EXPECT_EQ(heard[0].data.id, "buttonAction1");
    heard[0].data.action();
    EXPECT_EQ(which, 1);
}

TEST_F(OverlayTest, PressRulesThatReportNothing) {
    OverlayRequest r;
    r.header = "h";
    overlay.ShowOverlay("generic", nullptr, r, recorder());
    auto button = overlay.dismissButton();

    // A press that begins during the slide-in is dead, also when lifted after the panel arrived.
    rt->advance(100);
    auto during = centreOf(button);
    touch(*rt, TouchPhase::Began, during.x, during.y);
    EXPECT_FLOAT_EQ(button->xScale(), 1);
    settle();
    // Measured again because the button has moved with the panel since the press.
    auto p = centreOf(button);
    touch(*rt, TouchPhase::Ended, p.x, p.y);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(overlay.touchEnabled());

    // Press, move out, lift there: the button comes back and the dialog stays open.
    auto bounds = button->contentBounds();
    touch(*rt, TouchPhase::Began, p.x, p.y);
    touch(*rt, TouchPhase::Moved, bounds.xMax + 5, p.y);
    touch(*rt, TouchPhase::Ended, bounds.xMax + 5, p.y);
    EXPECT_FLOAT_EQ(button->xScale(), 1);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(overlay.isShowing());
    EXPECT_TRUE(overlay.touchEnabled());

    // The edge of the full-size bounds still counts as inside.
    touch(*rt, TouchPhase::Began, p.x, p.y);
    // This corner lies outside the shrunken button: 55 from its centre, where the drawn half width
    // is only 49.5. The hit test must therefore use the unpressed bounds.
    touch(*rt, TouchPhase::Ended, bounds.xMax, bounds.yMax);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(OverlayTest, BackdropAndBoxNeverCloseTheDialogAndNothingBelowHearsATouch) {
    int below = 0;
    auto global = rt->addTouchListener([&](const engine::TouchEvent&) {
        ++below;
        return true;
    });
    auto sceneButton = engine::newRect(rt->stage().sceneLayer(), 160, 20, 320, 40);
    sceneButton->addTouchListener([&](const engine::TouchEvent&) {
        ++below;
        return true;
    });
    OverlayRequest r;
    r.header = "h";
    overlay.ShowOverlay("generic", nullptr, r, recorder());
    // Chosen to miss the dismiss button. The default box spans 72 to 408 with its button from 348
    // to 398, so 200 and 240 hit the box, while 20, 470 and the corner hit the backdrop.
    auto pokeEverywhere = [&] {
        for (float y : {20.f, 200.f, 240.f, 470.f})
            tap(*rt, 160, y);
        tap(*rt, 5, 5);
    };
    pokeEverywhere(); // opening
    settle();
    pokeEverywhere(); // open: the backdrop and the box outside the buttons do nothing
    EXPECT_TRUE(overlay.isShowing());
    EXPECT_TRUE(heard.empty());
    overlay.CloseOverGroup();
    // Stops at 100 of the 250 ms close, so the taps that follow fall in the middle of it.
    rt->advance(100);
    pokeEverywhere(); // closing
    EXPECT_EQ(below, 0);
    EXPECT_TRUE(heard.empty()) << "CloseOverGroup reports nothing";
    settle();
    EXPECT_FALSE(overlay.isShowing());
    tap(*rt, 160, 20);
    // Both listeners add to one counter, yet a tap gives 2 and not 4: each phase is heard by one
    // of them, not by both.
    EXPECT_EQ(below, 2) << "once the dialog is gone touches reach the scene again (began and ended)";
}

TEST_F(OverlayTest, NewDialogReplacesTheOneOnScreenInEveryState) {
    std::vector<std::string> log;
    auto show = [&](const std::string& name) {
        OverlayRequest r;
        r.header = name;
        r.dmissTxt = name;
        // name is captured by value because the listener runs long after show has returned.
        // Reading the id without a check is sound here, since dmissTxt is always set above.
        overlay.ShowOverlay("generic", nullptr, r,
                            [&log, name](const OverlayEvent& e) { log.push_back(name + ":" + *e.data.id); });
    };
    // Replace while opening, while open, and while closing.
    show("a");
    rt->advance(100);
    show("b");
    EXPECT_EQ(overlay.dialogGroup()->parent(), &rt->stage().root());
    // Last among the root's children means drawn on top and first to meet a touch.
    EXPECT_EQ(rt->stage().root().indexOf(*overlay.dialogGroup()), rt->stage().root().numChildren() - 1);
    settle();
    show("c");
    EXPECT_FALSE(overlay.touchEnabled()) << "the new dialog's buttons wait for its own slide";
    rt->advance(200);
    overlay.CloseOverGroup();
    rt->advance(100);
    show("d");
    // The old slide-in and close end now; they must not touch the new dialog.
    rt->advance(100);
    EXPECT_TRUE(overlay.isShowing());
    EXPECT_FALSE(overlay.touchEnabled());
    // The close of "c" began 200 ms ago and lasts 250, so its end falls inside this wait. The
    // checks after it show that this end leaves "d" on screen and live.
    settle();
    EXPECT_TRUE(overlay.touchEnabled());
    EXPECT_TRUE(text("d"));
    EXPECT_FALSE(text("c"));
    // Only one dialog group is on the stage.
    int dialogs = 0;
    for (auto& c : rt->stage().root().children())
        if (c == overlay.dialogGroup()) ++dialogs;
    EXPECT_EQ(dialogs, 1);
    // The replaced groups have left the stage rather than staying hidden beneath.
    EXPECT_EQ(rt->stage().root().numChildren(), 2u) << "the scene layer and the one dialog";

    auto p = centreOf(overlay.dismissButton());
    tap(*rt, p.x, p.y);
    // Only the dialog that was pressed reports. Being replaced or closed from code sends no event
    // to the listeners of "a", "b" or "c".
    EXPECT_EQ(log, (std::vector<std::string>{"d:d"}));
}

TEST_F(OverlayTest, ListenerMayOpenTheNextDialogFromItsReport) {
    int second = 0;
    OverlayRequest r;
    r.header = "first";
    overlay.ShowOverlay("generic", nullptr, r, [&](const OverlayEvent&) {
        OverlayRequest next;
        next.header = "second";
        // Called while the first dialog is already closing, so its close and the second slide-in
        // overlap. The end of the first must act on its own group only.
        overlay.ShowOverlay("generic", nullptr, next, [&](const OverlayEvent&) { ++second; });
    });
    settle();
    auto p = centreOf(overlay.dismissButton());
    tap(*rt, p.x, p.y);
    settle();
    ASSERT_TRUE(overlay.isShowing()) << "the first dialog's close leaves the second alone";
    EXPECT_TRUE(text("second"));
    // The button now belongs to the second dialog, so its centre is looked up again.
    p = centreOf(overlay.dismissButton());
    tap(*rt, p.x, p.y);
    EXPECT_EQ(second, 1);
}

TEST_F(OverlayTest, DialogWithoutListenerClosesOnRelease) {
    OverlayRequest r;
    r.header = "h";
    // The listener may be left out; the release must then skip the report and still close the
    // dialog.
    overlay.ShowOverlay("generic", nullptr, r);
    settle();
    auto p = centreOf(overlay.dismissButton());
    tap(*rt, p.x, p.y);
    settle();
    EXPECT_FALSE(overlay.isShowing());
}

TEST_F(OverlayTest, CloseWithoutDialogDoesNothing) {
    overlay.CloseOverGroup();
    EXPECT_FALSE(overlay.isShowing());
    // The one child is the scene layer, so no empty dialog group was created.
    EXPECT_EQ(rt->stage().root().numChildren(), 1u);
}

} // namespace
} // namespace game
