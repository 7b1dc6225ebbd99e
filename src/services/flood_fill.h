// The flood fill: paints the region around a start pixel up to pixels of a
// border colour, keeping its pending work as painted stretches of rows in a
// fixed-size first-in, first-out queue.
#pragma once

#include <cstdint>

#include "services/fill_queue.h"
#include "services/screen_state.h"

namespace torveld::raster {

enum class FillOutcome { finished, queue_full };

// Paints the region through (x, y), which the caller has checked lies in the
// drawing area. A start pixel of the border colour paints nothing. Ends with
// queue_full, leaving what was painted so far, when an entry does not fit.
FillOutcome fill_region(ScreenState& state, int x, int y, std::uint8_t paint, std::uint8_t border, FillQueue& queue);

}  // namespace torveld::raster
