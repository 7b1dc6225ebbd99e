// The cells of a grid in the terminal's character set.
#pragma once

#include "backends/terminal/cell_grid.h"
#include "tty/terminal_charset.h"

namespace torveld::platform::terminal {

// Every glyph of the grid in the terminal's set. Where the set lacks the half
// blocks, a half block becomes a blank in its upper half's colour: the picture
// then shows one of every two pixel rows, in cells of the colours themselves,
// rather than characters standing for pixels.
void encode_grid(tty::TerminalCharset& charset, CellGrid& grid);

}  // namespace torveld::platform::terminal
