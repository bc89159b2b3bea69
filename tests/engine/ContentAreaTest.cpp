#include "engine/ContentArea.hpp"

#include <gtest/gtest.h>

namespace {

struct ScreenCase {
    int pixelWidth, pixelHeight;
    int contentWidth, contentHeight;
};

class ContentAreaTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ContentAreaTest, GrowsAlongTheLongerAxis) {
    const auto c = GetParam();
    const auto area = engine::ContentArea::forScreen(c.pixelWidth, c.pixelHeight);
    EXPECT_EQ(area.width, c.contentWidth);
    EXPECT_EQ(area.height, c.contentHeight);
    // Letterbox scaling never shows more than a pixel of bar with these sizes.
    EXPECT_LE(area.offsetX, 1.0f);
    EXPECT_LE(area.offsetY, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Screens, ContentAreaTest,
                         ::testing::Values(ScreenCase{1080, 1920, 320, 569}, ScreenCase{768, 1024, 360, 480},
                                           ScreenCase{640, 960, 320, 480}, ScreenCase{1080, 2340, 320, 694},
                                           ScreenCase{800, 1280, 320, 512}, ScreenCase{320, 480, 320, 480},
                                           ScreenCase{360, 640, 320, 569}));

TEST(ContentArea, MapsContentUnitsToPixelsAndBack) {
    const auto area = engine::ContentArea::forScreen(640, 960);
    EXPECT_FLOAT_EQ(area.scale, 2.0f);
    EXPECT_FLOAT_EQ(area.toPixelsX(160), 320.0f);
    EXPECT_FLOAT_EQ(area.toContentY(area.toPixelsY(123.5f)), 123.5f);
}

} // namespace
