/*
 * Runs the stage against a backend that records frames instead of showing them, and checks when a
 * frame is drawn and what is in it. A test changes display objects, advances time with step or
 * runFor, then reads the backend's counters and the quads of its last frame. The counters keep
 * growing through a test, so expectations compare with a value saved earlier or with the total
 * since the runtime began. Tests that need image files build their own Runtime on a temporary
 * resource directory and remove that directory at the end.
 */
#include "engine/Display.hpp"
#include "engine/NullRenderBackend.hpp"
#include "engine/Runtime.hpp"
#include "engine/Spinner.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// The default screen of 640 x 960 pixels shows 320 x 480 content units, so expected pixel values
// are twice the content values.
class RenderTest : public ::testing::Test {
protected:
    explicit RenderTest(int w = 640, int h = 960) : rt(enginetest::screen(w, h)) {}
    // The cast is unchecked and relies on the configuration from enginetest::screen giving the
    // runtime a NullRenderBackend.
    NullRenderBackend& backend() { return static_cast<NullRenderBackend&>(rt.renderer()); }
    Group& root() { return rt.stage().root(); }
    Runtime rt;
};

TEST_F(RenderTest, DrawsOnlyWhenSomethingChanged) {
    auto rect = newRect(root(), 100, 100, 50, 20);
    auto text = newText(root(), TextOptions{.text = "score", .fontSize = 12});
    rt.step();
    EXPECT_TRUE(rt.renderedLastStep());
    const int frames = backend().framesBegun;
    Timer idle = rt.performWithDelay(
        10, [] {}, 0); // work that changes nothing on screen
    // The timer keeps firing during this half second, which shows that running work alone does not
    // cause a redraw.
    rt.runFor(500);
    EXPECT_EQ(backend().framesBegun, frames);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes build on each other and run in this order. The text was added after the rect and
    // so lies in front of it, which makes toFront a real change.
    const Change changes[] = {
        {"position", [&] { rect->setX(101); }},
        {"colour", [&] { rect->setFillColor(kBlack); }},
        {"text", [&] { text->setText("score 1"); }},
        {"order", [&] { rect->toFront(); }},
        {"removal", [&] { text->removeSelf(); }},
        {"background", [&] { rt.stage().setBackgroundColor(kWhite); }},
    };
    for (const auto& c : changes) {
        const int before = backend().framesBegun;
        c.apply();
        rt.step();
        EXPECT_EQ(backend().framesBegun, before + 1) << c.what;
        // A second step without a change shows that the first one cleared the need to draw.
        rt.step();
        EXPECT_EQ(backend().framesBegun, before + 1) << c.what << " drawn again without a change";
    }
    const int before = backend().framesBegun;
    rect->setX(101); // the same value again is no change
    rect->setFillColor(kBlack);
    rt.step();
    EXPECT_EQ(backend().framesBegun, before);

    rt.to(rect, TransitionParams{.x = 200, .time = 100});
    rt.runFor(100);
    // A transition of 100 ms moves the rect in every frame, and 100 ms at 60 frames per second is
    // 6 frames. Once it has ended, the next 100 ms add none.
    EXPECT_EQ(backend().framesBegun, before + 6);
    rt.runFor(100);
    EXPECT_EQ(backend().framesBegun, before + 6);
}

TEST_F(RenderTest, ChangesOffTheStageAndChangesToTheSameValueDrawNothing) {
    // A hidden scene's view: a group of the stage that is not on it.
    auto offStage = rt.stage().createGroup();
    auto inside = newRect(*offStage, 10, 10, 20, 20);
    auto label = newText(*offStage, TextOptions{.text = "3", .fontSize = 12});
    auto detached = newRect(root(), 50, 50, 20, 20);
    detached->removeSelf();
    auto top = newRect(root(), 100, 100, 20, 20);
    auto clipped = newGroup(root());
    // The clip is set before the first frame, so that setting the same one again further down is
    // no change.
    clipped->setClip(Bounds{0, 0, 50, 50});
    rt.step();
    const int frames = backend().framesBegun;

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // No case may draw, so all are compared with the one count taken before the loop. With
    // detached gone from the root, clipped is its last child and therefore already in front.
    const Change nothingToDraw[] = {
        {"move in a hidden view", [&] { inside->setPosition(30, 40); }},
        {"text in a hidden view", [&] { label->setText("4"); }},
        {"child added to a hidden view", [&] { newRect(*offStage, 0, 0, 5, 5); }},
        {"detached object", [&] { detached->setFillColor(kBlack), detached->setAlpha(0.5f); }},
        {"removal from a hidden view", [&] { label->removeSelf(); }},
        {"same position", [&] { top->setPosition(100, 100); }},
        {"already in front", [&] { clipped->toFront(); }},
        {"same clip",
         [&] {
             clipped->setClip(Bounds{0, 0, 50, 50});
         }},
        {"emptying an empty group", [&] { clipped->removeAll(); }},
        {"re-inserted where it is", [&] { root().insert(root().indexOf(*top), top); }},
    };
    for (const auto& c : nothingToDraw) {
        c.apply();
        rt.step();
        EXPECT_EQ(backend().framesBegun, frames) << c.what;
    }

    // Shown again, the changed view is drawn as it is now.
    rt.stage().sceneLayer().insert(offStage);
    rt.step();
    EXPECT_EQ(backend().framesBegun, frames + 1);
    // The same kind of move that drew nothing while the group was hidden counts now that it is on
    // the stage.
    inside->setX(31);
    rt.step();
    EXPECT_EQ(backend().framesBegun, frames + 2);
}

TEST_F(RenderTest, QuadsLandInPixelsWithAnchorsScalesAndAlphaDownTheTree) {
    // 640 x 960 pixels: 2 pixels per content unit.
    auto g = newGroup(root());
    g->setPosition(10, 20);
    g->setAlpha(0.5f);
    auto rect = newRect(*g, 100, 100, 50, 20);
    rect->setAnchor(0, 0);
    rect->setXScale(2);
    rect->setFillColor(Color{1, 0, 0, 0.8f});
    rt.step();
    ASSERT_EQ(backend().lastFrame.size(), 1u);
    const auto& d = backend().lastFrame[0];
    // The corner is at (10 + 100, 20 + 100) = (110, 120) content units, or (220, 240) pixels. The
    // x scale doubles the width to 100 units, so the opposite corner is at (210, 140) units, or
    // (420, 280) pixels.
    EXPECT_FLOAT_EQ(d.corners[0].x, 220);
    EXPECT_FLOAT_EQ(d.corners[0].y, 240);
    EXPECT_FLOAT_EQ(d.corners[2].x, 420);
    EXPECT_FLOAT_EQ(d.corners[2].y, 280);
    EXPECT_FLOAT_EQ(d.tint.r, 1);
    // The group's 0.5 multiplies the fill's own 0.8.
    EXPECT_FLOAT_EQ(d.tint.a, 0.4f);
    EXPECT_TRUE(d.fill) << "a flat box is a fill, not a stretched texture";
}

TEST_F(RenderTest, ImagesDrawnAtAnotherSizeAreScaledOnceAndCopiedOnWholePixels) {
    const auto dir = std::filesystem::temp_directory_path() / "engine-render-scaled";
    enginetest::writePngHeader(dir / "tiles.png", 256, 256);
    RuntimeConfig config = enginetest::screen(640, 960); // 2 pixels per content unit
    config.resourceDirectory = dir.string();
    // Uses a second runtime because the fixture's own was built without this resource directory.
    Runtime run(std::move(config));
    auto& b = static_cast<NullRenderBackend&>(run.renderer());
    auto sheet = ImageSheet::create("tiles.png", SheetOptions{{{0, 0, 64, 64}}, 256, 256});
    auto tile = newSprite(run.stage().root(), sheet, 1, 37, 37); // 74 pixels from a 64-pixel frame
    for (int i = 0; i < 5; ++i) {
        tile->setPosition(100.3f + 0.7f * float(i), 200.2f); // gliding by fractions of a pixel
        run.step();
        ASSERT_EQ(b.lastFrame.size(), 1u);
        const auto& d = b.lastFrame[0];
        // The sheet is 256 pixels wide, so a width of 74 shows that the quad uses a copy made for
        // this size, and its source covers that whole copy.
        EXPECT_EQ(d.textureWidth, 74) << i;
        EXPECT_EQ(d.source, (PixelRect{0, 0, 74, 74})) << i;
        for (const Vec2& c : d.corners) {
            // Corners on whole pixels, with the width still exactly 74, let the copy be drawn
            // pixel for pixel however the tile glides.
            EXPECT_EQ(c.x, std::round(c.x)) << i;
            EXPECT_EQ(c.y, std::round(c.y)) << i;
        }
        EXPECT_FLOAT_EQ(d.corners[1].x - d.corners[0].x, 74) << i;
    }
    // Five frames at five positions share the one scaled copy.
    EXPECT_EQ(b.texturesScaled, 1);

    // At its own size it is copied straight from the sheet; turned, it is drawn from the sheet too.
    tile->setSize(32, 32);
    run.step();
    EXPECT_EQ(b.lastFrame[0].textureWidth, 256);
    EXPECT_EQ(b.lastFrame[0].corners[0].x, std::round(b.lastFrame[0].corners[0].x));
    tile->setSize(37, 37);
    // A rotated quad cannot line up with whole pixels, so the copy made for 37 units is not used
    // even though the size matches again.
    tile->setRotation(30);
    run.step();
    EXPECT_EQ(b.lastFrame[0].textureWidth, 256);
    EXPECT_EQ(b.texturesScaled, 1);

    auto image = newImageRect(run.stage().root(), "tiles.png", 50, 25);
    run.step();
    // 50 units are 100 pixels, taken from a 256-pixel image, which needs a second scaled copy.
    EXPECT_EQ(b.lastFrame.back().textureWidth, 100);
    EXPECT_EQ(b.texturesScaled, 2);
    std::filesystem::remove_all(dir);
}

TEST_F(RenderTest, HiddenTransparentAndOffscreenObjectsAreNotDrawn) {
    auto hidden = newRect(root(), 50, 50, 10, 10);
    hidden->setVisible(false);
    auto clear = newCircle(root(), 50, 50, 10);
    clear->setAlpha(0);
    // This box spans -105 to -95 and lies wholly left of the screen.
    auto away = newRect(root(), -100, 50, 10, 10);
    auto g = newGroup(root());
    g->setVisible(false);
    newRect(*g, 50, 50, 10, 10);
    newRect(root(), 50, 50, 10, 10);
    rt.step();
    // Five shapes are in the tree, and the last one alone is visible, opaque and on screen. The
    // rect inside the hidden group is skipped although its own flag was never changed.
    EXPECT_EQ(backend().lastFrame.size(), 1u);
}

TEST_F(RenderTest, ClippingGroupsClipTheirChildrenInPixels) {
    auto outer = newGroup(root());
    outer->setPosition(100, 100);
    outer->setClip(Bounds{-50, -50, 50, 50});
    auto inner = newGroup(*outer);
    inner->setClip(Bounds{0, 0, 100, 100}); // reaches past the outer clip: the two intersect
    newRect(*inner, 10, 10, 10, 10);
    newRect(root(), 300, 300, 10, 10);
    rt.step();
    ASSERT_EQ(backend().lastFrame.size(), 2u);
    ASSERT_TRUE(backend().lastFrame[0].clip.has_value());
    // The outer clip covers 50..150 content units, or 100..300 pixels, and the inner one 100..200
    // units, or 200..400 pixels. They share 200..300 on both axes.
    EXPECT_EQ(*backend().lastFrame[0].clip, (PixelRect{200, 200, 100, 100}));
    EXPECT_FALSE(backend().lastFrame[1].clip.has_value());
}

TEST_F(RenderTest, SheetsUseTheDoubleSizeImageOnDenseScreensAndMapFrames) {
    const auto dir = std::filesystem::temp_directory_path() / "engine-render-sheet";
    enginetest::writePngHeader(dir / "images" / "tiles.png", 256, 512);
    enginetest::writePngHeader(dir / "images" / "tiles@2x.png", 512, 1024);
    // Both screens show the same content area, at 2 pixels per unit and at 1, so the same sheet is
    // checked with the @2x file and with the plain one.
    for (int width : {640, 320}) {
        RuntimeConfig config = enginetest::screen(width, width * 3 / 2);
        config.resourceDirectory = dir.string();
        Runtime run(std::move(config));
        // The frame and sheet size are given for the 1x image. With the double-size file, {10, 20,
        // 32, 16} has to become {20, 40, 64, 32} in the texture.
        auto sheet = ImageSheet::create("images/tiles.png", SheetOptions{{{10, 20, 32, 16}}, 256, 512});
        auto sprite = newSprite(run.stage().root(), sheet, 1);
        run.step();
        auto& b = static_cast<NullRenderBackend&>(run.renderer());
        ASSERT_EQ(b.lastFrame.size(), 1u) << width;
        const auto& d = b.lastFrame[0];
        const int k = width == 640 ? 2 : 1;
        EXPECT_EQ(d.textureWidth, 256 * k);
        EXPECT_EQ(d.source, (PixelRect{10 * k, 20 * k, 32 * k, 16 * k}));
        // On screen the frame is always its 1x size in content units.
        EXPECT_FLOAT_EQ(d.corners[1].x - d.corners[0].x, 32.0f * k);
        EXPECT_EQ(b.imagesLoaded, 1); // one texture per path, shared by every sprite
        newSprite(run.stage().root(), sheet, 1)->setX(100);
        run.step();
        EXPECT_EQ(b.imagesLoaded, 1);
        auto image = newImageRect(run.stage().root(), "images/tiles.png", 20, 40);
        // The chosen file shows in the path: it contains @2x on the dense screen and not on the
        // other.
        EXPECT_EQ(image->path().find("@2x") != std::string::npos, width == 640);
        auto natural = newImage(run.stage().root(), "images/tiles.png");
        EXPECT_FLOAT_EQ(natural->width(), 256); // newImage takes the 1x file at its own size
        // A missing file still gives an object, which reports that it is not loaded.
        EXPECT_FALSE(newImage(run.stage().root(), "images/none.png")->loaded());
    }
    std::filesystem::remove_all(dir);
}

TEST_F(RenderTest, ShapeTexturesAreSharedByShapesOfOneSizeAndTheirFillIsATint) {
    auto a = newCircle(root(), 50, 50, 10);
    auto b = newCircle(root(), 100, 50, 10);
    b->setFillColor(kBlack);
    rt.step();
    // Two circles of the same size need one texture between them, although their colours differ.
    EXPECT_EQ(backend().texturesCreated, 1);
    EXPECT_EQ(backend().lastFrame[1].tint, kBlack);
    auto stroked = newRoundedRect(root(), 100, 100, 80, 40, 5);
    stroked->setStrokeWidth(3);
    stroked->setStrokeColor(Color::rgb255(252, 232, 152));
    rt.step();
    EXPECT_EQ(backend().texturesCreated, 2);
    // The stroke is baked in; the quad covers the box plus the outer half of the stroke and a ramp.
    const auto& d = backend().lastFrame.back();
    // The colours are already in the texture, so any tint but white would alter them.
    EXPECT_EQ(d.tint, kWhite);
    // The box alone spans 60..140 units, or 120..280 pixels, and the quad has to reach beyond both
    // edges.
    EXPECT_LT(d.corners[0].x, (100 - 40) * 2);
    EXPECT_GT(d.corners[2].x, (100 + 40) * 2);
}

TEST_F(RenderTest, TextTexturesOfChangingLabelsAreReleased) {
    auto label = newText(root(), TextOptions{.text = "0", .fontSize = 20});
    for (int i = 1; i <= 600; ++i) {
        label->setText(std::to_string(i));
        rt.step();
    }
    EXPECT_LT(rt.stage().cachedTextureCount(), 200u);
    // The first step comes after the text has changed to "1", so the initial "0" is never rendered
    // and the count is 600, not 601. Each label is used for one frame, and the bound of 200 shows
    // that old textures are dropped along the way.
    EXPECT_EQ(backend().textsRendered, 600);
}

TEST_F(RenderTest, TextAreasPlaceTheirTextByAlignment) {
    auto right = newText(
        root(),
        TextOptions{
            .text = "ab", .x = 100, .y = 100, .width = 75, .fontSize = 10, .align = TextAlign::Right});
    rt.step();
    ASSERT_EQ(backend().lastFrame.size(), 1u);
    // The area spans 62.5..137.5 content units; two characters of 6 units end at its right edge.
    EXPECT_FLOAT_EQ(backend().lastFrame[0].corners[1].x, 137.5f * 2);
    // The quad covers just the text, 251 to 275 pixels, not the whole width of the area.
    EXPECT_FLOAT_EQ(backend().lastFrame[0].corners[0].x, 125.5f * 2);
}

TEST_F(RenderTest, SpinnerTurnsWhileStartedAndEndsWithItsOwner) {
    auto spinner = newSpinner(root(), rt.timers(), SpinnerOptions{.x = 160, .y = 400});
    EXPECT_NEAR(spinner->contentBounds().width(), 50, 1);
    rt.runFor(500);
    // Half a second without start leaves it still.
    EXPECT_FLOAT_EQ(spinner->rotation(), 0);
    spinner->start();
    rt.runFor(260); // three steps of a twelfth of a turn
    EXPECT_FLOAT_EQ(spinner->rotation(), 90);
    const int before = backend().framesBegun;
    spinner->stop();
    rt.runFor(500);
    // One more frame is allowed for a turn not yet drawn when stop was called; after that nothing
    // moves.
    EXPECT_LE(backend().framesBegun, before + 1);
    spinner->start();
    spinner->removeSelf();
    // The spinner is still started when its last owner lets go, so its timer has to end with it or
    // it would remain pending.
    spinner.reset();
    EXPECT_EQ(rt.timers().pending(), 0u);
}

} // namespace
