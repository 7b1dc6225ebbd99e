/*
 * Fits a 4:3 picture into a terminal's text area, scales a frame to that size and cuts out the
 * rectangles to send. terminal_pixels settles the cell size, place_picture turns it into a cell
 * position and a pixel size, and a ScaledPicture is made at a given size. Its constructor picks
 * one of two forms, lookup tables into the native frame or a store of blended colours, and exact_
 * records which. redo swaps the frame under the same tables or store, so size and form stay fixed,
 * while part and narrow only read.
 */
#include "backends/terminal/picture.h"

#include <algorithm>
#include <string_view>

#include "backends/terminal/picture_protocol.h"
#include "backends/terminal/sixel_image.h"
#include "scaling/nearest_scale.h"

namespace torveld::platform::terminal {

namespace {

// A cell of 0 x 0, left by terminal_pixels when nothing gave a size, fails here too, so
// place_picture can divide by the cell's sides afterwards. Exactly 64 x 128 still passes.
bool cell_believed(scaling::Size cell) {
    return cell.width_px > 0 && cell.height_px > 0 && cell.width_px <= max_cell.width_px &&
           cell.height_px <= max_cell.height_px;
}

}  // namespace

TerminalPixels terminal_pixels(int columns, int rows, scaling::Size window, const TerminalCapabilities& c) {
    TerminalPixels t{columns, rows, {}, c.sixel_max};
    t.sixel_registers = c.sixel_registers;
    if (columns <= 0 || rows <= 0) return t;
    if (window.width_px > 0 && window.height_px > 0) {
        // The division drops the remainder, so the cells never add up to more than the window:
        // 1000 pixels over 80 columns give 12 a cell, 960 in all.
        t.cell = {window.width_px / columns, window.height_px / rows};
    } else if (c.cell.width_px > 0) {
        t.cell = c.cell;
    } else if (c.area.width_px > 0) {
        t.cell = {c.area.width_px / columns, c.area.height_px / rows};
    }
    return t;
}

PicturePlace place_picture(const TerminalPixels& t, const PictureLimits& limits) {
    if (!cell_believed(t.cell) || t.columns <= 0 || t.rows <= 0) return {};
    // In 64 bits: a terminal of 65535 x 65535 cells has more pixels than an int counts.
    const std::int64_t area_width = std::int64_t{t.columns} * t.cell.width_px;
    // The freed row is left out of the centring below as well as of the size. A terminal of one
    // row then has no height left and gets no picture.
    const std::int64_t area_height = std::int64_t{limits.last_row_free ? t.rows - 1 : t.rows} * t.cell.height_px;
    std::int64_t width = std::min<std::int64_t>(area_width, largest_picture_size.width_px);
    std::int64_t height = std::min<std::int64_t>(area_height, largest_picture_size.height_px);
    if (limits.largest.width_px > 0) width = std::min<std::int64_t>(width, limits.largest.width_px);
    if (limits.largest.height_px > 0) height = std::min<std::int64_t>(height, limits.largest.height_px);
    const int step = std::max(limits.height_step_px, 1);
    height = height / step * step;
    if (width <= 0 || height <= 0) return {};
    // The largest 4:3, as the window's page with the aspect kept; every page
    // (640 x 480 or 640 x 350 alike) has this size.
    const scaling::Rect r =
        scaling::page_rect({static_cast<int>(width), static_cast<int>(height)}, scaling::mode_pictures[1], true);
    if (r.width_px <= 0 || r.height_px <= 0) return {};
    // Centred in the whole text area (the bounds above only limit the size).
    const std::int64_t x = (area_width - r.width_px) / 2;
    const std::int64_t y = (area_height - r.height_px) / 2;
    PicturePlace place;
    place.size = {r.width_px, r.height_px};
    place.column = static_cast<int>(x / t.cell.width_px);
    place.row = static_cast<int>(y / t.cell.height_px);
    if (limits.starts_on_cell) {
        // The last step ends above the text area's end, even where the
        // centred place starts a cell lower than its height leaves room for.
        const std::int64_t rounded = (std::int64_t{r.height_px} + step - 1) / step * step;
        // The second bound is not negative: height was cut to whole steps inside the area, so a
        // picture no taller than it rounds up to height at most. With a step of 6, 451 rows count
        // as 456.
        place.row = std::min(place.row, static_cast<int>((area_height - rounded) / t.cell.height_px));
    } else {
        // The remainder of the division by the cell keeps the centring exact to the pixel: x = 205
        // with cells 10 wide gives column 20 and offset 5.
        place.offset_x_px = static_cast<int>(x % t.cell.width_px);
        place.offset_y_px = static_cast<int>(y % t.cell.height_px);
    }
    return place;
}

// The source of each column and row is looked up once per axis, not once per pixel. A size or
// image without pixels gives an image that has the palette and nothing else.
vga::IndexedImage scale_picture(const vga::IndexedImage& image, scaling::Size size) {
    vga::IndexedImage out;
    out.palette = image.palette;
    if (size.width_px <= 0 || size.height_px <= 0 || image.width_px <= 0 || image.height_px <= 0) return out;
    out.width_px = size.width_px;
    out.height_px = size.height_px;
    out.pixels.resize(static_cast<std::size_t>(size.width_px) * static_cast<std::size_t>(size.height_px));
    const auto columns = scaling::nearest_sources(image.width_px, size.width_px);
    const auto rows = scaling::nearest_sources(image.height_px, size.height_px);
    auto target = out.pixels.begin();
    for (const int source_row : rows) {
        const auto source = image.pixels.begin() + static_cast<std::ptrdiff_t>(source_row) * image.width_px;
        for (const int source_column : columns) *target++ = source[source_column];
    }
    return out;
}

namespace {

// The source pixel under each destination pixel of an axis, or empty when
// some destination pixel takes more than one.
std::vector<int> single_sources(const scaling::CoverageAxis& axis) {
    std::vector<int> sources(static_cast<std::size_t>(axis.destination_px()));
    for (int i = 0; i < axis.destination_px(); ++i) {
        // One destination pixel with several sources is enough to rule out a table for the whole
        // axis.
        if (axis.span(i).count != 1) return {};
        sources[static_cast<std::size_t>(i)] = axis.span(i).first;
    }
    return sources;
}

}  // namespace

// The axes take their lengths from native_, since the parameter has been moved from by then;
// native_ must therefore stay declared before across_ and down_, and these before the tables.
// exact_ is declared ahead of the tables it depends on, so it is set in the body.
ScaledPicture::ScaledPicture(vga::IndexedImage native, scaling::Size size, PictureStore recycled)
    : native_(std::move(native)),
      size_(size),
      across_(native_.width_px, size.width_px),
      down_(native_.height_px, size.height_px),
      columns_(single_sources(across_)),
      rows_(single_sources(down_)) {
    // An empty table can also mean an axis without pixels, which the size tells apart. Both axes
    // must qualify: 640 x 480 shown at 1280 x 960 is exact, at 960 x 720 it is blended.
    exact_ = (!columns_.empty() || size_.width_px <= 0) && (!rows_.empty() || size_.height_px <= 0);
    if (exact_) return;
    const std::size_t words =
        static_cast<std::size_t>(std::max(size_.width_px, 0)) * static_cast<std::size_t>(std::max(size_.height_px, 0));
    // Only the number of words has to match, not the shape, because the call below fills the whole
    // picture and old contents do not matter.
    colours_ = recycled.size() == words ? std::move(recycled) : PictureStore(words);
    scale_colours({0, 0, size_.width_px, size_.height_px});
}

void ScaledPicture::scale_colours(scaling::Rect rect) {
    if (rect.width_px <= 0 || rect.height_px <= 0) return;
    const auto width = static_cast<std::size_t>(size_.width_px);
    // The rectangle is written in place inside the full picture, so rows are a picture's width
    // apart: with 800 columns, the corner (10, 2) is word 1610.
    std::uint32_t* corner = colours_.data() + static_cast<std::size_t>(rect.y) * width + static_cast<std::size_t>(rect.x);
    scaling::scale_covering(native_, size_, rect, corner, width);
    for (int y = 0; y < rect.height_px; ++y) {
        std::uint32_t* row = corner + static_cast<std::size_t>(y) * width;
        // Clears the top byte to keep the 0x00RRGGBB form that colours() and part() hand out.
        for (int x = 0; x < rect.width_px; ++x) row[x] &= 0xFFFFFFu;
    }
}

scaling::Rect ScaledPicture::reached_by(scaling::Rect source) const {
    const auto [x0, x1] = across_.reached_by(source.x, source.x + source.width_px);
    const auto [y0, y1] = down_.reached_by(source.y, source.y + source.height_px);
    // An empty range on either axis gives an empty rectangle, which scale_colours skips.
    if (x0 >= x1 || y0 >= y1) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The axes and tables are not rebuilt, so the new frame must have the old one's size. An exact
// picture needs no more than the swap, as its pixels are looked up when asked for.
// PictureScreen::changes also calls this with the former frame and the same rectangles to undo an
// update.
void ScaledPicture::redo(vga::IndexedImage native, std::span<const scaling::Rect> changed) {
    native_ = std::move(native);
    if (exact_) return;
    for (const scaling::Rect& c : changed) scale_colours(reached_by(c));
}

PicturePart ScaledPicture::part(scaling::Rect rect) const {
    PicturePart p;
    p.rect = rect;
    p.exact = exact_;
    p.indexed.palette = native_.palette;
    const auto width = static_cast<std::size_t>(std::max(rect.width_px, 0));
    const auto height = static_cast<std::size_t>(std::max(rect.height_px, 0));
    if (!exact_) {
        p.colours.resize(width * height);
        for (std::size_t y = 0; y < height; ++y) {
            const std::uint32_t* source =
                colours_.data() + (static_cast<std::size_t>(rect.y) + y) * static_cast<std::size_t>(size_.width_px) +
                static_cast<std::size_t>(rect.x);
            // Rows are packed in the part, rect.width_px apart, though they lie size_.width_px
            // apart in the store.
            std::copy(source, source + width, p.colours.begin() + static_cast<std::ptrdiff_t>(y * width));
        }
        return p;
    }
    p.indexed.width_px = rect.width_px;
    p.indexed.height_px = rect.height_px;
    p.indexed.pixels.resize(width * height);
    auto target = p.indexed.pixels.begin();
    for (int y = rect.y; y < rect.y + rect.height_px; ++y) {
        const std::uint8_t* source =
            native_.pixels.data() + static_cast<std::size_t>(rows_[static_cast<std::size_t>(y)]) * native_.width_px;
        for (int x = rect.x; x < rect.x + rect.width_px; ++x) *target++ = source[columns_[static_cast<std::size_t>(x)]];
    }
    return p;
}

NarrowPart ScaledPicture::narrow(scaling::Rect rect) const {
    NarrowPart p;
    p.indexed.palette = native_.palette;
    if (!exact_ || rect.width_px <= 0 || rect.height_px <= 0) return p;
    // The table never decreases from left to right, so the rectangle's two end columns bound the
    // native columns it shows.
    const int first = columns_[static_cast<std::size_t>(rect.x)];
    const int last = columns_[static_cast<std::size_t>(rect.x + rect.width_px - 1)];
    p.counts.assign(static_cast<std::size_t>(last - first + 1), 0);
    // At twice the native width, a rectangle at x = 3 of width 4 shows native columns 1, 2, 2, 3,
    // so the counts are 1, 2, 1: the columns cut by its edges count only their visible pixels.
    for (int x = rect.x; x < rect.x + rect.width_px; ++x) ++p.counts[static_cast<std::size_t>(columns_[static_cast<std::size_t>(x)] - first)];
    p.indexed.width_px = last - first + 1;
    p.indexed.height_px = rect.height_px;
    p.indexed.pixels.reserve(static_cast<std::size_t>(p.indexed.width_px) * static_cast<std::size_t>(rect.height_px));
    for (int y = rect.y; y < rect.y + rect.height_px; ++y) {
        const std::uint8_t* source =
            native_.pixels.data() + static_cast<std::size_t>(rows_[static_cast<std::size_t>(y)]) * native_.width_px;
        p.indexed.pixels.insert(p.indexed.pixels.end(), source + first, source + last + 1);
    }
    return p;
}

// Base64 by hand: twenty lines, where a library would add a dependency for
// one function.
std::string base64(const std::uint8_t* data, std::size_t size) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t n = std::min<std::size_t>(3, size - i);
        std::uint32_t word = std::uint32_t{data[i]} << 16;
        if (n > 1) word |= std::uint32_t{data[i + 1]} << 8;
        if (n > 2) word |= data[i + 2];
        for (std::size_t k = 0; k < 4; ++k) {
            // n bytes fill n + 1 characters and padding makes up the four. The two bytes 0x4D 0x61
            // make the word 0x4D6100, whose groups 19, 22 and 4 give "TWE" and then one "=".
            out += k <= n ? alphabet[(word >> (18 - 6 * k)) & 63u] : '=';
        }
    }
    return out;
}

}  // namespace torveld::platform::terminal
