// What changed between two frames' pictures, and which parts of the picture
// shown on the terminal must be sent again for it: the rest stays as it is.
#pragma once

#include <span>
#include <vector>

#include "scaling/picture_geometry.h"
#include "pc/vga/image.h"

namespace torveld::platform::terminal {

// The rectangles of a native picture where `after` differs from `before`, of
// the same size and palette: each run of changed rows, as wide as its
// changes (vga::changed_runs). Empty when nothing changed.
std::vector<scaling::Rect> changed_rects(const vga::IndexedImage& before, const vga::IndexedImage& after);

// The parts of the picture shown at `size` that show the changed rectangles
// of its native picture of size `native`: every terminal pixel that takes
// from a changed screen pixel as the picture is scaled
// (scaling::covered_part), widened to whole steps of `grid`
// from the picture's corner (a cell for sixels, a pixel for kitty), its
// height to a whole number of `height_step` rows or to the picture's bottom
// (six for sixels, whose last row of six is drawn whole), and merged where
// they overlap.
std::vector<scaling::Rect> scaled_parts(std::span<const scaling::Rect> changed, scaling::Size native,
                                        scaling::Size size, scaling::Size grid, int height_step);

}  // namespace torveld::platform::terminal
