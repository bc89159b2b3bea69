/*
 * Turns a 1x frame table into a sheet record scaled for the engine, plus a lookup from frame name
 * to frame number.
 */
#include "game/images/SheetInfo.hpp"

#include "game/images/sheetTables.hpp"

namespace game::images {

SheetInfo::SheetInfo(const SheetTable& table, int scale) {
    sheet.sheetContentWidth = table.contentWidth * scale;
    sheet.sheetContentHeight = table.contentHeight * scale;
    sheet.frames.reserve(table.frames.size());
    for (const NamedFrame& frame : table.frames) {
        const engine::PixelRect& r = frame.rect;
        sheet.frames.push_back({r.x * scale, r.y * scale, r.width * scale, r.height * scale});
        // Taken after the push, the size is the 1-based number of the frame just added. Were a
        // name repeated, emplace would keep the first number.
        frameIndex.emplace(std::string(frame.name), static_cast<int>(sheet.frames.size()));
    }
}

std::optional<int> SheetInfo::getFrameIndex(std::string_view name) const {
    auto it = frameIndex.find(name);
    if (it == frameIndex.end()) return std::nullopt;
    return it->second;
}

} // namespace game::images
