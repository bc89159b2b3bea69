// The descriptor modules: names, numbers and sizes of every frame, the registry, and the "@2x" twins.
#include "game/images/SheetRegistry.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using game::images::loadSheetInfo;
using game::images::SheetInfo;

namespace {

// Holds the sheet descriptors against tables written out here. Tests fetch a descriptor through
// load() or loadSheetInfo() and compare its two halves: the map from frame names to numbers and
// the list of rectangles, where numbers start at 1 and list positions at 0. kOneX drives the size,
// doubling and listing tests, while expectFrames() checks named frames for the tests of single
// sheets. A SheetCase is one row of kOneX: a module name without "@2x", its content size and its
// count of frames.
struct SheetCase {
    std::string module;
    int width, height, frames;
};

// The last test compares these rows and their "@2x" names with the registry's own list, so a sheet
// added on one side alone fails there. The frame counts follow from the sheets' make-up: 73 avatar
// frames are 7 packs of 10 plus 3 controls, and 13 tile frames are 2 plus 11 faces.
const std::vector<SheetCase> kOneX = {
    {"images/tileSheet", 256, 512, 26},   {"images/avatars", 256, 512, 73},
    {"images/gameTile1", 512, 512, 13},   {"images/gameTile100", 512, 512, 13},
    {"images/gameTile200", 512, 512, 13}, {"images/gameTile300", 512, 512, 13},
    {"images/gameTile400", 512, 512, 13}, {"images/gameTile500", 512, 512, 13},
    {"images/gameTile600", 512, 512, 13},
};

// Throws on an unknown module, which GoogleTest reports as a failure with the name in it, where
// going on would dereference null. The reference is to the registry's object, not to a copy.
const SheetInfo& load(const std::string& module) {
    const SheetInfo* info = loadSheetInfo(module);
    if (!info) throw std::runtime_error("no descriptor " + module);
    return *info;
}

// The name is a borrowed pointer, so a string built at run time must outlive the cases made from
// it.
struct FrameCase {
    const char* name;
    int number, width, height;
};

// Looks each name up, then uses the expected number to find the rectangle, which ties both halves
// of the descriptor together. Only the size is compared; positions are left to the overlap and
// doubling tests.
void expectFrames(const std::string& module, const std::vector<FrameCase>& cases) {
    const SheetInfo& info = load(module);
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(module + " " + c.name);
        // A wrong or absent number ends this helper at once, so the rectangle below is not read
        // for a frame that the name does not stand for. Only the helper returns; the calling test
        // goes on.
        ASSERT_EQ(info.getFrameIndex(c.name), c.number);
        // Frame 1 is element 0. at() throws if the list is shorter than the number asks for.
        const auto& r = info.getSheet().frames.at(c.number - 1);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
    }
}

} // namespace

TEST(SheetDescriptor, EveryModuleHasItsContentSizeAndAGaplessNumbering) {
    for (const SheetCase& c : kOneX) {
        for (int scale : {1, 2}) {
            // The twin doubles the content size but not the frame count: "images/avatars" is 256 x
            // 512 and its "@2x" module 512 x 1024, both with 73 frames.
            std::string module = scale == 1 ? c.module : c.module + "@2x";
            SCOPED_TRACE(module);
            const SheetInfo& info = load(module);
            EXPECT_EQ(info.getSheet().sheetContentWidth, c.width * scale);
            EXPECT_EQ(info.getSheet().sheetContentHeight, c.height * scale);
            ASSERT_EQ(info.getSheet().frames.size(), std::size_t(c.frames));
            ASSERT_EQ(info.frameIndex.size(), std::size_t(c.frames));
            // A set drops repeats, so its size tells whether names share a number. As many
            // distinct numbers as frames, the lowest 1 and the highest the count, can only be 1 to
            // n without a gap, for example 1 to 26 on the tile sheet.
            std::set<int> numbers;
            for (const auto& [name, number] : info.frameIndex)
                numbers.insert(number);
            EXPECT_EQ(numbers.size(), std::size_t(c.frames)) << "two names share a number";
            EXPECT_EQ(*numbers.begin(), 1);
            EXPECT_EQ(*numbers.rbegin(), c.frames);
        }
    }
}

TEST(SheetDescriptor, FramesLieInsideTheImageAndNeverOverlap) {
    for (const std::string_view module : game::images::sheetModuleNames()) {
        SCOPED_TRACE(std::string(module));
        const auto& sheet = load(std::string(module)).getSheet();
        const auto& f = sheet.frames;
        for (std::size_t i = 0; i < f.size(); ++i) {
            EXPECT_GT(f[i].width, 0);
            EXPECT_GT(f[i].height, 0);
            EXPECT_GE(f[i].x, 0);
            EXPECT_GE(f[i].y, 0);
            EXPECT_LE(f[i].x + f[i].width, sheet.sheetContentWidth) << "frame " << i + 1;
            EXPECT_LE(f[i].y + f[i].height, sheet.sheetContentHeight) << "frame " << i + 1;
            // Running j below i takes each pair once and does not compare a frame with itself.
            for (std::size_t j = 0; j < i; ++j) {
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis. Touching edges are allowed: a frame at x = 0 of width 32 and one at
                // x = 32 pass, since 32 <= 32.
                bool apart = f[i].x + f[i].width <= f[j].x || f[j].x + f[j].width <= f[i].x ||
                             f[i].y + f[i].height <= f[j].y || f[j].y + f[j].height <= f[i].y;
                EXPECT_TRUE(apart) << "frames " << j + 1 << " and " << i + 1 << " overlap";
            }
        }
    }
}

TEST(SheetDescriptor, DoubleSizeTwinIsTheOneXDescriptorDoubled) {
    for (const SheetCase& c : kOneX) {
        SCOPED_TRACE(c.module);
        const SheetInfo& one = load(c.module);
        const SheetInfo& two = load(c.module + "@2x");
        // With equal name maps, the same list position means the same named frame in both sheets,
        // so the rectangles below can be compared index by index.
        EXPECT_EQ(two.frameIndex, one.frameIndex);
        ASSERT_EQ(two.getSheet().frames.size(), one.getSheet().frames.size());
        for (std::size_t i = 0; i < one.getSheet().frames.size(); ++i) {
            const auto& a = one.getSheet().frames[i];
            const auto& b = two.getSheet().frames[i];
            // Position and size must both double, so a 35 x 35 frame at (a.x, a.y) becomes 70 x 70
            // at twice that offset.
            EXPECT_EQ(b, (engine::PixelRect{2 * a.x, 2 * a.y, 2 * a.width, 2 * a.height}))
                << "frame " << i + 1;
        }
    }
}

// The table names all 26 frames of the one-x sheet; its twin is covered through the doubling test.
TEST(SheetDescriptor, TileSheetFramesInTheirOrderAndSizes) {
    expectFrames("images/tileSheet", {{"alert", 1, 125, 65},
                                      {"background_score_area", 2, 103, 39},
                                      {"banner", 3, 125, 43},
                                      {"button", 4, 63, 25},
                                      {"velmoraLogo512", 5, 64, 64},
                                      {"stagelight", 6, 150, 51},
                                      {"cup", 7, 32, 32},
                                      {"down", 8, 32, 32},
                                      {"facebook", 9, 32, 32},
                                      {"facebook_off", 10, 32, 32},
                                      {"gameSpark", 11, 150, 38},
                                      {"help", 12, 32, 32},
                                      {"info", 13, 32, 32},
                                      {"left", 14, 32, 32},
                                      {"lock", 15, 32, 32},
                                      {"logo", 16, 150, 53},
                                      {"mail", 17, 32, 32},
                                      {"off", 18, 50, 25},
                                      {"on", 19, 50, 25},
                                      {"PlayIcon", 20, 50, 50},
                                      {"plus", 21, 32, 32},
                                      {"reset", 22, 32, 32},
                                      {"right", 23, 32, 32},
                                      {"setting", 24, 32, 32},
                                      {"shop", 25, 32, 32},
                                      {"star", 26, 32, 32}});
}

TEST(SheetDescriptor, AvatarSheetNumbersAvatarsByPackThenTheControls) {
    std::vector<FrameCase> cases;
    std::vector<std::string> names; // keeps the c_str()s alive
    names.reserve(70);
    // A pack's base is added to 1 to 10 for the name, while the frame number simply runs on. With
    // base 200 and n = 3 the name is "a203", at index 22 and so frame 23.
    const int bases[] = {0, 100, 200, 300, 400, 500, 600};
    for (int p = 0; p < 7; ++p)
        for (int n = 1; n <= 10; ++n)
            names.push_back("a" + std::to_string(bases[p] + n));
    // The pointers are taken in a second loop, once names has stopped growing: a reallocation
    // could move short strings and leave earlier pointers dangling.
    for (int k = 0; k < 70; ++k)
        cases.push_back({names[k].c_str(), k + 1, 35, 35});
    cases.push_back({"button", 71, 63, 25});
    cases.push_back({"left", 72, 21, 32});
    cases.push_back({"right", 73, 21, 32});
    expectFrames("images/avatars", cases);
}

TEST(SheetDescriptor, EveryPackSheetHasTheSameThirteenFrames) {
    std::vector<FrameCase> cases = {{"background_tile_area", 1, 300, 300}, {"tile_0", 2, 66, 66}};
    const char* faces[] = {"tile_2",   "tile_4",   "tile_8",   "tile_16",   "tile_32",   "tile_64",
                           "tile_128", "tile_256", "tile_512", "tile_1024", "tile_other"};
    // The faces follow the two frames above, hence 3 + k: "tile_2" is 3, "tile_1024" is 3 + 9 = 12
    // and "tile_other" is 13.
    for (int k = 0; k < 11; ++k)
        cases.push_back({faces[k], 3 + k, 66, 66});
    for (int pack : {1, 100, 200, 300, 400, 500, 600})
        expectFrames("images/gameTile" + std::to_string(pack), cases);
}

TEST(SheetDescriptor, FrameLookupByName) {
    struct Lookup {
        const char* module;
        const char* name;
        std::optional<int> number;
    };
    // Numbers belong to a sheet, so "left" is 72 among the avatars but 14 on the tile sheet. Each
    // pack has ten names, which leaves gaps: "a10" is followed by "a101", so "a11" and "a100" must
    // find nothing. Lookup takes the exact text, so another case or "a1.0" finds nothing either.
    const Lookup cases[] = {
        {"images/avatars", "a1", 1},
        {"images/avatars", "a10", 10},
        {"images/avatars", "a101", 11},
        {"images/avatars", "a610", 70},
        {"images/avatars", "button", 71},
        {"images/avatars", "left", 72},
        {"images/avatars", "right", 73},
        {"images/avatars", "a0", std::nullopt},
        {"images/avatars", "a11", std::nullopt},
        {"images/avatars", "a100", std::nullopt},
        {"images/avatars", "a611", std::nullopt},
        {"images/avatars", "a1.0", std::nullopt},
        {"images/tileSheet", "left", 14},
        {"images/tileSheet", "PlayIcon", 20},
        {"images/tileSheet", "playicon", std::nullopt},
        {"images/tileSheet", "", std::nullopt},
        {"images/tileSheet", "a1", std::nullopt},
        {"images/gameTile300", "tile_1024", 12},
        {"images/gameTile300", "tile_other", 13},
        {"images/gameTile300", "tile_2048", std::nullopt},
        {"images/gameTile1@2x", "tile_2048", std::nullopt},
        {"images/avatars@2x", "a610", 70},
    };
    for (const Lookup& c : cases) {
        EXPECT_EQ(load(c.module).getFrameIndex(c.name), c.number) << c.module << " " << c.name;
    }
}

TEST(SheetRegistry, EachModuleIsOneObjectMadeOnceAndUnknownNamesGiveNothing) {
    const SheetInfo* first = loadSheetInfo("images/gameTile400");
    ASSERT_NE(first, nullptr);
    // Pointers are compared rather than contents, because a second load must give the very same
    // object. Contents would not do for the next check either: the pack sheets share their size
    // and frame names.
    EXPECT_EQ(loadSheetInfo("images/gameTile400"), first);
    EXPECT_EQ(&first->getSheet(), &first->sheet) << "getSheet hands out the record, not a copy";
    EXPECT_NE(loadSheetInfo("images/gameTile500"), first) << "each pack is a module of its own";
    EXPECT_NE(loadSheetInfo("images/gameTile400@2x"), first);

    // Near misses of real names: a pack number that does not exist, another scale, other letter
    // case, the folder left out, an extension, a doubled suffix and the empty name.
    for (const char* unknown : {"images/gameTile", "images/gameTile0", "images/gameTile2",
                                "images/gameTile700", "images/gameTile100@3x", "images/tilesheet",
                                "tileSheet", "images/tileSheet.png", "images/avatars@2x@2x", ""}) {
        // Calls loadSheetInfo() directly, since load() would turn the expected null into an
        // exception.
        EXPECT_EQ(loadSheetInfo(unknown), nullptr) << unknown;
    }
}

TEST(SheetRegistry, ListsEveryDescriptorAndEachOneLoads) {
    std::set<std::string> expected;
    for (const SheetCase& c : kOneX) {
        expected.insert(c.module);
        expected.insert(c.module + "@2x");
    }
    std::set<std::string> listed;
    for (std::string_view name : game::images::sheetModuleNames()) {
        listed.insert(std::string(name));
        EXPECT_NE(loadSheetInfo(name), nullptr) << name;
    }
    // Set equality works both ways, so a missing and a surplus module both fail. The 9 rows of
    // kOneX make 18 names.
    EXPECT_EQ(listed, expected);
}
