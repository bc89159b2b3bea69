#include "engine/ShapeRaster.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace engine;

int alphaAt(const Bitmap& b, int x, int y) {
    return b.pixel(x, y)[3];
}

TEST(ShapeRaster, CircleIsFullInsidePartialAtTheEdgeAndEmptyOutside) {
    const auto r = rasterCircle(10, ShapeStyle{});
    const Bitmap& b = r.bitmap;
    ASSERT_EQ(b.width, 22); // 20 pixels of circle and a pixel of ramp on each side
    const int c = int(r.padding) + 10;
    EXPECT_EQ(alphaAt(b, c, c), 255);
    EXPECT_EQ(alphaAt(b, 0, 0), 0);
    int partial = 0;
    double coverage = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const int a = alphaAt(b, x, y);
            partial += (a > 0 && a < 255) ? 1 : 0;
            coverage += a / 255.0;
        }
    EXPECT_GT(partial, 40); // the whole rim is anti-aliased
    EXPECT_NEAR(coverage, std::numbers::pi * 100, 3.0);
    // A pixel whose centre lies on the outline is half covered.
    EXPECT_NEAR(edgeCoverage(0), 0.5f, 1e-6f);
    EXPECT_EQ(edgeCoverage(-3), 1.0f);
    EXPECT_EQ(edgeCoverage(3), 0.0f);
}

TEST(ShapeRaster, RoundedRectStrokeLiesOverTheFillOnTheOutline) {
    const Color fill{1, 1, 1, 1}, stroke{1, 0, 0, 1};
    const auto r = rasterRoundedRect(40, 20, 5, ShapeStyle{fill, stroke, 4});
    const Bitmap& b = r.bitmap;
    EXPECT_EQ(r.padding, 3); // half the stroke and the ramp
    EXPECT_EQ(b.width, 46);
    const int pad = int(r.padding);
    const uint8_t* centre = b.pixel(pad + 20, pad + 10);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 255);
    const uint8_t* onEdge = b.pixel(pad + 20, pad); // top edge, mid-way along
    EXPECT_EQ(onEdge[0], 255);
    EXPECT_EQ(onEdge[1], 0);
    EXPECT_EQ(onEdge[3], 255);
    // The corner is cut: just outside the box's corner a square outline's stroke still shows, the
    // rounded one's does not.
    const auto square = rasterRect(40, 20, ShapeStyle{fill, stroke, 4});
    EXPECT_GT(alphaAt(square.bitmap, 1, 1), 0);
    EXPECT_EQ(alphaAt(b, 1, 1), 0);
    EXPECT_EQ(alphaAt(b, 0, b.height / 2), 0);
}

TEST(ShapeRaster, LineCoversItsWidthWithSoftEdges) {
    const auto l = rasterPolyline({{0, 0}, {20, 0}}, 2, kWhite);
    const Bitmap& b = l.bitmap;
    const int y0 = int(-l.origin.y); // the bitmap row of the line's axis
    const int mid = int(10 - l.origin.x);
    EXPECT_EQ(alphaAt(b, mid, y0), 255);
    EXPECT_EQ(alphaAt(b, mid, y0 - 1), 255);
    EXPECT_EQ(alphaAt(b, mid, y0 + 2), 0);
    const auto diagonal = rasterPolyline({{0, 0}, {10, 10}}, 1, kWhite);
    int partial = 0;
    for (int y = 0; y < diagonal.bitmap.height; ++y)
        for (int x = 0; x < diagonal.bitmap.width; ++x) {
            const int a = alphaAt(diagonal.bitmap, x, y);
            partial += (a > 0 && a < 255) ? 1 : 0;
        }
    EXPECT_GT(partial, 10);
}

} // namespace
