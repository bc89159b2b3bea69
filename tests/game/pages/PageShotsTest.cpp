// Every page drawn for real by the software renderer offscreen, on the 320 x 480 screen and on a
// 1080 x 1920 one, with a few pixels probed. The pictures go to $PLINKORA_SHOTS_DIR when it is
// set (to be looked at), else into the test's own folder.
#include <cstdlib>
#include <filesystem>

#include "PagesFixture.hpp"
#include "engine/sim/SdlDisplay.hpp"

using namespace pagestest;

namespace {

struct Rgb {
    int r, g, b;
};

// Rows for i = 0 to 9 carry ranks 1 to 10 and scores falling from 20480 to 6980. Each row is
// wrapped in a "data" object, which the grid test names as its row root.
nlohmann::json tenPlayers() {
    const char* names[] = {"mango417", "pera12",  "coco998", "uva3",    "higo45",
                           "limón7",   "dátil88", "melón5",  "papaya1", "banana600"};
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 10; ++i) {
        nlohmann::json data = {{"userId", "u" + std::to_string(i)},
                               {"userName", names[i]},
                               {"rank", i + 1},
                               {"score", 20480 - 1500 * i}};
        // Left out for i = 2, 5 and 8, so the list mixes rows with and without this field.
        if (i % 3 != 2) data["wins"] = 9 - i;
        // Missing for i = 3 and 7. The other rows mix small and large numbers: i = 4 gives 5, i =
        // 5 gives 105 and i = 9 gives 509.
        if (i % 4 != 3) data["avatarNum"] = i < 5 ? i + 1 : 100 * (i - 4) + i;
        list.push_back({{"data", data}});
    }
    return list;
}

class PageShotsTest : public PagesRun, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        const auto [w, h] = GetParam();
        // A fatal failure inside the helper only leaves the helper, so this wrapper is what stops
        // SetUp from going on with a failed start.
        ASSERT_NO_FATAL_FAILURE(startDrawn(device("simulator", w, h)));
        utils().data["leaderboard"]["top_score"] = tenPlayers();
        utils().data["leaderboard"]["match_game"] = nlohmann::json::array();
        fakes.backend->name = "mango417";
        const char* dir = std::getenv("PLINKORA_SHOTS_DIR");
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        shots = dir ? std::string(dir) : documents.path();
        std::filesystem::create_directories(shots);
    }

    // Saves the stage and returns its pixels.
    engine::Bitmap shoot(const std::string& name) {
        const auto [w, h] = GetParam();
        // The size is part of the file name, so the two screen sizes do not overwrite each other's
        // pictures.
        const std::string path =
            shots + "/" + name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        // A failed save is reported without ending the test, so the pixel probes still run.
        EXPECT_TRUE(runtime->saveStagePng(path)) << path;
        return runtime->stage().readPixels();
    }
    // The pixel at a point given in content units.
    Rgb at(const engine::Bitmap& b, float x, float y) {
        // Probing in content units lets the same offsets serve both screen sizes.
        const auto& area = runtime->stage().contentArea();
        const uint8_t* p = b.pixel(int(area.toPixelsX(x)), int(area.toPixelsY(y)));
        return {p[0], p[1], p[2]};
    }

    std::string shots;
};

TEST_P(PageShotsTest, EveryPageDraws) {
    for (const char* type : {"settings", "privacy", "leaderboard", "timedLeaderboard", "info", "levels"}) {
        SCOPED_TRACE(type);
        open(type);
        const auto frame = shoot(std::string("page-") + type);
        // The banner's orange-red band holds the white title.
        const auto banner = centre(*page()->banner());
        // Four tenths of the width left of the centre: on a banner 300 wide that is 120 units out,
        // 30 from its edge and away from the title.
        const Rgb band = at(frame, banner.x - page()->banner()->width() * 0.4f, banner.y);
        EXPECT_GT(band.r, band.b + 40) << "the banner is drawn";
        // The button's disc, beside the white arrow in its middle.
        const Rgb bar = at(frame, barButton("home").x - 12, barButton("home").y);
        // Fails only if all three channels exceed 250, that is, if the probe hits near-white.
        EXPECT_FALSE(bar.r > 250 && bar.g > 250 && bar.b > 250) << "the home button is drawn";
    }
}

TEST_P(PageShotsTest, SwitchesShowTheirSavedState) {
    // Saved before the page opens, so the switch has to pick up the stored value.
    utils().setValue("sound", nlohmann::json(true), true);
    open("settings");
    auto& list = *modules().settings.list();
    auto frame = shoot("settings-sound-on");
    std::shared_ptr<engine::Sprite> on;
    // The loop keeps the last sprite of the row; an empty row leaves the pointer null, which the
    // assertion below catches.
    for (auto& s : sprites(*list.rowGroup(0)))
        on = s;
    ASSERT_TRUE(on);
    const auto c = centre(*on);
    const Rgb onPixel = at(frame, c.x - 12, c.y);
    std::shared_ptr<engine::Sprite> off;
    for (auto& s : sprites(*list.rowGroup(1)))
        off = s;
    const auto d = centre(*off);
    const Rgb offPixel = at(frame, d.x - 12, d.y);
    // Green minus red compares tint, not brightness: (50, 200, 50) gives 150, while any grey gives
    // 0.
    EXPECT_NE(onPixel.g - onPixel.r, offPixel.g - offPixel.r) << "on and off look different";
}

TEST_P(PageShotsTest, TheRecordGridShowsTheLeaderboard) {
    game::Leaders leaders(*runtime);
    game::GridOptions o;
    o.showTitle = true;
    o.titleName = "Leaders";
    o.showColumnHeader = true;
    o.columnDisplayName = {"Rank", "Name", "Score"};
    // Widths, headings and data names are parallel lists, one entry per column, and the fractions
    // add up to 1.
    o.columnWidthPercent = {0.2f, 0.5f, 0.3f};
    o.rowDataRoot = "data";
    o.columnDataName = {"rank", "userName", "score"};
    open("levels");
    auto grid = leaders.DisplayGrid(tenPlayers(), o);
    runtime->step();
    const auto frame = shoot("grid");
    const auto cell = grid->rowGroup(2)->contentBounds();
    const Rgb box = at(frame, cell.xMin + 3, (cell.yMin + cell.yMax) / 2);
    // 0.4 x 255 = 102; the tolerance accepts red from 99 to 105.
    EXPECT_NEAR(box.r, 102, 3) << "a grey 0.4 cell box";
}

INSTANTIATE_TEST_SUITE_P(Screens, PageShotsTest,
                         ::testing::Values(std::make_pair(320, 480), std::make_pair(1080, 1920)),
                         [](const auto& info) {
                             // Test name suffixes may hold only letters, digits and underscores,
                             // so the sizes are joined by "x", as in 320x480.
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

} // namespace
