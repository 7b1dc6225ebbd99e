// The pictures on a terminal with eight background colours (the Linux
// console): a half block whose lower half is one of the bright colours 8-15
// would lose it to the dark background the console shows instead. Where one
// half is dark, the other bright, the cell is drawn the other way round (a
// lower half block, the bright half as foreground); a blank in a bright
// colour becomes a full block in it. Only where both halves are bright and
// different does the lower one show as its dark counterpart.
#pragma once

#include "backends/terminal/cell_grid.h"

namespace torveld::platform::terminal {

// Rewrites the half blocks and blanks of grid as above. Cells of text (any
// other glyph) and cells in the terminal's own colours stay as they are.
void fit_to_eight_backgrounds(CellGrid& grid);

}  // namespace torveld::platform::terminal
