// The pixel-level drawing primitives behind Drawing: straight lines cut to the
// drawing area, outline and filled boxes. They work on a graphics-mode
// ScreenState and know nothing of colours left out, cursors or failures.
#pragma once

#include <cstdint>

#include "services/screen_state.h"
#include "services/segment.h"

namespace torveld::raster {

// A straight line, cut to the drawing area and rasterised.
void draw_line(ScreenState& state, Segment line, std::uint8_t colour);

// The border of the rectangle between the two corners, as four straight
// lines, each cut on its own.
void draw_outline_box(ScreenState& state, Segment corners, std::uint8_t colour);

// Every pixel of the rectangle between the two corners that lies in the area.
void draw_filled_box(ScreenState& state, Segment corners, std::uint8_t colour);

}  // namespace torveld::raster
