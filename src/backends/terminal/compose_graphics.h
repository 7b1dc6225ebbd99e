// The graphics modes on a terminal: each cell's box of pixels in two colours
// and a shape of quarters (cell_chooser.h), and printed characters that are
// still intact shown as characters.
#pragma once

#include <cstdint>

#include "platform/frame.h"
#include "backends/terminal/cell_grid.h"
#include "backends/terminal/compose.h"

namespace torveld::platform::terminal {

CellGrid compose_graphics(const Frame& frame, int terminal_columns, int terminal_rows, const CellDrawing& drawing = {});

// Whether the pixels of a text cell (row and column from 1) are exactly the
// glyph of code in colour on colour 0.
bool cell_holds_glyph(const Frame& frame, int row, int column, std::uint8_t code, std::uint8_t colour);

}  // namespace torveld::platform::terminal
