// The image-sheet descriptor modules by name ("images/tileSheet", "images/avatars",
// "images/gameTile" followed by a pack id, and the "@2x" twin of each). Screens build pack names at
// run time, so every descriptor is reached through this one lookup. Each module's SheetInfo is made
// on its first load and then lives, unchanged, for the run.
#pragma once

#include "game/images/SheetInfo.hpp"

#include <string_view>
#include <vector>

namespace game::images {

// The descriptor of `moduleName`, or nullptr when no module has that name.
const SheetInfo* loadSheetInfo(std::string_view moduleName);

// Every module name the registry knows, 1x and "@2x", in a fixed order.
std::vector<std::string_view> sheetModuleNames();

} // namespace game::images
