// The pop-up record grid (module helpers/leaders): a scrolling table view above everything on
// screen with an optional title row carrying a close button, an optional row of column headings,
// and one row per record whose cells are picked out of each record by field names (for instance
// the rank, name and score of leaderboard entries). The module is one object for the run and keeps
// nothing per grid but its row height; a grid lives on the stage from DisplayGrid until a touch on
// its close button removes it, or until its caller does.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Signal.hpp"
#include "engine/widgets/TableView.hpp"

namespace engine {
class Runtime;
}

namespace game {

// The options of a grid. Colours are lists of red, green, blue (and opacity for the background);
// an absent list or component takes the default.
struct GridOptions {
    std::optional<float> x, y;                         // the centre; absent: the content area's
    std::optional<float> gridWidth, gridHeight;        // fractions of the content size; 0.8 and 0.7
    std::optional<bool> noLines;                       // absent: true
    std::optional<std::vector<float>> backgroundColor; // 0.4, 0.4, 0.4, 0.5
    std::optional<bool> showTitle;
    std::optional<std::string> titleName;
    std::optional<float> titleHeight;
    std::optional<std::vector<float>> titleColor; // 0.5 grey, pressed alike
    // Whether the title and heading rows stay in view; absent: the heading row does, the title not.
    std::optional<bool> isCategory;
    std::optional<bool> showColumnHeader;
    std::vector<std::string> columnDisplayName;
    std::optional<float> headerHeight;
    std::optional<std::vector<float>> headerColor; // 0.5 grey, pressed alike
    std::optional<bool> headerMultiLine;
    std::vector<float> columnWidthPercent; // fractions of the row's width
    std::string rowDataRoot;               // the record's field holding the cell values
    std::vector<std::string> columnDataName;
    std::optional<float> rowHeight;
    std::optional<std::vector<float>> rowColor, overColor; // 0.5 grey each
};

// What the grid's dispatcher carries ("grid" records); the grid itself dispatches none.
struct GridEvent {
    std::string name = "grid";
    nlohmann::json data;
};

// A grid: the table view, with the dispatcher its listener is subscribed to.
class Grid : public engine::widgets::TableView {
public:
    using TableView::TableView;
    engine::Signal<const GridEvent&> eventDispatcher;
    engine::ScopedConnection listener;
};

class Leaders {
public:
    using Listener = std::function<void(const GridEvent&)>;

    explicit Leaders(engine::Runtime& runtime);

    // Builds a grid above everything on screen from the records (absent: none) and returns it.
    std::shared_ptr<Grid> DisplayGrid(const std::optional<nlohmann::json>& records,
                                      const GridOptions& options, Listener listener = {});
    void init() {}

    // The row height for rows that give none: 5 % of the content height, or 10 % once a grid was
    // built on a content area wider than high.
    float rowHeight() const { return rowHeight_; }

private:
    engine::Runtime& runtime_;
    float rowHeight_;
};

} // namespace game
