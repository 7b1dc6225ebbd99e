// Sends a terminal the cells of a grid that differ from what it shows: the
// last grid written is kept, and each update moves the cursor only where a
// run of changed cells starts and sets colours only where they change. Each
// update is one block of bytes wrapped in synchronized-output mode, so the
// terminal shows it at once, without tearing.
#pragma once

#include <string>

#include "backends/terminal/cell_grid.h"
#include "backends/terminal/sgr_colour.h"

namespace torveld::platform::terminal {

class GridWriter {
public:
    explicit GridWriter(ColourDepth depth) : depth_(depth) {}

    // The bytes that turn the terminal's contents into grid, placed at its
    // top and left cell; empty when nothing changed. After forget() or a
    // change of size or place the screen is erased and every cell that is not
    // a blank in the terminal's colours is written.
    std::string update(const CellGrid& grid);

    // The terminal's contents are no longer known (it was resized).
    void forget() { known_ = false; }

    [[nodiscard]] ColourDepth depth() const { return depth_; }

private:
    ColourDepth depth_;
    CellGrid shown_;
    bool known_ = false;
};

// The SGR sequence that selects a cell's style, starting from a reset.
std::string style_sequence(const CellStyle& style, ColourDepth depth);

}  // namespace torveld::platform::terminal
