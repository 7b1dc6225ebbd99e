// Where the picture goes on a modern display: pure arithmetic over sizes, no SDL.
//
// With the aspect kept, every mode is shown as 4:3, the shape of the monitor it
// was made for (720 x 400 and 640 x 350 have tall pixels, 640 x 480 square
// ones); without it, pixels are square.
//
// Two rules. picture_rect, for the terminal and the web page, keeps pixels
// sharp by a whole number of rows per picture row wherever one fits. The
// window has one size for the whole show, as a monitor showed every mode on
// the same screen: with the aspect kept each page fills the window's 4:3
// area; with square pixels every page is shown at the same whole scale,
// centred on black (see show_window_size and page_rect).
#pragma once

#include <array>

#include "pc/vga/geometry.h"
#include "platform/frame.h"

namespace torveld::scaling {

// The arithmetic below is in the picture's sizes and rectangles.
using vga::Rect;
using vga::Size;

// The window rows per picture row a user may ask for.
inline constexpr int min_scale = 1;
inline constexpr int max_scale = 8;

// The show's three modes at their native sizes: text mode, mode 12, mode 9.
inline constexpr std::array<Size, 3> mode_pictures{{{720, 400}, {640, 480}, {640, 350}}};
// The smallest screen that holds each of them whole.
inline constexpr Size every_mode{720, 480};

// The frame's picture at its native size: 720 x 400 for text mode (9-dot
// cells), the pixel size for the graphics modes.
Size native_size(const platform::Frame& frame);

// The destination of the picture of native size `picture` in a drawable area
// of size `output`.
Rect picture_rect(Size output, Size picture, bool keep_aspect);

// The largest picture of the shape `picture` is shown in that `room` holds,
// at any scale; at least 1 x 1.
Size largest_picture(Size room, Size picture, bool keep_aspect);

// The window for the whole show at `scale` (1 to max_scale): the smallest in
// which every page has at least `scale` window pixels for each of its pixels
// both ways. With the aspect kept it is 4:3, 720 x 540 times the scale;
// with square pixels it holds every mode at that scale, 720 x 480 times it.
Size show_window_size(bool keep_aspect, int scale);

// The window the show opens with, within `room` (the desktop's usable area
// less the window's frame): the one `scale` asks for where it fits (0: no
// scale asked for); else, with the aspect kept, the largest 4:3 window that
// fits (at most the one at max_scale), and with square pixels the one at the
// largest whole scale that fits, or below scale 1 the largest of its shape.
// At least 1 x 1.
Size fitted_show_window(bool keep_aspect, int scale, Size room);

// Where the window shows a page of native size `picture` in its drawable
// area `output`, centred: with the aspect kept, the largest 4:3 rectangle
// there; with square pixels, the page at the largest whole scale at which
// every mode fits in `output` (a fraction of one where even scale 1 does not
// fit), so that every page has the same scale. Empty for an empty output.
Rect page_rect(Size output, Size picture, bool keep_aspect);

// `window` moved as little as it takes to lie within `area`; one larger than
// the area keeps its top left corner in it.
Rect kept_within(Rect window, Rect area);

}  // namespace torveld::scaling
