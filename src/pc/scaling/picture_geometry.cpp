#include "pc/scaling/picture_geometry.h"

#include <algorithm>
#include <cmath>

#include "pc/vga/rasterise.h"

namespace torveld::scaling {

namespace {

constexpr int aspect_width = 4;
constexpr int aspect_height = 3;

// The picture's shape as shown, width per height.
double shown_shape(Size picture, bool keep_aspect) {
    return keep_aspect ? static_cast<double>(aspect_width) / aspect_height
                       : static_cast<double>(picture.width_px) / picture.height_px;
}

// The width that shows `height_px` rows of the picture in its display shape.
int shown_width(Size picture, bool keep_aspect, double height_px) {
    return static_cast<int>(std::lround(height_px * shown_shape(picture, keep_aspect)));
}

// The largest size of the shape `width_per_height` within `room`, at least 1 x 1.
Size largest_of_shape(Size room, double width_per_height) {
    int width = room.width_px;
    int height = static_cast<int>(std::lround(width / width_per_height));
    if (height > room.height_px) {
        height = room.height_px;
        width = std::min(room.width_px, static_cast<int>(std::lround(height * width_per_height)));
    }
    return {std::max(width, 1), std::max(height, 1)};
}

bool fits(Size size, Size room) { return size.width_px <= room.width_px && size.height_px <= room.height_px; }

// The start in [from, from + length) of a span of `span` moved as little as it
// takes to lie within it, or `from` when it is too long.
int kept_between(int start, int span, int from, int length) {
    return std::max(from, std::min(start, from + length - span));
}

Rect centred(Size output, int width_px, int height_px) {
    return {(output.width_px - width_px) / 2, (output.height_px - height_px) / 2, width_px, height_px};
}

}  // namespace

Size native_size(const platform::Frame& frame) {
    if (frame.is_text()) return {frame.columns * vga::text_cell_width_px, frame.rows * frame.cell_height_px};
    return {frame.width_px, frame.height_px};
}

Rect picture_rect(Size output, Size picture, bool keep_aspect) {
    if (output.width_px <= 0 || output.height_px <= 0 || picture.width_px <= 0 || picture.height_px <= 0) {
        return {};
    }
    // A whole number of window rows per picture row, as many as fit.
    int rows = output.height_px / picture.height_px;
    while (rows >= 1 && shown_width(picture, keep_aspect, rows * picture.height_px) > output.width_px) --rows;
    if (rows >= 1) {
        const int width = shown_width(picture, keep_aspect, rows * picture.height_px);
        // Narrower than the picture would drop whole picture columns; a
        // fractional scale that fills the window keeps more of them.
        if (width >= picture.width_px) return centred(output, width, rows * picture.height_px);
    }
    // The largest picture of the right shape that fits.
    const Size largest = largest_of_shape(output, shown_shape(picture, keep_aspect));
    return centred(output, largest.width_px, largest.height_px);
}

Size largest_picture(Size room, Size picture, bool keep_aspect) {
    return largest_of_shape(room, shown_shape(picture, keep_aspect));
}

Size window_size(Size picture, bool keep_aspect, int scale) {
    const int height = picture.height_px * scale;
    const int width = shown_width(picture, keep_aspect, height);
    // A window too narrow for every picture column is widened to the
    // picture's width, with the height that keeps the shape. Only a 4:3
    // picture of a mode with tall pixels can be narrower than the mode.
    if (width < picture.width_px) {
        return {picture.width_px, picture.width_px * aspect_height / aspect_width};
    }
    return {width, height};
}

int fitting_scale(Size picture, bool keep_aspect, Size usable) {
    for (int scale = max_scale; scale > 1; --scale) {
        if (fits(window_size(picture, keep_aspect, scale), usable)) return scale;
    }
    return 1;
}

Size fitted_window_size(Size picture, bool keep_aspect, int scale, Size room) {
    for (int s = std::clamp(scale, 1, max_scale); s >= 1; --s) {
        const Size size = window_size(picture, keep_aspect, s);
        if (fits(size, room)) return size;
    }
    return largest_of_shape(room, shown_shape(picture, keep_aspect));
}

Rect kept_within(Rect window, Rect area) {
    return {kept_between(window.x, window.width_px, area.x, area.width_px),
            kept_between(window.y, window.height_px, area.y, area.height_px), window.width_px, window.height_px};
}

}  // namespace torveld::scaling
