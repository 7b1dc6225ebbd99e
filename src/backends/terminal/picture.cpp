#include "backends/terminal/picture.h"

#include <algorithm>
#include <string_view>

#include "scaling/area_average_scale.h"
#include "scaling/nearest_scale.h"
#include "backends/terminal/sixel_encoder.h"

namespace torveld::platform::terminal {

namespace {

bool cell_believed(scaling::Size cell) {
    return cell.width_px > 0 && cell.height_px > 0 && cell.width_px <= max_cell.width_px &&
           cell.height_px <= max_cell.height_px;
}

int round_up_to_sixels(int height_px) { return (height_px + sixel_rows - 1) / sixel_rows * sixel_rows; }

}  // namespace

TerminalPixels terminal_pixels(int columns, int rows, scaling::Size window, const TerminalCapabilities& c) {
    TerminalPixels t{columns, rows, {}, c.sixel_max};
    t.sixel_registers = c.sixel_registers;
    if (columns <= 0 || rows <= 0) return t;
    if (window.width_px > 0 && window.height_px > 0) {
        t.cell = {window.width_px / columns, window.height_px / rows};
    } else if (c.cell.width_px > 0) {
        t.cell = c.cell;
    } else if (c.area.width_px > 0) {
        t.cell = {c.area.width_px / columns, c.area.height_px / rows};
    }
    return t;
}

PicturePlace place_picture(scaling::Size picture, const TerminalPixels& t, PictureProtocol protocol) {
    if (!cell_believed(t.cell) || t.columns <= 0 || t.rows <= 0 || picture.width_px <= 0 || picture.height_px <= 0) {
        return {};
    }
    const bool sixel = protocol == PictureProtocol::sixel;
    // In 64 bits: a terminal of 65535 x 65535 cells has more pixels than an int counts.
    const std::int64_t area_width = std::int64_t{t.columns} * t.cell.width_px;
    const std::int64_t area_height = std::int64_t{sixel ? t.rows - 1 : t.rows} * t.cell.height_px;
    std::int64_t width = std::min<std::int64_t>(area_width, std::int64_t{max_picture_scale} * picture.width_px);
    std::int64_t height = std::min<std::int64_t>(area_height, std::int64_t{max_picture_scale} * picture.height_px);
    if (sixel && t.sixel_max.width_px > 0) width = std::min<std::int64_t>(width, t.sixel_max.width_px);
    if (sixel && t.sixel_max.height_px > 0) height = std::min<std::int64_t>(height, t.sixel_max.height_px);
    if (sixel) height = height / sixel_rows * sixel_rows;
    if (width <= 0 || height <= 0) return {};
    const scaling::Rect r =
        scaling::picture_rect({static_cast<int>(width), static_cast<int>(height)}, picture, true);
    if (r.width_px <= 0 || r.height_px <= 0) return {};
    // Centred in the whole text area (the bounds above only limit the size).
    const std::int64_t x = (area_width - r.width_px) / 2;
    const std::int64_t y = (area_height - r.height_px) / 2;
    PicturePlace place;
    place.size = {r.width_px, r.height_px};
    place.column = static_cast<int>(x / t.cell.width_px);
    place.row = static_cast<int>(y / t.cell.height_px);
    if (sixel) {
        // The sixels' last row ends above the text area's end, even where the
        // centred place starts a cell lower than their height leaves room for.
        const std::int64_t room = area_height - round_up_to_sixels(r.height_px);
        place.row = std::min(place.row, static_cast<int>(room / t.cell.height_px));
    } else {
        place.offset_x_px = static_cast<int>(x % t.cell.width_px);
        place.offset_y_px = static_cast<int>(y % t.cell.height_px);
    }
    return place;
}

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

ScaledPicture::ScaledPicture(vga::IndexedImage native, scaling::Size size)
    : native_(std::move(native)),
      size_(size),
      exact_(scaling::keeps_exact_pixels({native_.width_px, native_.height_px}, size)) {
    if (!exact_) return;
    columns_ = scaling::nearest_sources(native_.width_px, size_.width_px);
    rows_ = scaling::nearest_sources(native_.height_px, size_.height_px);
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
        scaling::scale_area_average(native_, size_, rect, p.colours.data(), width);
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
    const int first = columns_[static_cast<std::size_t>(rect.x)];
    const int last = columns_[static_cast<std::size_t>(rect.x + rect.width_px - 1)];
    p.counts.assign(static_cast<std::size_t>(last - first + 1), 0);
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
            out += k <= n ? alphabet[(word >> (18 - 6 * k)) & 63u] : '=';
        }
    }
    return out;
}

}  // namespace torveld::platform::terminal
