// A straight line's two end points, as the pixel-level drawing primitives
// take them.
#pragma once


namespace torveld::raster {

// A line between two points in whole pixels. The order matters when the line
// is cut: the first point is moved before the second.
struct Segment {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

}  // namespace torveld::raster
