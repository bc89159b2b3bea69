/*
 * Checks the arithmetic that places a content area, measured in content units, on a screen
 * measured in pixels. First grow may lengthen one axis of the base size to match the screen's
 * proportions, then fit turns a size and a scale mode into a scale and centring offsets, which the
 * conversion functions apply. The growth cases feed the result of grow into fit, so the two are
 * also checked against each other.
 */
#include "engine/ContentArea.hpp"

#include <gtest/gtest.h>

namespace {

using engine::ContentArea;
using engine::ContentSize;
using engine::ScaleMode;

struct GrowCase {
    ContentSize base;
    int pixelWidth, pixelHeight;
    int width, height;
};

class ContentAreaGrowth : public ::testing::TestWithParam<GrowCase> {};

TEST_P(ContentAreaGrowth, GrowsAlongTheRelativelyLongerAxisAndLetterboxesWithoutBars) {
    const auto c = GetParam();
    // For 320 x 480 on 1080 x 1920 the scale is min(1080 / 320, 1920 / 480) = 3.375, and 1920 /
    // 3.375 = 568.9 rounds up to 569. On 768 x 1024 the height decides instead, and the width
    // grows to 360.
    const ContentSize grown = ContentArea::grow(c.base, c.pixelWidth, c.pixelHeight);
    EXPECT_EQ(grown.width, c.width);
    EXPECT_EQ(grown.height, c.height);
    const auto area = ContentArea::fit(grown, ScaleMode::Letterbox, c.pixelWidth, c.pixelHeight);
    // The bars share no more than the one content unit lost to rounding up.
    EXPECT_LE(area.offsetX, area.scale / 2);
    EXPECT_LE(area.offsetY, area.scale / 2);
}

INSTANTIATE_TEST_SUITE_P(Bases, ContentAreaGrowth,
                         ::testing::Values(GrowCase{{320, 480}, 1080, 1920, 320, 569},
                                           GrowCase{{320, 480}, 768, 1024, 360, 480},
                                           GrowCase{{320, 480}, 640, 960, 320, 480}, // exactly 2:3
                                           GrowCase{{160, 240}, 1080, 1920, 160, 285},
                                           GrowCase{{300, 300}, 1080, 1920, 300, 534},
                                           GrowCase{{300, 300}, 1920, 1080, 534, 300},
                                           GrowCase{{320, 480}, 0, 0, 320, 480})); // no screen yet

TEST(ContentArea, FitsByTheScaleModeCentredOnTheScreen) {
    struct Case {
        ContentSize content;
        ScaleMode mode;
        int pixelWidth, pixelHeight;
        float scale, offsetX, offsetY;
    };
    // Letterbox takes the smaller ratio and ZoomEven the larger. On 640 x 1136 the ratios are 2
    // and 2.367: Letterbox leaves (1136 - 960) / 2 = 88 pixels above, while ZoomEven makes the
    // content 757.33 wide, giving (640 - 757.33) / 2 = -58.67, a negative offset that crops both
    // sides equally.
    for (const Case c : {Case{{320, 480}, ScaleMode::Letterbox, 640, 960, 2, 0, 0},
                         Case{{160, 240}, ScaleMode::Letterbox, 640, 960, 4, 0, 0},
                         Case{{320, 480}, ScaleMode::Letterbox, 640, 1136, 2, 0, 88},
                         Case{{320, 480}, ScaleMode::Letterbox, 768, 960, 2, 64, 0},
                         Case{{320, 480}, ScaleMode::ZoomEven, 640, 1136, 1136.0f / 480, -58.67f, 0},
                         Case{{320, 480}, ScaleMode::ZoomEven, 768, 960, 2.4f, 0, -96}}) {
        const auto area = ContentArea::fit(c.content, c.mode, c.pixelWidth, c.pixelHeight);
        EXPECT_EQ(area.width, c.content.width);
        EXPECT_EQ(area.height, c.content.height);
        EXPECT_NEAR(area.scale, c.scale, 1e-4) << c.pixelWidth << "x" << c.pixelHeight;
        EXPECT_NEAR(area.offsetX, c.offsetX, 0.01) << c.pixelWidth << "x" << c.pixelHeight;
        EXPECT_NEAR(area.offsetY, c.offsetY, 0.01) << c.pixelWidth << "x" << c.pixelHeight;
    }
}

TEST(ContentArea, MapsContentUnitsToPixelsAndBack) {
    const auto area = ContentArea::fit({320, 480}, ScaleMode::Letterbox, 640, 1136);
    EXPECT_FLOAT_EQ(area.toPixelsX(160), 320.0f);
    EXPECT_FLOAT_EQ(area.toPixelsY(0), 88.0f);
    // 123.5 goes to 123.5 * 2 + 88 = 335 pixels and has to come back unchanged.
    EXPECT_FLOAT_EQ(area.toContentY(area.toPixelsY(123.5f)), 123.5f);
}

} // namespace
