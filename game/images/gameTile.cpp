// Frame table of the icon-pack sheets: the 1x rectangle of every frame, in frame-number order.
// The board's background and the tile faces; every pack shares this layout.
// Written by tools/art/draw.py from the layout that also draws images/gameTile*.png
// and the "@2x" twins; change the drawing tool and run it again rather than editing this file.
#include "game/images/sheetTables.hpp"

namespace game::images {

namespace {

// clang-format off
constexpr NamedFrame kFrames[] = {
    {"background_tile_area", {2, 2, 300, 300}},
    {"tile_0", {2, 304, 66, 66}},
    {"tile_2", {70, 304, 66, 66}},
    {"tile_4", {138, 304, 66, 66}},
    {"tile_8", {206, 304, 66, 66}},
    {"tile_16", {2, 372, 66, 66}},
    {"tile_32", {70, 372, 66, 66}},
    {"tile_64", {138, 372, 66, 66}},
    {"tile_128", {206, 372, 66, 66}},
    {"tile_256", {2, 440, 66, 66}},
    {"tile_512", {70, 440, 66, 66}},
    {"tile_1024", {138, 440, 66, 66}},
    {"tile_other", {206, 440, 66, 66}},
};
// clang-format on

} // namespace

const SheetTable packSheetTable{512, 512, kFrames};

} // namespace game::images
