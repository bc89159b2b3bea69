/*
 * Builds runtimes for screens of various pixel sizes and checks what the stage derives from them:
 * the visible area and safe area in content units, and which image file suits the scale. The scale
 * is screen pixels per content unit, and it links both halves of the tests. The image tests write
 * small files to a temporary directory first, because the choice depends on which variants exist
 * there.
 */
#include "engine/Runtime.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace engine;

// The integers are screen pixels going in; the floats are content units expected back.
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

// At 640 x 960 the scale is 2, so 40 pixels of safe area become 20 units. At 768 x 1024 the height
// limits the scale to 1024 / 480 = 2.13, and the spare width shows as 768 / 2.13 = 360 units.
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
        // Every screen is 2:3, like the content area, so width and height give the same scale:
        // width / 320.
        RuntimeConfig config = enginetest::screen(c.width, c.width * 3 / 2);
        config.resourceDirectory = dir.string();
        Runtime rt(std::move(config));
        // Passing true asks for the variant that suits the scale; false gives the plain file at
        // any scale. Where no larger twin exists, as for b.png, the plain name is the fallback.
        EXPECT_EQ(rt.stage().imagePath("a.png", true), (dir / (c.doubled ? "a@2x.png" : "a.png")).string())
            << c.width;
        EXPECT_EQ(rt.stage().imagePath("a.png", false), (dir / "a.png").string());
        EXPECT_EQ(rt.stage().imagePath("b.png", true), (dir / "b.png").string());
    }
    std::filesystem::remove_all(dir);
}

TEST(Stage, TheConfiguredContentAreaIsScaledOntoTheScreen) {
    struct Case {
        ContentSize content;
        ScaleMode mode;
        int width, height;
        int contentWidth, contentHeight;
        float actualWidth, actualHeight;
    };
    // Letterbox takes the smaller of the two ratios, so all content fits: 640 x 1136 gives 2 and
    // 1136 / 2 = 568 visible units of height. ZoomEven takes the larger, 2.37, which fills the
    // screen but leaves 640 / 2.37 = 270.4 units of width visible. The configured content size is
    // reported unchanged in both modes.
    for (const Case c : {Case{{160, 240}, ScaleMode::Letterbox, 640, 960, 160, 240, 160, 240},
                         Case{{320, 480}, ScaleMode::Letterbox, 640, 1136, 320, 480, 320, 568},
                         Case{{320, 480}, ScaleMode::ZoomEven, 640, 1136, 320, 480, 270.4f, 480}}) {
        RuntimeConfig config = enginetest::screen(c.width, c.height);
        config.app = AppConfig{};
        config.app->content = c.content;
        config.app->scale = c.mode;
        Runtime rt(std::move(config));
        EXPECT_EQ(rt.stage().contentWidth(), c.contentWidth) << c.height;
        EXPECT_EQ(rt.stage().contentHeight(), c.contentHeight) << c.height;
        EXPECT_NEAR(rt.stage().actualContentWidth(), c.actualWidth, 0.1) << c.height;
        EXPECT_NEAR(rt.stage().actualContentHeight(), c.actualHeight, 0.1) << c.height;
    }
}

TEST(Stage, ImagesTakeTheHighestSuffixTheContentScaleReaches) {
    const auto dir = std::filesystem::temp_directory_path() / "engine-stage-suffix";
    enginetest::writePngHeader(dir / "a.png", 4, 4);
    enginetest::writePngHeader(dir / "a@2x.png", 8, 8);
    enginetest::writePngHeader(dir / "a@4x.png", 16, 16);
    enginetest::writePngHeader(dir / "b.png", 4, 4);
    enginetest::writePngHeader(dir / "b@2x.png", 8, 8); // no "@4x" twin
    enginetest::writePngHeader(dir / "c.png", 4, 4);    // no twin at all
    // Each suffix is paired with the lowest scale at which it applies, so here a scale of 1.5
    // still gets the plain image.
    const std::vector<ImageSuffix> twoFromTwo{{"@2x", 2.0}};
    const std::vector<ImageSuffix> upToFour{{"@4x", 3.0}, {"@2x", 1.5}};
    struct Case {
        std::vector<ImageSuffix> suffixes;
        int width; // of a 2:3 screen; the scale is width / 320
        // The file names expected for a.png, b.png and c.png.
        std::string a, b, c;
    };
    // Width 960 gives a scale of 3, which reaches "@4x"; b.png has no such twin and drops to
    // "@2x", c.png to the plain file. With an empty list even scale 3 uses plain images.
    for (const Case& k :
         {Case{twoFromTwo, 480, "a.png", "b.png", "c.png"},
          Case{twoFromTwo, 640, "a@2x.png", "b@2x.png", "c.png"},
          Case{upToFour, 640, "a@2x.png", "b@2x.png", "c.png"},
          Case{upToFour, 960, "a@4x.png", "b@2x.png", "c.png"}, Case{{}, 960, "a.png", "b.png", "c.png"}}) {
        RuntimeConfig config = enginetest::screen(k.width, k.width * 3 / 2);
        config.resourceDirectory = dir.string();
        // Supplying app settings replaces the default choice of suffixes, under which the earlier
        // test got "@2x" at a scale of 1.5.
        config.app = AppConfig{};
        config.app->imageSuffixes = k.suffixes;
        Runtime rt(std::move(config));
        EXPECT_EQ(rt.stage().imagePath("a.png", true), (dir / k.a).string()) << k.width;
        EXPECT_EQ(rt.stage().imagePath("b.png", true), (dir / k.b).string()) << k.width;
        EXPECT_EQ(rt.stage().imagePath("c.png", true), (dir / k.c).string()) << k.width;
        EXPECT_EQ(rt.stage().imagePath("a.png", false), (dir / "a.png").string());
    }
    std::filesystem::remove_all(dir);
}

} // namespace
