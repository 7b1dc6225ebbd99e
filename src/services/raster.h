// The pixel-level drawing primitives behind Drawing: straight lines cut to the
// drawing area, outline and filled boxes. They work on a graphics-mode
// ScreenState and know nothing of colours left out, cursors or failures.
#pragma once

#include <cstdint>
#include <optional>

#include "services/screen_state.h"

namespace torveld::raster {

// A line between two points in whole pixels. The order matters when the line
// is cut: the first point is moved before the second.
struct Segment {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

// Sets the pixels of the line between two points that both lie in the drawing
// area, both end points included, always stepping from the left end.
void rasterise_line(ScreenState& state, Segment line, std::uint8_t colour);

// The part of the line that lies in the area, with its end points moved onto
// the edges they lay beyond; nothing when no part of it is drawn.
std::optional<Segment> cut_to_area(Segment line, const DrawingArea& area);

// A straight line, cut to the drawing area and rasterised.
void draw_line(ScreenState& state, Segment line, std::uint8_t colour);

// The border of the rectangle between the two corners, as four straight
// lines, each cut on its own.
void draw_outline_box(ScreenState& state, Segment corners, std::uint8_t colour);

// Every pixel of the rectangle between the two corners that lies in the area.
void draw_filled_box(ScreenState& state, Segment corners, std::uint8_t colour);

}  // namespace torveld::raster
