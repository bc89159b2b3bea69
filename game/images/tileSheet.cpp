// Frame table of the tile sheet: the 1x rectangle of every frame, in frame-number order.
// Buttons, icons, badges and logos.
// Written by tools/art/draw.py from the layout that also draws images/tileSheet.png
// and the "@2x" twins; change the drawing tool and run it again rather than editing this file.
#include "game/images/sheetTables.hpp"

namespace game::images {

namespace {

// clang-format off
constexpr NamedFrame kFrames[] = {
    {"alert", {2, 2, 125, 65}},
    {"background_score_area", {2, 69, 103, 39}},
    {"banner", {129, 206, 125, 43}},
    {"button", {2, 233, 63, 25}},
    {"velmoraLogo512", {154, 2, 64, 64}},
    {"stagelight", {104, 251, 150, 51}},
    {"cup", {222, 2, 32, 32}},
    {"down", {222, 36, 32, 32}},
    {"facebook", {222, 70, 32, 32}},
    {"facebook_off", {222, 104, 32, 32}},
    {"gameSpark", {2, 110, 150, 38}},
    {"help", {222, 138, 32, 32}},
    {"info", {222, 172, 32, 32}},
    {"left", {154, 68, 32, 32}},
    {"lock", {188, 68, 32, 32}},
    {"logo", {2, 150, 150, 53}},
    {"mail", {154, 102, 32, 32}},
    {"off", {2, 206, 50, 25}},
    {"on", {54, 206, 50, 25}},
    {"PlayIcon", {36, 292, 50, 50}},
    {"plus", {188, 102, 32, 32}},
    {"reset", {154, 136, 32, 32}},
    {"right", {188, 136, 32, 32}},
    {"setting", {154, 170, 32, 32}},
    {"shop", {188, 170, 32, 32}},
    {"star", {2, 292, 32, 32}},
};
// clang-format on

} // namespace

const SheetTable tileSheetTable{256, 512, kFrames};

} // namespace game::images
