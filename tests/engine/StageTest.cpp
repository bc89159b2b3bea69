#include "engine/Runtime.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace engine;

struct StageCase {
    int width, height, safeTopPixels;
    float actualWidth, actualHeight, safeTop;
};

class StageSizes : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageSizes, ActualContentSizeAndSafeAreaTopInContentUnits) {
    const auto c = GetParam();
    RuntimeConfig config = enginetest::screen(c.width, c.height);
    config.device.safeAreaTop = c.safeTopPixels;
    Runtime rt(std::move(config));
    EXPECT_NEAR(rt.stage().actualContentWidth(), c.actualWidth, 0.1);
    EXPECT_NEAR(rt.stage().actualContentHeight(), c.actualHeight, 0.1);
    EXPECT_NEAR(rt.stage().safeAreaTop(), c.safeTop, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Screens, StageSizes,
                         ::testing::Values(StageCase{320, 480, 0, 320, 480, 0},
                                           StageCase{640, 960, 40, 320, 480, 20},
                                           StageCase{1080, 2340, 90, 320.3f, 694, 26.7f},
                                           StageCase{768, 1024, 0, 360, 480, 0}));

TEST(Stage, DoubleSizeImagesFromAContentScaleOfOneAndAHalf) {
    const auto dir = std::filesystem::temp_directory_path() / "engine-stage-2x";
    enginetest::writePngHeader(dir / "a.png", 4, 4);
    enginetest::writePngHeader(dir / "a@2x.png", 8, 8);
    enginetest::writePngHeader(dir / "b.png", 4, 4); // no double-size twin
    struct Case {
        int width;
        bool doubled;
    };
    // 320 / 480 px: scale 1; 480 x 720: 1.5; 400 x 600: 1.25.
    for (const Case c : {Case{320, false}, Case{480, true}, Case{400, false}}) {
        RuntimeConfig config = enginetest::screen(c.width, c.width * 3 / 2);
        config.resourceDirectory = dir.string();
        Runtime rt(std::move(config));
        EXPECT_EQ(rt.stage().imagePath("a.png", true), (dir / (c.doubled ? "a@2x.png" : "a.png")).string())
            << c.width;
        EXPECT_EQ(rt.stage().imagePath("a.png", false), (dir / "a.png").string());
        EXPECT_EQ(rt.stage().imagePath("b.png", true), (dir / "b.png").string());
    }
    std::filesystem::remove_all(dir);
}

} // namespace
