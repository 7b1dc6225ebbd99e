// Sizes and rectangles in whole pixels: of a picture, of a part of one, of a
// window on a desktop.
#pragma once

namespace torveld::vga {

struct Size {
    int width_px = 0;
    int height_px = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// x and y: the top left corner.
struct Rect {
    int x = 0;
    int y = 0;
    int width_px = 0;
    int height_px = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace torveld::vga
