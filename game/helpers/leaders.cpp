/*
 * Builds a pop-up grid as a table view whose rows are described first and drawn later. DisplayGrid
 * inserts the title, heading and record rows in that order, giving each a `kind` and, except for
 * the title, its cell values in the row's params. The render callback reads these back and hands
 * the row to drawTitle or drawCells, so a new sort of row needs both an insertRow and a branch
 * there.
 */
#include "game/helpers/leaders.hpp"

#include <cmath>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"

namespace game {

namespace {

using engine::Color;
using engine::widgets::RowRenderEvent;

const Color kCellFill{0.4f, 0.4f, 0.4f, 1};

Color colorOf(const std::optional<std::vector<float>>& list, Color c) {
    if (!list) return c;
    const auto& v = *list;
    if (v.size() > 0) c.r = v[0];
    if (v.size() > 1) c.g = v[1];
    if (v.size() > 2) c.b = v[2];
    if (v.size() > 3) c.a = v[3];
    return c;
}

// A cell's value as the grid shows it; an absent value is "NA".
std::string cellText(const nlohmann::json& value) {
    if (value.is_null()) return "NA";
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Whole floats lose their fraction: 1200.0 shows as "1200", while 2.5 goes on to dump. The
        // 9e15 bound lies just under 2^53, so the cast to int64_t is exact and cannot overflow.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9e15) return std::to_string(int64_t(d));
    }
    return value.dump();
}

std::shared_ptr<engine::Text> centredText(engine::Group& row, const std::string& s, float x, float y,
                                          float width = 0, float height = 0) {
    engine::TextOptions o;
    o.text = s;
    o.fontSize = 20;
    o.width = width;
    o.height = height;
    o.align = engine::TextAlign::Center;
    auto t = engine::newText(row, o);
    t->setPosition(x, y);
    return t;
}

void drawTitle(const RowRenderEvent& e, const std::string& title) {
    const float Wr = e.width, Hr = e.height;
    centredText(e.row, title, Wr / 2, Hr / 2)->setFillColor(engine::kBlack);

    // The close button is centred half a row height in from the right edge: in a row 300 wide and
    // 40 high it sits at x 280 with radius 14. The two passes below mirror one stroke to make the
    // cross.
    const float cx = Wr - Hr / 2, cy = Hr / 2, r = 0.35f * Hr;
    auto close = engine::newCircle(e.row, cx, cy, r);
    close->setFillColor(engine::kBlack);
    for (float side : {1.0f, -1.0f}) {
        auto stroke = engine::newLine(e.row, cx - side * r / 2, cy - r / 2, cx + side * r / 2, cy + r / 2);
        stroke->setStrokeColor(engine::kWhite);
        stroke->setStrokeWidth(3);
    }
    // The listener hangs on a circle drawn inside the grid, so it holds the grid weakly; a shared
    // pointer would let the grid's own content keep it alive after removal.
    std::weak_ptr<engine::DisplayObject> grid = e.view.weak_from_this();
    (void)close->addTouchListener([grid](const engine::TouchEvent& t) {
        if (t.phase == engine::TouchPhase::Began)
            if (auto g = grid.lock()) g->removeSelf();
        return true;
    });
}

// Lays the cells out from the left, each as wide as its fraction of the row: in a row 300 wide,
// fractions 0.2, 0.5 and 0.3 start cells at 0, 60 and 210. A cell without a fraction gets width 0.
void drawCells(const RowRenderEvent& e, const GridOptions& options, bool heading) {
    const float Wr = e.width, Hr = e.height;
    const nlohmann::json& cells = e.params["cells"];
    float left = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const float w = Wr * (i < options.columnWidthPercent.size() ? options.columnWidthPercent[i] : 0.0f);
        auto box = engine::newRect(e.row, left, Hr / 2, w, 0.98f * Hr);
        // Anchored at its left edge, the box starts exactly at `left`; the text is placed by its
        // centre, hence the w / 2 below.
        box->setAnchor(0, 0.5f);
        box->setFillColor(kCellFill);
        box->setStrokeColor(engine::kTransparent);
        box->setStrokeWidth(2);
        // Heading cells come from columnDisplayName and are strings for certain; record values may
        // be of any JSON type, and get<std::string> would throw on a number.
        const std::string text = heading ? cells[i].get<std::string>() : cellText(cells[i]);
        // Multi-line headings get boxes the size of the whole row, as the option asks.
        if (heading && options.headerMultiLine.value_or(false))
            centredText(e.row, text, left + w / 2, Hr / 2, 0.9f * Wr, 0.9f * Hr);
        else
            centredText(e.row, text, left + w / 2, Hr / 2);
        left += w;
    }
}

} // namespace

Leaders::Leaders(engine::Runtime& runtime)
    : runtime_(runtime), rowHeight_(0.05f * float(runtime.stage().contentHeight())) {}

std::shared_ptr<Grid> Leaders::DisplayGrid(const std::optional<nlohmann::json>& records,
                                           const GridOptions& options, Listener listener) {
    auto& stage = runtime_.stage();
    const float W = float(stage.contentWidth()), H = float(stage.contentHeight());
    if (W > H) rowHeight_ = 0.1f * H;

    // Rows can be rendered after this call has returned, so the callback shares its own copy of
    // the options instead of referring to the caller's.
    auto kept = std::make_shared<const GridOptions>(options);
    engine::widgets::TableViewOptions o;
    o.width = options.gridWidth.value_or(0.8f) * W;
    o.height = options.gridHeight.value_or(0.7f) * H;
    o.x = options.x.value_or(W / 2);
    o.y = options.y.value_or(H / 2);
    o.noLines = options.noLines.value_or(true);
    o.backgroundColor = colorOf(options.backgroundColor, Color{0.4f, 0.4f, 0.4f, 0.5f});
    o.onRowRender = [kept](const RowRenderEvent& e) {
        const std::string kind = e.params.value("kind", "");
        if (kind == "title")
            drawTitle(e, kept->titleName.value_or(""));
        else
            drawCells(e, *kept, kind == "header");
    };
    o.onRowTouch = [](const engine::widgets::RowTouchEvent&) {};
    o.listener = [](const engine::widgets::ScrollEvent&) {};

    auto grid = std::make_shared<Grid>(runtime_, o);
    stage.root().insert(grid);
    // The connection is stored in the grid itself, so the subscription ends with the grid.
    if (listener) grid->listener = grid->eventDispatcher.connect(std::move(listener));

    const Color grey{0.5f, 0.5f, 0.5f, 1};
    // An absent option compares unequal to true, so the row appears only when it is asked for
    // outright.
    if (options.showTitle == true) {
        const Color c = colorOf(options.titleColor, grey);
        grid->insertRow({.rowHeight = options.titleHeight.value_or(rowHeight_),
                         .rowColor = engine::widgets::RowColor{c, c},
                         .isCategory = options.isCategory.value_or(false),
                         .params = {{"kind", "title"}}});
    }
    if (options.showColumnHeader == true) {
        const Color c = colorOf(options.headerColor, grey);
        grid->insertRow({.rowHeight = options.headerHeight.value_or(rowHeight_),
                         .rowColor = engine::widgets::RowColor{c, c},
                         .isCategory = options.isCategory.value_or(true),
                         .params = {{"kind", "header"}, {"cells", options.columnDisplayName}}});
    }
    // Absent records, or a value that is not an array, leave the grid with just its title and
    // heading rows.
    if (records && records->is_array()) {
        const engine::widgets::RowColor colours{colorOf(options.rowColor, grey),
                                                colorOf(options.overColor, grey)};
        for (const auto& record : *records) {
            nlohmann::json cells = nlohmann::json::array();
            // Cells follow the order of columnDataName, with null for a missing field. With
            // rowDataRoot "d" and the names "rank" and "score", the record {"d": {"rank": 3}}
            // yields [3, null], drawn as "3" and "NA".
            const nlohmann::json* holder = nullptr;
            if (record.is_object())
                if (auto it = record.find(options.rowDataRoot); it != record.end() && it->is_object())
                    holder = &*it;
            // A record without the holder shows "NA" in every cell.
            for (const auto& name : options.columnDataName)
                cells.push_back(holder ? holder->value(name, nlohmann::json()) : nlohmann::json());
            grid->insertRow({.rowHeight = options.rowHeight.value_or(rowHeight_),
                             .rowColor = colours,
                             .isCategory = false,
                             .params = {{"kind", "record"}, {"cells", std::move(cells)}}});
        }
    }
    return grid;
}

} // namespace game
