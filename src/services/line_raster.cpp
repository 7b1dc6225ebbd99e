// Straight lines with the quarter-pixel rule: the minor coordinate advances
// once the exact line has passed a quarter of a pixel beyond the current one.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "services/line_raster.h"

namespace torveld::raster {

void rasterise_line(ScreenState& state, Segment line, std::uint8_t colour) {
    // Always step from the left end, so that swapping the points changes nothing.
    if (line.x1 < line.x0) {
        std::swap(line.x0, line.x1);
        std::swap(line.y0, line.y1);
    }
    const int width = state.info.width_px;
    const int dx = line.x1 - line.x0;
    const int dy = std::abs(line.y1 - line.y0);
    const std::ptrdiff_t row_step = line.y1 >= line.y0 ? width : -width;
    std::uint8_t* const pixels = state.contents.pixels.data();
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(line.y0) * width + line.x0;

    // A level line (or a single point) is one stretch of a row.
    if (dy == 0) {
        std::memset(pixels + at, colour, static_cast<std::size_t>(dx) + 1);
        return;
    }
    if (dx == 0) {
        for (int k = 0; k <= dy; ++k, at += row_step) pixels[at] = colour;
        return;
    }
    if (dy < dx) {
        // One pixel per column; the error term decides when to change row.
        int error = 4 * dy - dx;
        for (int k = 0; k <= dx; ++k, ++at) {
            pixels[at] = colour;
            if (error < 0) {
                error += 4 * dy;
            } else {
                error += 4 * (dy - dx);
                at += row_step;
            }
        }
        return;
    }
    // 45 degrees or steeper: one pixel per row, x always increasing.
    int error = 4 * dx - dy;
    for (int k = 0; k <= dy; ++k, at += row_step) {
        pixels[at] = colour;
        if (error < 0) {
            error += 4 * dx;
        } else {
            error += 4 * (dx - dy);
            ++at;
        }
    }
}

}  // namespace torveld::raster
