// Draws through the SDL backend offscreen and probes the pixels that come back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/sim/SdlDisplay.hpp"

namespace {

using namespace engine;
using engine::sim::DisplayConfig;
using engine::sim::SdlDisplay;

// Channels are cut, not rounded, to bytes: 0.5 becomes 127.
Bitmap solid(int w, int h, Color c) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.pixel(x, y);
            p[0] = uint8_t(c.r * 255), p[1] = uint8_t(c.g * 255), p[2] = uint8_t(c.b * 255),
            p[3] = uint8_t(c.a * 255);
        }
    return b;
}

struct Rgb {
    int r, g, b;
};
// Drops alpha: the tests compare what is seen on the frame.
Rgb at(const Bitmap& b, int x, int y) {
    const uint8_t* p = b.pixel(x, y);
    return {p[0], p[1], p[2]};
}

// Draws an upright rectangle with its corners given clockwise from the top left, y pointing down.
// A source of zero width, the default, stands for the whole texture, so an empty region cannot be
// asked for through this helper.
void quad(RenderBackend& r, const Texture& t, float x0, float y0, float x1, float y1, Color tint = kWhite,
          PixelRect src = {}) {
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    r.drawQuad(t, src.width ? src : PixelRect{0, 0, t.width(), t.height()}, corners, tint);
}

// Each test gets its own headless display of 120 by 80 pixels, and the coordinates in the tests
// rely on that size. Textures local to a test body are released before the fixture's display,
// except where a test resets the display itself.
class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        DisplayConfig config;
        config.headless = true;
        config.width = 120;
        config.height = 80;
        display = SdlDisplay::open(config, error);
        // A fatal failure here makes the framework skip the test body, so r() is not called on a
        // null display.
        ASSERT_TRUE(display) << error;
    }
    RenderBackend& r() { return display->backend(); }
    std::unique_ptr<SdlDisplay> display;
};

TEST_F(OffscreenTest, QuadsAreTintedBlendedAndClipped) {
    EXPECT_EQ(r().outputSize().width, 120);
    EXPECT_EQ(r().outputSize().height, 80);
    auto white = r().createTexture(solid(4, 4, kWhite));
    ASSERT_TRUE(white);
    // Blue clears the frame so that the other channels show what each quad added.
    r().beginFrame(Color{0, 0, 1, 1});
    quad(r(), *white, 10, 10, 30, 30, Color{1, 0, 0, 1});    // opaque red
    quad(r(), *white, 40, 10, 60, 30, Color{1, 1, 1, 0.5f}); // half-transparent white over blue
    r().setClip(PixelRect{70, 10, 10, 20});
    quad(r(), *white, 70, 10, 100, 30, Color{0, 1, 0, 1}); // only its left 10 pixels survive
    // The clip stays in force until it is lifted.
    r().setClip(std::nullopt);
    r().endFrame();

    Bitmap frame = r().readPixels();
    ASSERT_EQ(frame.width, 120);
    ASSERT_EQ(frame.height, 80);
    auto red = at(frame, 20, 20);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.b, 0);
    auto mixed = at(frame, 50, 20);
    // Half of white over blue: red is 0.5 * 255, about 128, while blue is 255 in both layers and
    // stays full. The tolerance leaves room for rounding.
    EXPECT_NEAR(mixed.r, 128, 3);
    EXPECT_NEAR(mixed.b, 255, 3);
    // The clip spans x from 70 to 80, so 75 is green and 85, though inside the quad, keeps the
    // background.
    EXPECT_EQ(at(frame, 75, 20).g, 255);
    EXPECT_EQ(at(frame, 85, 20).g, 0);
    auto background = at(frame, 5, 5);
    EXPECT_EQ(background.b, 255);
    EXPECT_EQ(background.r, 0);
}

TEST_F(OffscreenTest, FillsBlendAndClipLikeTintedQuads) {
    // Takes the same rectangles as the textured test above but without a texture, so the two paths
    // can be held to the same results.
    auto fill = [&](float x0, float y0, float x1, float y1, Color c) {
        const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        r().fillQuad(corners, c);
    };
    r().beginFrame(Color{0, 0, 1, 1});
    fill(10, 10, 30, 30, Color{1, 0, 0, 1});
    fill(40, 10, 60, 30, Color{1, 1, 1, 0.5f});
    r().setClip(PixelRect{70, 10, 10, 20});
    fill(70, 10, 100, 30, Color{0, 1, 0, 1});
    r().setClip(std::nullopt);
    const Vec2 diamond[4] = {{100, 40}, {115, 55}, {100, 70}, {85, 55}};
    r().fillQuad(diamond, kWhite);
    r().endFrame();

    Bitmap frame = r().readPixels();
    EXPECT_EQ(at(frame, 20, 20).r, 255);
    EXPECT_EQ(at(frame, 20, 20).b, 0);
    // The quad runs from 10 to 30, so its last column is 29; quads that share an edge do not draw
    // it twice.
    EXPECT_EQ(at(frame, 30, 20).r, 0) << "the right edge is not filled";
    EXPECT_NEAR(at(frame, 50, 20).r, 128, 3);
    EXPECT_NEAR(at(frame, 50, 20).b, 255, 3);
    EXPECT_EQ(at(frame, 75, 20).g, 255);
    EXPECT_EQ(at(frame, 85, 20).g, 0);
    EXPECT_GT(at(frame, 100, 55).r, 200);
    // The diamond reaches 15 from its centre (100, 55) in |dx| + |dy|; this point is at 12 + 12 =
    // 24, inside the box but outside the shape.
    EXPECT_EQ(at(frame, 88, 43).r, 0); // a corner of the diamond's box stays blue
}

TEST_F(OffscreenTest, AScaledCopyDrawsLikeTheOriginalScaled) {
    Bitmap two(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = two.pixel(x, y);
            // Colours change in both directions, so a flipped or shifted copy shows. The two
            // transparent columns put an alpha edge inside the picture, where scaling first and
            // blending later could differ from doing both at once.
            p[0] = uint8_t(x * 30), p[1] = uint8_t(255 - y * 60), p[2] = 40, p[3] = uint8_t(x < 2 ? 0 : 200);
        }
    auto t = r().createTexture(two);
    auto scaled = r().scaledTexture(*t, PixelRect{0, 0, 8, 4}, 40, 20);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width(), 40);
    EXPECT_EQ(scaled->height(), 20);
    r().beginFrame(Color{0.2f, 0.3f, 0.4f, 1});
    // The original is stretched five times on the left while the copy is drawn at its own size on
    // the right, with the same tint, for a pixel by pixel comparison.
    quad(r(), *t, 0, 0, 40, 20, Color{1, 1, 1, 0.8f});
    r().setClip(PixelRect{60, 0, 60, 80}); // a clip in force while the copy is made is kept
    quad(r(), *scaled, 60, 0, 100, 20, Color{1, 1, 1, 0.8f});
    // Made in mid-frame while a clip is set, purely to see whether making a copy disturbs that
    // clip; the next quad shows the outcome.
    auto later = r().scaledTexture(*t, PixelRect{4, 0, 4, 4}, 20, 20);
    quad(r(), *t, 0, 40, 200, 60, kWhite); // only the part inside the clip shows
    r().setClip(std::nullopt);
    r().endFrame();
    Bitmap frame = r().readPixels();
    int worst = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const Rgb a = at(frame, x, y), b = at(frame, 60 + x, y);
            // Keeps the largest difference of a single channel, so one bad pixel is not averaged
            // away.
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    EXPECT_LE(worst, 8);
    // 51 is the background's 0.2 * 255. The white quad covers this point, but the clip starts at x
    // = 60.
    EXPECT_EQ(at(frame, 30, 50).r, 51) << "drawn outside the clip";
    ASSERT_TRUE(later);
}

TEST_F(OffscreenTest, AScaledCopyMadeAfterAFadedDrawIsNotFaded) {
    // A sprite first seen mid-fade gets its scaled copy made right after a translucent, tinted
    // draw of the original; the copy must still hold the original's own colours, or it stays
    // faded for as long as it is cached.
    Bitmap red(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = red.pixel(x, y);
            p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
        }
    auto t = r().createTexture(red);
    r().beginFrame(kWhite);
    quad(r(), *t, 0, 0, 4, 4, Color{0.5f, 0.5f, 1, 0.1f});
    auto scaled = r().scaledTexture(*t, PixelRect{0, 0, 4, 4}, 40, 40);
    ASSERT_TRUE(scaled);
    r().endFrame();
    // A new frame wipes the faded quad, leaving only the copy on white. A copy that had kept the
    // 0.1 alpha would show green near 0.9 * 255 = 230 instead of 0.
    r().beginFrame(kWhite);
    quad(r(), *scaled, 0, 0, 40, 40, kWhite);
    r().endFrame();
    const Rgb c = at(r().readPixels(), 20, 20);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
}

TEST_F(OffscreenTest, SourceRegionPicksPartOfTheTexture) {
    // Left half red, right half green: drawing the right half alone must show no red.
    Bitmap two(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = two.pixel(x, y);
            p[0] = x < 4 ? 255 : 0, p[1] = x < 4 ? 0 : 255, p[2] = 0, p[3] = 255;
        }
    auto t = r().createTexture(two);
    r().beginFrame(kBlack);
    // The region is four texels wide and drawn ten times larger, directly beside the red half.
    quad(r(), *t, 0, 0, 40, 40, kWhite, PixelRect{4, 0, 4, 4});
    r().endFrame();
    Bitmap frame = r().readPixels();
    // The point near the left edge is the strict one: the centre of pixel 2 falls at 4 + 2.5 / 10
    // = 4.25 in the texture. Linear filtering that reached across the region's edge would take a
    // quarter of its colour from the red column 3, about 64, well over the limit of 20.
    for (int x : {2, 20, 37}) {
        EXPECT_LT(at(frame, x, 20).r, 20) << x;
        EXPECT_GT(at(frame, x, 20).g, 230) << x;
    }
}

TEST_F(OffscreenTest, ScaledShapeEdgesDoNotDarken) {
    // A white square inside a transparent (black) border, zoomed onto white: filtering must not pull
    // the border's black into the edge.
    Bitmap shape(6, 6);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            std::fill(shape.pixel(x, y), shape.pixel(x, y) + 4, uint8_t(255));
    auto t = r().createTexture(shape);
    r().beginFrame(kWhite);
    // Ten times larger, so each edge of the square spreads over several filtered pixels.
    quad(r(), *t, 0, 0, 60, 60);
    r().endFrame();
    Bitmap frame = r().readPixels();
    int darkest = 255;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            darkest = std::min(darkest, at(frame, x, y).r);
    // Filtering plain colour and alpha separately would give grey 128 at alpha one half midway
    // along an edge, and over white about 191. Staying above 245 means transparent texels add no
    // colour of their own.
    EXPECT_GT(darkest, 245);
}

TEST_F(OffscreenTest, RotatedQuadCoversItsDiamond) {
    auto white = r().createTexture(solid(2, 2, kWhite));
    r().beginFrame(kBlack);
    // Corners in the same order as an upright quad, turned by 45 degrees: 30 from the centre (60,
    // 40) to each tip.
    const Vec2 diamond[4] = {{60, 10}, {90, 40}, {60, 70}, {30, 40}};
    r().drawQuad(*white, {0, 0, 2, 2}, diamond, kWhite);
    r().endFrame();
    Bitmap frame = r().readPixels();
    EXPECT_GT(at(frame, 60, 40).r, 200);
    EXPECT_LT(at(frame, 35, 15).r, 20); // a corner of the bounding box stays dark
}

TEST_F(OffscreenTest, TextIsWhiteAndAntiAliased) {
    TextRequest text;
    // The accented letters take two bytes each in UTF-8, so the text must be decoded rather than
    // read byte by byte.
    text.utf8 = "Héllo wörld";
    text.pixelSize = 24;
    auto t = r().renderText(text);
    ASSERT_TRUE(t);
    // Layout relies on measuring and rendering agreeing, so the sizes must match exactly.
    PixelSize measured = r().measureText(text);
    EXPECT_EQ(measured.width, t->width());
    EXPECT_EQ(measured.height, t->height());
    EXPECT_GT(t->width(), 100);

    r().beginFrame(kBlack);
    // The text is rendered white, so the tint alone sets its colour: yellow has no blue, and the
    // blue sum must be exactly zero.
    quad(r(), *t, 0, 0, float(t->width()), float(t->height()), Color{1, 1, 0, 1});
    r().endFrame();
    Bitmap frame = r().readPixels();
    int full = 0, partial = 0, blue = 0;
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < std::min(120, t->width()); ++x) {
            auto p = at(frame, x, y);
            if (p.r == 255) ++full;
            // The margins keep nearly black and nearly full pixels out, so only real edge blending
            // counts.
            if (p.r > 20 && p.r < 235) ++partial;
            blue += p.b;
        }
    EXPECT_GT(full, 20);
    EXPECT_GT(partial, 20) << "glyph edges should be blended";
    EXPECT_EQ(blue, 0) << "the tint is multiplied in";
}

TEST_F(OffscreenTest, WrappedTextStaysInsideItsWidth) {
    TextRequest text;
    text.utf8 = "one two three four five six seven";
    text.pixelSize = 16;
    // Measured before the wrap width is set, so this is the height of a single line.
    PixelSize oneLine = r().measureText(text);
    text.wrapWidth = 100;
    for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        text.align = align;
        PixelSize wrapped = r().measureText(text);
        EXPECT_LE(wrapped.width, 100);
        // Without this lower limit, a text cut off at 100 pixels would pass the width check too.
        EXPECT_GE(wrapped.height, 3 * oneLine.height);
    }
}

TEST_F(OffscreenTest, BoldTextUsesTheBoldFace) {
    TextRequest text;
    text.utf8 = "game over";
    text.pixelSize = 25;
    const PixelSize regular = r().measureText(text);
    // Only this flag changes between the two measurements, so the difference in width comes from
    // the face.
    text.bold = true;
    const PixelSize bold = r().measureText(text);
    EXPECT_GT(bold.width, regular.width) << "the bold face is wider than the regular one";
}

TEST_F(OffscreenTest, NothingToDrawGivesNoTexture) {
    TextRequest empty;
    EXPECT_EQ(r().renderText(empty), nullptr);
    // The size is still needed for layout although there is no texture to draw.
    EXPECT_GT(r().measureText(empty).height, 0) << "an empty text still takes a line";
    TextRequest badFont;
    badFont.utf8 = "x";
    badFont.fontFile = "/nonexistent/font.ttf";
    EXPECT_EQ(r().renderText(badFont), nullptr);
    EXPECT_EQ(r().loadImage("/nonexistent/image.png"), nullptr);
    EXPECT_EQ(r().createTexture(Bitmap{}), nullptr);

    // A pipe with no writer would block the open for ever, a device would never end.
    const std::string pipe =
        (std::filesystem::temp_directory_path() / ("sim-render-pipe-" + std::to_string(getpid()))).string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The same two paths go through the image loader and the font loader, as both open files by
    // name.
    for (const std::string& path : {pipe, std::string("/dev/zero")}) {
        EXPECT_EQ(r().loadImage(path), nullptr) << path;
        badFont.fontFile = path;
        EXPECT_EQ(r().renderText(badFont), nullptr) << path;
    }
    ::unlink(pipe.c_str());
}

TEST_F(OffscreenTest, SavedPngLoadsBackWithTheSamePixels) {
    auto white = r().createTexture(solid(1, 1, kWhite));
    r().beginFrame(Color{0.2f, 0.4f, 0.6f, 1});
    // Covers the left half only, so the picture has two opaque colours and a vertical edge that a
    // shift or mirroring would move.
    quad(r(), *white, 0, 0, 60, 80, Color{1, 0.5f, 0, 1});
    r().endFrame();
    const Bitmap before = r().readPixels();

    auto dir = std::filesystem::temp_directory_path() / ("sim-png-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "frame.png").string();
    ASSERT_TRUE(r().savePng(path));
    // Saving does not create directories; it reports the failure.
    EXPECT_FALSE(r().savePng((dir / "missing" / "frame.png").string()));

    auto loaded = r().loadImage(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width(), 120);
    EXPECT_EQ(loaded->height(), 80);
    r().beginFrame(kBlack);
    quad(r(), *loaded, 0, 0, 120, 80);
    r().endFrame();
    const Bitmap after = r().readPixels();
    // The image is drawn at its own size and is opaque, so neither filtering nor blending can
    // alter it and all bytes must match.
    EXPECT_EQ(before.rgba, after.rgba);
    std::filesystem::remove_all(dir);
}

// Files decoded ahead on the backend's thread give the textures a plain load gives; one that cannot
// be read is still no texture, and a backend that goes with files still queued ends cleanly.
TEST_F(OffscreenTest, PrefetchedImagesLoadAsTheyWouldHaveAnyway) {
    auto dir = std::filesystem::temp_directory_path() / ("sim-prefetch-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto white = r().createTexture(solid(1, 1, kWhite));
    std::vector<std::string> files;
    // The three pictures differ in background and in the width of the quad, so a texture handed
    // out for the wrong file would be noticed.
    for (int i = 0; i < 3; ++i) {
        r().beginFrame(Color{0.1f * float(i), 0.5f, 0.9f, 1});
        quad(r(), *white, 10, 10, 50 + 10 * float(i), 70, Color{1, 0.3f, 0, 0.6f});
        r().endFrame();
        files.push_back((dir / ("image" + std::to_string(i) + ".png")).string());
        ASSERT_TRUE(r().savePng(files.back()));
    }
    const std::string missing = (dir / "missing.png").string();
    // Turns a texture into comparable bytes by drawing it over black at full frame size.
    auto pixelsOf = [&](const Texture& t) {
        r().beginFrame(kBlack);
        quad(r(), t, 0, 0, 120, 80);
        r().endFrame();
        return r().readPixels().rgba;
    };
    // The reference is taken before anything is prefetched, so it comes from plain loads.
    std::vector<std::vector<uint8_t>> direct;
    for (const std::string& f : files) {
        auto t = r().loadImage(f);
        ASSERT_TRUE(t);
        direct.push_back(pixelsOf(*t));
    }
    // The order differs from the loading order below, one file is named twice and a missing one
    // stands before others. Results must therefore be matched by path, and a failed file must not
    // stop those behind it.
    r().prefetchImages({files[2], missing, files[0], files[1], files[0]});
    for (size_t i = 0; i < files.size(); ++i) {
        auto t = r().loadImage(files[i]);
        ASSERT_TRUE(t) << files[i];
        EXPECT_EQ(pixelsOf(*t), direct[i]) << files[i];
        // Taken once: a second load reads the file again and still gives the same texture.
        auto again = r().loadImage(files[i]);
        ASSERT_TRUE(again);
        EXPECT_EQ(pixelsOf(*again), direct[i]);
    }
    EXPECT_EQ(r().loadImage(missing), nullptr);
    r().prefetchImages(files); // left queued for the display's end
    // The display goes first, while the files still exist, because its thread may be reading them;
    // r() must not be used after this.
    display.reset();
    std::filesystem::remove_all(dir);
}

TEST(OffscreenDisplay, TextureOutlivingTheDisplayIsHarmless) {
    std::string error;
    DisplayConfig config;
    config.headless = true;
    auto display = SdlDisplay::open(config, error);
    ASSERT_TRUE(display) << error;
    auto t = display->backend().createTexture(solid(2, 2, kWhite));
    display.reset();
    // The size must be readable without the display that made the texture.
    EXPECT_EQ(t->width(), 2);
    // Released explicitly after the display, the reverse of the usual order, which must not touch
    // the renderer that is already gone.
    t.reset();
}

} // namespace
