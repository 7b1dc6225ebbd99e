/*
 * Turns a scaled picture, or a rectangle of it, into a cursor move followed by sixel bands. Exact
 * pictures keep their palette as registers and are sent at native width with a repeat count for
 * each column; the others are first fitted to a limited set of registers. The protocol object
 * remembers the registers of the last averaged whole picture, so whole() has to run before part()
 * for a changed area to match the colours around it.
 */
#include "backends/terminal/sixel_picture.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "backends/terminal/sixel_bands.h"
#include "backends/terminal/sixel_registers.h"
#include "tty/terminal_codes.h"

namespace torveld::platform::terminal {

namespace codes = tty::codes;

std::string encode_sixel_part(const ScaledPicture& picture, scaling::Rect rect, const PicturePlace& place,
                              scaling::Size cell, int registers, SixelAllocate allocate) {
    std::string out;
    // Both sides of the cell are divisors here and must not be zero. With 16-pixel cell rows, a
    // rectangle at y 48 starts three rows below the place. The move comes before the empty check,
    // so an empty rectangle still yields the move alone.
    codes::append_cursor_move(out, place.row + rect.y / cell.height_px, place.column + rect.x / cell.width_px);
    if (rect.width_px <= 0 || rect.height_px <= 0) return out;
    if (picture.exact()) {
        const NarrowPart narrow = picture.narrow(rect);
        // The pixels are narrow.indexed.width_px wide, not rect.width_px; the counts make up the
        // difference on the screen.
        append_sixel_bands(out, {narrow.indexed.width_px, rect.height_px, narrow.indexed.pixels, narrow.indexed.palette},
                           narrow.counts, allocate);
        return out;
    }
    const PicturePart part = picture.part(rect);
    const RegisterPicture fitted =
        to_registers(part.colours, rect.width_px, part.indexed.palette, std::min(registers > 0 ? registers : default_sixel_registers, max_sixel_registers));
    append_sixel_bands(out, {rect.width_px, rect.height_px, fitted.pixels, fitted.registers}, {}, allocate);
    return out;
}

namespace {

// The registers of an averaged picture's sixels: the frame's own colours
// first, then the most common others.
int register_limit(int registers) {
    // A terminal that reported 0 gets 16 and one that reported 1024 gets 256, so that every
    // register number fits the byte a pixel has.
    return std::min(registers > 0 ? registers : default_sixel_registers, max_sixel_registers);
}

class SixelProtocol final : public PictureProtocol {
public:
    explicit SixelProtocol(SixelAllocate allocate) : allocate_(allocate) {}

    [[nodiscard]] GraphicsChoice kind() const override { return GraphicsChoice::sixel; }

    [[nodiscard]] PictureLimits limits(const TerminalPixels& terminal) const override {
        PictureLimits l;
        l.starts_on_cell = true;
        l.last_row_free = true;
        l.height_step_px = sixel_rows;
        // A part must end on both a band and a cell row: cells 20 pixels high give steps of 60,
        // which is ten bands or three rows. The max keeps an unknown height of 0 from making the
        // step 0.
        l.part_height_step_px = std::lcm(sixel_rows, std::max(terminal.cell.height_px, 1));
        l.largest = terminal.sixel_max;
        return l;
    }

    std::string whole(const ScaledPicture& picture, const PicturePlace& place, const TerminalPixels& terminal,
                      int /*parts_shown*/) override {
        const scaling::Rect all{0, 0, place.size.width_px, place.size.height_px};
        if (picture.exact()) {
            std::string out = encode_sixel_part(picture, all, place, terminal.cell, terminal.sixel_registers, allocate_);
            // Registers left from an earlier averaged picture would not belong to this one; empty,
            // they send part() to encode_sixel_part.
            registers_.clear();
            return out;
        }
        // The whole picture's colours as they are kept, not copied.
        RegisterPicture fitted = to_registers(picture.colours(), all.width_px, picture.native().palette,
                                              register_limit(terminal.sixel_registers));
        std::string out = encoded(fitted, all, place, terminal.cell);
        // Moved only after encoding, which still reads them.
        registers_ = std::move(fitted.registers);
        return out;
    }

    std::string part(const ScaledPicture& picture, scaling::Rect rect, const PicturePlace& place,
                     const TerminalPixels& terminal, int /*part*/) override {
        // Without kept registers an averaged part chooses its own from the colours in its
        // rectangle alone.
        if (picture.exact() || registers_.empty()) {
            return encode_sixel_part(picture, rect, place, terminal.cell, terminal.sixel_registers, allocate_);
        }
        const PicturePart p = picture.part(rect);
        return encoded(to_given_registers(p.colours, rect.width_px, registers_), rect, place, terminal.cell);
    }

    // Sixels are pixels on the screen: erasing it takes them off.
    [[nodiscard]] std::string hide(int /*parts*/) const override { return {}; }
    [[nodiscard]] std::string_view give_back() const override { return {}; }

private:
    std::string encoded(const RegisterPicture& fitted, scaling::Rect rect, const PicturePlace& place,
                        scaling::Size cell) const {
        std::string out;
        codes::append_cursor_move(out, place.row + rect.y / cell.height_px, place.column + rect.x / cell.width_px);
        if (rect.width_px <= 0 || rect.height_px <= 0) return out;
        append_sixel_bands(out, {rect.width_px, rect.height_px, fitted.pixels, fitted.registers}, {}, allocate_);
        return out;
    }

    SixelAllocate allocate_;
    // The registers chosen with the whole picture, while its parts follow.
    std::vector<Rgb> registers_;
};

}  // namespace

std::unique_ptr<PictureProtocol> make_sixel_protocol(SixelAllocate allocate) {
    return std::make_unique<SixelProtocol>(allocate);
}

std::string encode_sixel(const vga::IndexedImage& scaled, const PicturePlace& place) {
    const ScaledPicture picture(scaled, {scaled.width_px, scaled.height_px});
    // The rectangle starts at 0, 0, so the one-pixel cell only serves as a divisor and the cursor
    // goes to the place itself.
    return encode_sixel_part(picture, {0, 0, scaled.width_px, scaled.height_px}, place, {1, 1},
                             default_sixel_registers);
}

}  // namespace torveld::platform::terminal
