// The frame tables behind the image-sheet descriptors: the 1x layout of each sheet image, written by
// the drawing tool (tools/art/draw.py) together with the images so the two cannot disagree. Constant
// data, alive for the whole run; only the descriptor modules read it.
#pragma once

#include "engine/Geometry.hpp"

#include <span>
#include <string_view>

namespace game::images {

struct NamedFrame {
    std::string_view name;
    engine::PixelRect rect;
};

// One sheet image at 1x: its pixel size and its frames, frame 1 first.
struct SheetTable {
    int contentWidth = 0;
    int contentHeight = 0;
    std::span<const NamedFrame> frames;
};

extern const SheetTable tileSheetTable;
extern const SheetTable avatarsTable;
// Shared by every icon pack's sheet (images/gameTile1, images/gameTile100 ... images/gameTile600).
extern const SheetTable packSheetTable;

} // namespace game::images
