// An image-sheet descriptor: where each frame lies in one sheet image, and the name of every frame.
// Each descriptor module (see SheetRegistry.hpp) makes its one SheetInfo on first load; it never
// changes afterwards and lives for the run, so callers may keep the pointer or references into it.
#pragma once

#include "engine/ImageSheet.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace game::images {

struct SheetTable;

class SheetInfo {
public:
    // A descriptor of the table's image drawn at `scale` times its 1x size: every rectangle and both
    // content sizes are multiplied, the names and numbers stay.
    explicit SheetInfo(const SheetTable& table, int scale = 1);

    // The sheet record itself, ready for the engine's image-sheet constructor.
    const engine::SheetOptions& getSheet() const { return sheet; }
    // The 1-based frame number of `name` (case-sensitive), or nullopt when the sheet has no such frame.
    std::optional<int> getFrameIndex(std::string_view name) const;

    engine::SheetOptions sheet;                         // frames (frame 1 first) and the 1x content size
    std::map<std::string, int, std::less<>> frameIndex; // frame name -> 1-based frame number
};

} // namespace game::images
