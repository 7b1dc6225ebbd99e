// The cells of a grid in the terminal's character set, and the shapes of
// cells the set can draw.
#pragma once

#include "backends/terminal/cell_grid.h"
#include "backends/terminal/compose.h"
#include "tty/terminal_charset.h"

namespace torveld::platform::terminal {

// Every glyph of the grid in the terminal's set. Where the set lacks the half
// blocks, a half block becomes a blank in its upper half's colour: the picture
// then shows one of every two pixel rows, in cells of the colours themselves,
// rather than characters standing for pixels.
void encode_grid(tty::TerminalCharset& charset, CellGrid& grid);

// The shapes a picture's cells can take in the terminal's set: the quadrant
// blocks in UTF-8; the upper and left half blocks (with their inverses) where
// the set has those four and the full block; else the upper half alone.
CellShapes cell_shapes(const tty::TerminalCharset& charset);

}  // namespace torveld::platform::terminal
