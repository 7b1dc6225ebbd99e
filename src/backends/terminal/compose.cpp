/*
 * Turns a frame into a grid of terminal cells. compose_screen chooses the path: a terminal below
 * the minimum size gets a short note, otherwise the frame is laid out as text here or as pixels by
 * compose_graphics. The size is first cut to the shown area, so both layouts count cells from that
 * area's corner, and the grid's top and left then place it on the terminal. picture_area works out
 * the box that the graphics layout fills.
 */
#include "backends/terminal/compose.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "pc/charset/cp437.h"
#include "backends/terminal/compose_graphics.h"

namespace torveld::platform::terminal {

namespace {

constexpr std::string_view too_small_title = "Terminal too small";
constexpr std::string_view too_small_detail = "torveld needs 80 x 24";

// Text longer than the grid is wide loses its right end; an 18-character title on 60 columns
// starts at column 21.
void put_centred_line(CellGrid& grid, int row, std::string_view text) {
    const int length = std::min(static_cast<int>(text.size()), grid.columns);
    const int left = (grid.columns - length) / 2;
    for (int i = 0; i < length; ++i) {
        grid.at(row, left + i).glyph = charset::cp437_to_utf8(static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]));
    }
}

}  // namespace

ShownArea shown_area(int terminal_columns, int terminal_rows) {
    ShownArea area;
    area.columns = std::clamp(terminal_columns, 0, max_shown_columns);
    area.rows = std::clamp(terminal_rows, 0, max_shown_rows);
    // Negative sizes count as 0, so the margins never go below 0. A 700 x 300 terminal gives 640 x
    // 240 cells at left 30, top 30.
    area.left = (std::max(terminal_columns, 0) - area.columns) / 2;
    area.top = (std::max(terminal_rows, 0) - area.rows) / 2;
    return area;
}

CellGrid blank_screen(int terminal_columns, int terminal_rows) {
    const ShownArea area = shown_area(terminal_columns, terminal_rows);
    CellGrid grid(area.columns, area.rows);
    grid.top = area.top;
    grid.left = area.left;
    return grid;
}

CellGrid compose_too_small_note(int terminal_columns, int terminal_rows) {
    CellGrid grid = blank_screen(terminal_columns, terminal_rows);
    if (grid.rows == 0 || grid.columns == 0) return grid;
    if (grid.rows == 1) {
        put_centred_line(grid, 0, too_small_title);
        return grid;
    }
    const int top = (grid.rows - 2) / 2;
    put_centred_line(grid, top, too_small_title);
    put_centred_line(grid, top + 1, too_small_detail);
    return grid;
}

CellGrid compose_text_mode(const Frame& frame, int terminal_columns, int terminal_rows, bool blink_visible) {
    CellGrid grid(terminal_columns, terminal_rows);
    // The loops index the cells by row and column, so a store of another size gives a blank grid
    // instead of a read past its end.
    if (frame.cells.size() != static_cast<std::size_t>(frame.columns * frame.rows)) return grid;
    // At 24 rows the last text row, which the pages leave blank, is not shown.
    const int shown_rows = std::min(frame.rows, terminal_rows);
    const int shown_columns = std::min(frame.columns, terminal_columns);
    const int top = (terminal_rows - shown_rows) / 2;
    const int left = (terminal_columns - shown_columns) / 2;
    for (int row = 1; row <= shown_rows; ++row) {
        for (int column = 1; column <= shown_columns; ++column) {
            const TextCell& cell = frame.cell(row, column);
            TerminalCell& out = grid.at(top + row - 1, left + column - 1);
            // Colour (foreground mod 16) on (background mod 8), blinking from
            // 16 up: in the hidden phase a blinking character is a blank.
            const bool blinks = cell.foreground >= 16;
            out.glyph = blinks && !blink_visible ? " " : charset::cp437_to_utf8(cell.code);
            // A foreground of 20 is colour 4, blinking. The hidden phase drops only the glyph: the
            // background stays as it was.
            out.style = {frame.palette[cell.foreground % 16u], frame.palette[cell.background % 8u], blinks, false};
        }
    }
    return grid;
}

PictureArea picture_area(int text_columns, int terminal_columns, int terminal_rows, scaling::Size cell_px) {
    // A 4:3 picture of c columns of cells w x h pixels is c * 3w / 4h rows
    // high: with cells of 1:2, 80 columns want 30 rows.
    const bool told = cell_px.width_px > 0 && cell_px.height_px > 0;
    const std::int64_t w = told ? cell_px.width_px : 1;
    const std::int64_t h = told ? cell_px.height_px : 2;
    // The width that fills the height: 50 rows of 1:2 cells give 50 * 4 * 2 / 3 = 133 columns.
    const std::int64_t by_rows = std::int64_t{terminal_rows} * 4 * h / (3 * w);
    const std::int64_t most = std::int64_t{text_columns} * max_block_scale;
    // The text columns are the lower bound and win over the height: 24 rows would want 64 columns,
    // but a screen of 80 text columns keeps 80.
    const std::int64_t columns =
        std::clamp(std::min({by_rows, std::int64_t{terminal_columns}, most}), std::int64_t{text_columns},
                   std::max(std::int64_t{terminal_columns}, std::int64_t{1}));
    // Adding half the divisor rounds to the nearest row: 133 columns give 403 / 8 = 50. 80 columns
    // want 30 rows, which a terminal of 24 cuts to 24 below.
    const std::int64_t rows = (columns * 3 * w + 2 * h) / (4 * h);
    PictureArea area;
    area.columns = static_cast<int>(std::min<std::int64_t>(columns, terminal_columns));
    area.rows = static_cast<int>(std::clamp<std::int64_t>(rows, 1, std::max(terminal_rows, 1)));
    area.left = (terminal_columns - area.columns) / 2;
    area.top = (terminal_rows - area.rows) / 2;
    return area;
}

CellGrid compose_screen(const Frame& frame, int terminal_columns, int terminal_rows, const CellDrawing& drawing) {
    if (!terminal_fits(terminal_columns, terminal_rows)) return compose_too_small_note(terminal_columns, terminal_rows);
    // Composed for the shown area alone, then placed: centred in it is
    // centred in the terminal, to a cell.
    const ShownArea area = shown_area(terminal_columns, terminal_rows);
    CellGrid grid = frame.is_text() ? compose_text_mode(frame, area.columns, area.rows, drawing.blink_visible)
                                    : compose_graphics(frame, area.columns, area.rows, drawing);
    grid.top = area.top;
    grid.left = area.left;
    return grid;
}

}  // namespace torveld::platform::terminal
