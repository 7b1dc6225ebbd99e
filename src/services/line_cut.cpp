// Cutting a straight line at the drawing area. An end point outside the area
// is moved onto the first edge it lies beyond, one move at a time, with the
// crossing computed in integers from a quotient and a rounded remainder.
#include <cstdint>

#include "services/line_cut.h"

namespace torveld::raster {

namespace {

enum Side : unsigned {
    beyond_left = 1,
    beyond_right = 2,
    beyond_top = 4,
    beyond_bottom = 8,
};

unsigned sides_beyond(int x, int y, const DrawingArea& area) {
    unsigned sides = 0;
    if (x < area.left) sides |= beyond_left;
    if (x > area.right) sides |= beyond_right;
    if (y < area.top) sides |= beyond_top;
    if (y > area.bottom) sides |= beyond_bottom;
    return sides;
}

// The nearest integer to numerator / denominator, an exact half rounded away
// from zero.
std::int64_t nearest_away_from_zero(std::int64_t numerator, std::int64_t denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const std::int64_t magnitude = (2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator);
    return numerator < 0 ? -magnitude : magnitude;
}

// The other coordinate of the point where the line from p to q crosses the
// edge at `edge` (along the axis the edge is across). The caller guarantees
// that the edge lies between p and q, so the distance along that axis is not
// zero. The result lies between p_other and q_other.
int crossing(int p_along, int p_other, int q_along, int q_other, int edge) {
    const std::int64_t delta = q_along - p_along;
    const std::int64_t travel = edge - p_along;
    const std::int64_t rise = q_other - p_other;
    const std::int64_t quotient = rise / delta;   // truncated toward zero
    const std::int64_t remainder = rise % delta;  // has the sign of rise
    return static_cast<int>(p_other + quotient * travel + nearest_away_from_zero(remainder * travel, delta));
}

// Moves point p of the line towards q onto the first edge of `sides` in the
// order left, right, top, bottom.
void move_onto_edge(int& px, int& py, int qx, int qy, unsigned sides, const DrawingArea& area) {
    if ((sides & beyond_left) != 0) {
        py = crossing(px, py, qx, qy, area.left);
        px = area.left;
    } else if ((sides & beyond_right) != 0) {
        py = crossing(px, py, qx, qy, area.right);
        px = area.right;
    } else if ((sides & beyond_top) != 0) {
        px = crossing(py, px, qy, qx, area.top);
        py = area.top;
    } else {
        px = crossing(py, px, qy, qx, area.bottom);
        py = area.bottom;
    }
}

}  // namespace

std::optional<Segment> cut_to_area(Segment line, const DrawingArea& area) {
    // Each move brings a point onto the line between its old place and the
    // other end, so it can only come to lie beyond a side that the other end
    // lies beyond too; the loop therefore ends after at most four moves.
    for (;;) {
        const unsigned first = sides_beyond(line.x0, line.y0, area);
        const unsigned second = sides_beyond(line.x1, line.y1, area);
        if ((first | second) == 0) return line;
        // Both ends beyond the same side: nothing of the line is in the area.
        if ((first & second) != 0) return std::nullopt;
        if (first != 0) {
            move_onto_edge(line.x0, line.y0, line.x1, line.y1, first, area);
        } else {
            move_onto_edge(line.x1, line.y1, line.x0, line.y0, second, area);
        }
    }
}

}  // namespace torveld::raster
