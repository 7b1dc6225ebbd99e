#include "backends/terminal/sixel_picture.h"

#include <algorithm>

#include "backends/terminal/sixel_registers.h"
#include "backends/terminal/sixel_widen.h"
#include "tty/terminal_codes.h"

namespace torveld::platform::terminal {

namespace codes = tty::codes;

std::string encode_sixel_part(const ScaledPicture& picture, scaling::Rect rect, const PicturePlace& place,
                              scaling::Size cell, int registers, SixelAllocate allocate) {
    std::string out;
    codes::append_cursor_move(out, place.row + rect.y / cell.height_px, place.column + rect.x / cell.width_px);
    if (rect.width_px <= 0 || rect.height_px <= 0) return out;
    if (picture.exact()) {
        const NarrowPart narrow = picture.narrow(rect);
        std::string sixels;
        append_sixels(sixels, {narrow.indexed.width_px, rect.height_px, narrow.indexed.pixels, narrow.indexed.palette},
                      allocate);
        append_widened_sixels(out, sixels, narrow.counts);
        return out;
    }
    const PicturePart part = picture.part(rect);
    const int limit = std::min(registers > 0 ? registers : default_sixel_registers, max_sixel_registers);
    const RegisterPicture fitted = to_registers(part.colours, rect.width_px, part.indexed.palette, limit);
    append_sixels(out, {rect.width_px, rect.height_px, fitted.pixels, fitted.registers}, allocate);
    return out;
}

std::string encode_sixel(const vga::IndexedImage& scaled, const PicturePlace& place) {
    const ScaledPicture picture(scaled, {scaled.width_px, scaled.height_px});
    return encode_sixel_part(picture, {0, 0, scaled.width_px, scaled.height_px}, place, {1, 1},
                             default_sixel_registers);
}

}  // namespace torveld::platform::terminal
