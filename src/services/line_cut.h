// Cutting a straight line at the drawing area.
#pragma once

#include <optional>

#include "services/screen_state.h"
#include "services/segment.h"

namespace torveld::raster {

// The part of the line that lies in the area, with its end points moved onto
// the edges they lay beyond; nothing when no part of it is drawn.
std::optional<Segment> cut_to_area(Segment line, const DrawingArea& area);

}  // namespace torveld::raster
