#include "scaling/picture_geometry.h"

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

Size show_window_size(bool keep_aspect, int scale) {
    const int s = std::clamp(scale, min_scale, max_scale);
    const int height = keep_aspect ? every_mode.width_px * aspect_height / aspect_width : every_mode.height_px;
    return {every_mode.width_px * s, height * s};
}

Size fitted_show_window(bool keep_aspect, int scale, Size room) {
    if (scale >= min_scale) {
        const Size asked = show_window_size(keep_aspect, scale);
        if (fits(asked, room)) return asked;
    }
    if (keep_aspect) {
        const Size largest = show_window_size(true, max_scale);
        const Size within{std::min(room.width_px, largest.width_px), std::min(room.height_px, largest.height_px)};
        return largest_of_shape(within, static_cast<double>(aspect_width) / aspect_height);
    }
    for (int s = max_scale; s >= min_scale; --s) {
        const Size size = show_window_size(false, s);
        if (fits(size, room)) return size;
    }
    return largest_of_shape(room, static_cast<double>(every_mode.width_px) / every_mode.height_px);
}

Rect page_rect(Size output, Size picture, bool keep_aspect) {
    if (output.width_px <= 0 || output.height_px <= 0 || picture.width_px <= 0 || picture.height_px <= 0) {
        return {};
    }
    if (keep_aspect) {
        const Size largest = largest_of_shape(output, static_cast<double>(aspect_width) / aspect_height);
        return centred(output, largest.width_px, largest.height_px);
    }
    // Exact in integers while a whole scale fits; a fraction only below one.
    const int whole = std::min(output.width_px / every_mode.width_px, output.height_px / every_mode.height_px);
    if (whole >= 1) return centred(output, picture.width_px * whole, picture.height_px * whole);
    const double scale = std::min(static_cast<double>(output.width_px) / every_mode.width_px,
                                  static_cast<double>(output.height_px) / every_mode.height_px);
    const int width = std::max(1, static_cast<int>(std::lround(picture.width_px * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(picture.height_px * scale)));
    return centred(output, std::min(width, output.width_px), std::min(height, output.height_px));
}

Rect kept_within(Rect window, Rect area) {
    return {kept_between(window.x, window.width_px, area.x, area.width_px),
            kept_between(window.y, window.height_px, area.y, area.height_px), window.width_px, window.height_px};
}

}  // namespace torveld::scaling
