// Texts laid out by the SDL backend on screens of different pixel densities: a text area breaks into
// the same lines everywhere, and what is drawn of it measures alike in content units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/AppConfig.hpp"
#include "engine/Bitmap.hpp"
#include "engine/BorrowedRenderBackend.hpp"
#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "engine/Text.hpp"
#include "engine/sim/SdlDisplay.hpp"

namespace {

using namespace engine;

struct Screen {
    int width, height;
};

// 1, 1.5, 2, 3, 3.375 and 4 pixels per content unit, and a 3:4 tablet (2.13).
const Screen kScreens[] = {{320, 480},   {480, 720},   {640, 960}, {960, 1440},
                           {1080, 1920}, {1280, 1920}, {768, 1024}};

struct Case {
    const char* name;
    TextOptions options;
};

// Texts as the game's screens set them: the switch descriptions whose lines used to differ from
// one screen to the next, a dialog body, a bold centred label and a word longer than its area.
const Case kCases[] = {
    {"under-age description, es",
     {.text = "Actívalo si eres menor. Sin analítica ni seguimiento, y solo anuncios aptos para niños.",
      .width = 230.4f,
      .fontSize = 10}},
    {"under-age description, pt",
     {.text = "Ative se for menor de idade: sem análises nem rastreamento, só anúncios para crianças.",
      .width = 230.4f,
      .fontSize = 10}},
    {"help body",
     {.text = "Drag to slide all the tiles. Two equal tiles that meet merge into one. Make a 2048 tile to "
              "win! Timed game: score all you can in 60 seconds or 30 merges.",
      .width = 204,
      .fontSize = 15,
      .align = TextAlign::Center}},
    {"bold label",
     {.text = "Ne pas vendre mes données personnelles", .width = 150, .bold = true, .fontSize = 20}},
    {"a word wider than its area", {.text = "Anticonstitucionalmente", .width = 60, .fontSize = 15}},
    {"two paragraphs",
     {.text = "Score\n20480 points", .width = 200, .fontSize = 12, .align = TextAlign::Right}},
};

struct Layout {
    std::vector<std::string> lines;
    float height = 0;                      // the text's own, in content units
    std::vector<float> lineWidths;         // each line as the backend draws it, in content units
    float drawnWidth = 0, drawnHeight = 0; // the texture it is drawn from, in content units
};

Layout layOut(const Screen& screen, const TextOptions& options) {
    sim::DisplayConfig display;
    display.headless = true;
    display.width = screen.width;
    display.height = screen.height;
    std::string error;
    auto sdl = sim::SdlDisplay::open(display, error);
    EXPECT_TRUE(sdl) << error;
    if (!sdl) return {};
    RuntimeConfig config;
    config.device.screenWidth = screen.width;
    config.device.screenHeight = screen.height;
    config.app = AppConfig{};
    config.renderer = std::make_unique<BorrowedRenderBackend>(sdl->backend());
    Runtime rt(std::move(config));
    const float scale = rt.stage().contentScale();
    auto text = newText(rt.stage().root(), options);
    Layout out;
    out.lines = text->lines();
    out.height = text->height();
    for (const std::string& line : out.lines) {
        TextRequest one = text->request(scale);
        one.utf8 = line;
        one.lineHeight = 0;
        out.lineWidths.push_back(float(sdl->backend().measureText(one).width) / scale);
    }
    if (auto texture = sdl->backend().renderText(text->request(scale))) {
        out.drawnWidth = float(texture->width()) / scale;
        out.drawnHeight = float(texture->height()) / scale;
    }
    text->removeSelf();
    return out;
}

TEST(TextLayoutTest, ATextAreaBreaksAndMeasuresAlikeAtEveryScale) {
    // Whole pixels round each measure by up to a pixel; one pixel at the coarsest screen is a unit.
    constexpr float kRounding = 1.0f;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Layout reference = layOut(kScreens[0], c.options);
        ASSERT_FALSE(reference.lines.empty());
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
            const Layout here = layOut(screen, c.options);
            EXPECT_EQ(here.lines, reference.lines);
            EXPECT_FLOAT_EQ(here.height, reference.height);
            EXPECT_NEAR(here.drawnHeight, here.height, kRounding) << "the texture holds the lines it says";
            EXPECT_NEAR(here.drawnWidth, reference.drawnWidth, kRounding);
            ASSERT_EQ(here.lineWidths.size(), reference.lineWidths.size());
            for (size_t i = 0; i < here.lineWidths.size(); ++i) {
                EXPECT_NEAR(here.lineWidths[i], reference.lineWidths[i], kRounding) << "line " << i;
                // Only a word that is wider than the area alone may stick out of it.
                if (here.lines[i].find(' ') != std::string::npos) {
                    EXPECT_LE(here.lineWidths[i], c.options.width + kRounding) << "line " << i;
                }
            }
        }
    }
}

TEST(TextLayoutTest, LinesBreakAtSpacesAndLineFeedsAndLongWordsAreCut) {
    const Layout help = layOut(kScreens[0], kCases[2].options);
    EXPECT_GE(help.lines.size(), 5u);
    std::string joined;
    for (const auto& line : help.lines) {
        EXPECT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, kCases[2].options.text) << "no word is lost or split";

    const Layout word = layOut(kScreens[0], kCases[4].options);
    ASSERT_GE(word.lines.size(), 2u) << "a word wider than its area is cut";
    std::string whole;
    for (size_t i = 0; i < word.lines.size(); ++i) {
        whole += word.lines[i];
        EXPECT_LE(word.lineWidths[i], 60.0f + 1.0f);
    }
    EXPECT_EQ(whole, "Anticonstitucionalmente");

    const Layout paragraphs = layOut(kScreens[0], kCases[5].options);
    EXPECT_EQ(paragraphs.lines, (std::vector<std::string>{"Score", "20480 points"}));
}

// Brightness of each pixel of the texture drawn white on black: its coverage.
std::vector<int> coverage(RenderBackend& r, const Texture& t, int top, PixelSize frame) {
    r.beginFrame(kBlack);
    const Vec2 corners[4] = {{0, float(top)},
                             {float(t.width()), float(top)},
                             {float(t.width()), float(top + t.height())},
                             {0, float(top + t.height())}};
    r.drawQuad(t, PixelRect{0, 0, t.width(), t.height()}, corners, kWhite);
    r.endFrame();
    const Bitmap b = r.readPixels();
    std::vector<int> out;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            out.push_back(b.pixel(x, y)[0]);
    return out;
}

TEST(TextLayoutTest, StackedLinesKeepEveryGlyphWhereTheirBoxesMeet) {
    sim::DisplayConfig config;
    config.headless = true;
    config.width = 120;
    config.height = 90;
    std::string error;
    auto sdl = sim::SdlDisplay::open(config, error);
    ASSERT_TRUE(sdl) << error;
    RenderBackend& r = sdl->backend();
    TextRequest one;
    one.utf8 = "gjÉÅ";
    one.pixelSize = 30;
    const PixelSize lineSize = r.measureText(one);
    TextRequest two = one;
    two.utf8 = "gjÉÅ\ngjÉÅ";
    two.lineHeight = float(lineSize.height) - 6; // the boxes overlap by 6 rows
    const PixelSize stacked = r.measureText(two);
    EXPECT_EQ(stacked.height, int(two.lineHeight) + lineSize.height) << "room for the last line's full box";
    EXPECT_EQ(stacked.width, lineSize.width);
    auto both = r.renderText(two);
    auto single = r.renderText(one);
    ASSERT_TRUE(both && single);
    EXPECT_EQ(both->height(), stacked.height);
    const PixelSize frame{config.width, config.height};
    const auto drawn = coverage(r, *both, 0, frame);
    const auto first = coverage(r, *single, 0, frame);
    const auto second = coverage(r, *single, int(two.lineHeight), frame);
    int lost = 0, ink = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        ink += first[i] > 0;
        lost += drawn[i] + 2 < std::max(first[i], second[i]);
    }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(lost, 0) << "the descenders above and the accents below both stay";
}

} // namespace
