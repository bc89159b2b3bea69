/*
 * Maps module names to frame tables and builds each descriptor the first time its name is asked
 * for. A lookup scans the fixed module list, and the position found there also selects the
 * once-flag and the storage slot, so the three arrays must stay parallel.
 */
#include "game/images/SheetRegistry.hpp"

#include "game/images/sheetTables.hpp"

#include <array>
#include <memory>
#include <mutex>

namespace game::images {

namespace {

struct Module {
    std::string_view name;
    const SheetTable* table;
    int scale;
};

// One entry per descriptor module; the pack ids are those of the icon packs (1, then 100 to 600).
constexpr std::array kModules{
    Module{"images/tileSheet", &tileSheetTable, 1},   Module{"images/tileSheet@2x", &tileSheetTable, 2},
    Module{"images/avatars", &avatarsTable, 1},       Module{"images/avatars@2x", &avatarsTable, 2},
    Module{"images/gameTile1", &packSheetTable, 1},   Module{"images/gameTile1@2x", &packSheetTable, 2},
    Module{"images/gameTile100", &packSheetTable, 1}, Module{"images/gameTile100@2x", &packSheetTable, 2},
    Module{"images/gameTile200", &packSheetTable, 1}, Module{"images/gameTile200@2x", &packSheetTable, 2},
    Module{"images/gameTile300", &packSheetTable, 1}, Module{"images/gameTile300@2x", &packSheetTable, 2},
    Module{"images/gameTile400", &packSheetTable, 1}, Module{"images/gameTile400@2x", &packSheetTable, 2},
    Module{"images/gameTile500", &packSheetTable, 1}, Module{"images/gameTile500@2x", &packSheetTable, 2},
    Module{"images/gameTile600", &packSheetTable, 1}, Module{"images/gameTile600@2x", &packSheetTable, 2},
};

// The loaded descriptors, one slot per module, each filled once on first load.
struct Loaded {
    std::array<std::once_flag, kModules.size()> once;
    std::array<std::unique_ptr<const SheetInfo>, kModules.size()> info;
};

// A function-local static is constructed on the first call, thread-safely, and keeps its address,
// which is what lets callers hold the returned pointers.
Loaded& loaded() {
    static Loaded instance;
    return instance;
}

} // namespace

const SheetInfo* loadSheetInfo(std::string_view moduleName) {
    for (std::size_t i = 0; i < kModules.size(); ++i) {
        if (kModules[i].name != moduleName) continue;
        Loaded& l = loaded();
        // Simultaneous first loads build the descriptor once, and the others wait for it. If
        // building throws, the flag stays unset and the next call tries again.
        std::call_once(l.once[i], [&] {
            // Packs share one table, yet each module name gets its own SheetInfo.
            l.info[i] = std::make_unique<const SheetInfo>(*kModules[i].table, kModules[i].scale);
        });
        return l.info[i].get();
    }
    return nullptr;
}

std::vector<std::string_view> sheetModuleNames() {
    std::vector<std::string_view> names;
    for (const Module& m : kModules)
        names.push_back(m.name);
    return names;
}

} // namespace game::images
