// What a terminal shows: a grid of character cells, each a glyph in a
// foreground and background colour. The back end composes one from every
// frame and sends the terminal the cells that changed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/frame.h"

namespace torveld::platform::terminal {

struct CellStyle {
    Rgb foreground;
    Rgb background;
    // A blinking character: the back end blinks it itself (compose.h's
    // CellDrawing), so the writer sends no attribute for it.
    bool blink = false;
    // The terminal's own colours (used around the picture and for notes);
    // the colours above are then unused.
    bool terminal_default = false;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

inline constexpr CellStyle terminal_default_style{{}, {}, false, true};

struct TerminalCell {
    // One character as UTF-8. Points into static storage: the code page 437
    // table or a literal.
    std::string_view glyph = " ";
    CellStyle style = terminal_default_style;
    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

struct CellGrid {
    int columns = 0;
    int rows = 0;
    // The terminal cell (from 0) where the grid's first cell goes: a grid
    // may cover only the part of the terminal the show draws in.
    int top = 0;
    int left = 0;
    std::vector<TerminalCell> cells;  // row by row

    CellGrid() = default;
    // The count of cells is worked out in std::size_t: 65535 x 65535 cells
    // are more than an int holds.
    CellGrid(int columns_, int rows_)
        : columns(std::max(columns_, 0)),
          rows(std::max(rows_, 0)),
          cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {}

    // Row and column from 0.
    TerminalCell& at(int row, int column) { return cells[index(row, column)]; }
    [[nodiscard]] const TerminalCell& at(int row, int column) const { return cells[index(row, column)]; }

private:
    [[nodiscard]] std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    }
};

}  // namespace torveld::platform::terminal
