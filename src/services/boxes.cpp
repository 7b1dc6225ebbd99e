// Straight lines cut to the area, and the two box forms built on them.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "services/boxes.h"
#include "services/line_cut.h"
#include "services/line_raster.h"

namespace torveld::raster {

void draw_line(ScreenState& state, Segment line, std::uint8_t colour) {
    if (const std::optional<Segment> visible = cut_to_area(line, state.drawing_area)) {
        rasterise_line(state, *visible, colour);
    }
}

void draw_outline_box(ScreenState& state, Segment corners, std::uint8_t colour) {
    const auto [x1, y1, x2, y2] = corners;
    draw_line(state, {x1, y2, x2, y2}, colour);
    draw_line(state, {x1, y1, x2, y1}, colour);
    draw_line(state, {x2, y1, x2, y2}, colour);
    draw_line(state, {x1, y1, x1, y2}, colour);
}

void draw_filled_box(ScreenState& state, Segment corners, std::uint8_t colour) {
    const DrawingArea& area = state.drawing_area;
    const int left = std::max(std::min(corners.x0, corners.x1), area.left);
    const int right = std::min(std::max(corners.x0, corners.x1), area.right);
    const int top = std::max(std::min(corners.y0, corners.y1), area.top);
    const int bottom = std::min(std::max(corners.y0, corners.y1), area.bottom);
    // A box wholly outside the area draws nothing.
    if (left > right || top > bottom) return;
    const auto width = static_cast<std::size_t>(right - left + 1);
    for (int y = top; y <= bottom; ++y) {
        std::memset(&state.contents.pixels[static_cast<std::size_t>(y * state.info.width_px + left)], colour, width);
    }
}

}  // namespace torveld::raster
