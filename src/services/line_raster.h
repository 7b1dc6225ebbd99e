// Setting the pixels of a straight line that lies in the drawing area.
#pragma once

#include <cstdint>

#include "services/screen_state.h"
#include "services/segment.h"

namespace torveld::raster {

// Sets the pixels of the line between two points that both lie in the drawing
// area, both end points included, always stepping from the left end.
void rasterise_line(ScreenState& state, Segment line, std::uint8_t colour);

}  // namespace torveld::raster
