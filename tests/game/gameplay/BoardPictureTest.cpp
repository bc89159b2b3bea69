// The board drawn for real by the software renderer offscreen, every cell holding a tile, in every
// icon pack, on the 2:3 and 3:4 screens where the board is narrower than its four rows of 64-unit
// cells, and on a 9:16 one. The picture is compared with the same picture without cells and tiles:
// every pixel they change must lie on the board's background and under the grey veil, and below the
// info boxes; and the background must fill the veil's rectangle. The pictures go to
// $PLINKORA_SHOTS_DIR when it is set.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include "../pages/PagesFixture.hpp"
#include "engine/Shapes.hpp"
#include "engine/sim/SdlDisplay.hpp"
#include "game/game.hpp"

namespace {

using Screen = std::tuple<std::pair<int, int>, int>; // the screen's width and height, the pack id

// A pixel rectangle [x0, x1) x [y0, y1) of whole pixels.
struct PixelBox {
    int x0, y0, x1, y1;
};

class BoardPictureTest : public pagestest::PagesRun, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override {
        const auto [size, pack] = GetParam();
        const auto [w, h] = size;
        ASSERT_NO_FATAL_FAILURE(startDrawn(pagestest::device("simulator", w, h)));
        // The pack is chosen before the scene is first built, so the background and the empty
        // cells come from it as well as the tiles.
        utils().data["userProfile"] = {{"userProfile", {{"data", {{"gamePackId", pack}}}}}};
        utils().changeScene("game", nlohmann::json{{"gameType", "original"}});
        runtime->runFor(400);
        scene = dynamic_cast<game::GameScene*>(runtime->scenes().getScene("game"));
        ASSERT_TRUE(scene);
    }

    // Every cell holds a tile at rest, with every face of the pack among them; one pair can merge.
    void fillBoard() {
        const int values[4][4] = {{2, 4, 8, 16}, {32, 64, 128, 256}, {512, 1024, 2048, 4096}, {2, 2, 4, 8}};
        game::GameLoop& loop = scene->loop();
        while (!loop.tileSprites.empty()) {
            loop.tileSprites.back()->group->removeSelf();
            loop.tileSprites.pop_back();
        }
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c) {
                loop.tiles.set(r, c, values[r - 1][c - 1]);
                loop.createTile(c, r, values[r - 1][c - 1], false)->group->setScale(1, 1);
            }
    }
    void showCellsAndTiles(bool shown) {
        for (auto& cell : scene->emptyCells())
            cell->setVisible(shown);
        for (auto& record : scene->loop().tileSprites)
            record->group->setVisible(shown);
    }

    // The whole pixels that an object's bounds cover at least in part.
    PixelBox pixels(const engine::DisplayObject& o) {
        const auto& area = runtime->stage().contentArea();
        const engine::Bounds b = o.contentBounds();
        return {int(std::floor(area.toPixelsX(b.xMin))), int(std::floor(area.toPixelsY(b.yMin))),
                int(std::ceil(area.toPixelsX(b.xMax))), int(std::ceil(area.toPixelsY(b.yMax)))};
    }
    std::string name(const std::string& what) const {
        const auto [size, pack] = GetParam();
        return what + "-pack" + std::to_string(pack) + "-" + std::to_string(size.first) + "x" +
               std::to_string(size.second);
    }

    game::GameScene* scene = nullptr;
};

TEST_P(BoardPictureTest, TheBoardReadsAsOnePiece) {
    fillBoard();
    if (const char* dir = std::getenv("PLINKORA_SHOTS_DIR")) {
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(runtime->saveStagePng(std::string(dir) + "/" + name("board") + ".png"));
    }
    const engine::Bitmap full = runtime->stage().readPixels();
    showCellsAndTiles(false);
    const engine::Bitmap bare = runtime->stage().readPixels();
    ASSERT_EQ(full.rgba.size(), bare.rgba.size());

    const PixelBox board = pixels(*scene->tileArea());
    const PixelBox veil = pixels(*scene->transparentTile());
    const int boxesBottom = pixels(*scene->scoreArea()).y1;
    long onBoard = 0, offBoard = 0, offVeil = 0;
    int reach = 0; // the farthest pixel past the board's edge
    int top = full.height;
    for (int y = 0; y < full.height; ++y)
        for (int x = 0; x < full.width; ++x) {
            if (std::equal(full.pixel(x, y), full.pixel(x, y) + 3, bare.pixel(x, y))) continue;
            top = std::min(top, y);
            const int past = std::max({board.x0 - x, x + 1 - board.x1, board.y0 - y, y + 1 - board.y1});
            if (past > 0) {
                ++offBoard;
                reach = std::max(reach, past);
            } else {
                ++onBoard;
            }
            if (x < veil.x0 || x >= veil.x1 || y < veil.y0 || y >= veil.y1) ++offVeil;
        }

    // Sixteen faces, each at least 40 units square on screen, were drawn at all.
    const float scale = runtime->stage().contentArea().scale;
    EXPECT_GT(onBoard, long(16 * 40 * 40 * scale * scale)) << "the cells and tiles are drawn";
    EXPECT_EQ(offBoard, 0) << "pixels of cells or tiles outside the board, up to " << reach
                           << " px past its edge";
    EXPECT_EQ(offVeil, 0) << "pixels of cells or tiles not under the veil: a two-tone seam";
    EXPECT_GT(top, boxesBottom) << "the top row touches the info boxes";

    // The background is opaque to its corners, so the veil, a plain rectangle, darkens only the board.
    scene->tileArea()->setVisible(false);
    const engine::Bitmap empty = runtime->stage().readPixels();
    long uncovered = 0;
    for (int y = board.y0 + 1; y < board.y1 - 1; ++y)
        for (int x = board.x0 + 1; x < board.x1 - 1; ++x)
            if (std::equal(bare.pixel(x, y), bare.pixel(x, y) + 3, empty.pixel(x, y))) ++uncovered;
    EXPECT_EQ(uncovered, 0) << "pixels of the board's rectangle where its background is not drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BoardPictureTest,
    ::testing::Combine(::testing::Values(std::make_pair(320, 480), std::make_pair(640, 960),
                                         std::make_pair(768, 1024), std::make_pair(1080, 1920)),
                       ::testing::Values(1, 100, 200, 300, 400, 500, 600)),
    [](const auto& info) {
        const auto& size = std::get<0>(info.param);
        return std::to_string(size.first) + "x" + std::to_string(size.second) + "_pack" +
               std::to_string(std::get<1>(info.param));
    });

} // namespace
