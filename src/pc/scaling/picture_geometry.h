// Where the picture goes in the window: pure arithmetic over sizes, no SDL.
//
// With the aspect kept, every mode is shown as 4:3, the shape of the monitor it
// was made for (720 x 400 and 640 x 350 have tall pixels, 640 x 480 square
// ones); without it, pixels are square. Pixels stay sharp: the picture is
// scaled by a whole number of window rows per picture row wherever one fits
// without losing picture columns, and centred with black borders around it.
#pragma once

#include "pc/vga/geometry.h"
#include "platform/frame.h"

namespace torveld::scaling {

// The arithmetic below is in the picture's sizes and rectangles.
using vga::Rect;
using vga::Size;

// The window rows per picture row a user may ask for.
inline constexpr int min_scale = 1;
inline constexpr int max_scale = 8;

// The frame's picture at its native size: 720 x 400 for text mode (9-dot
// cells), the pixel size for the graphics modes.
Size native_size(const platform::Frame& frame);

// The destination of the picture of native size `picture` in a drawable area
// of size `output`.
Rect picture_rect(Size output, Size picture, bool keep_aspect);

// The largest picture of the shape `picture` is shown in that `room` holds,
// at any scale; at least 1 x 1.
Size largest_picture(Size room, Size picture, bool keep_aspect);

// The window for a picture at `scale` window rows per picture row; at least as
// wide as the picture, so that no column is lost.
Size window_size(Size picture, bool keep_aspect, int scale);

// The largest scale from 1 to max_scale at which the window for `picture`
// fits in `usable`, the desktop's free area; 1 when none does.
int fitting_scale(Size picture, bool keep_aspect, Size usable);

// The window for `picture` at the largest scale from `scale` down to 1 that
// fits in `room`; when even scale 1 does not, the largest window of the
// picture's shown shape that does, the picture then drawn smaller than its
// native size. At least 1 x 1.
Size fitted_window_size(Size picture, bool keep_aspect, int scale, Size room);

// `window` moved as little as it takes to lie within `area`; one larger than
// the area keeps its top left corner in it.
Rect kept_within(Rect window, Rect area);

}  // namespace torveld::scaling
