/*
 * Redraws cells so that a bright colour lands in the foreground, where a limit of eight background
 * colours does not touch it. fit_to_eight_backgrounds walks the grid once and changes in place the
 * cells it can turn round without altering the picture.
 */
#include "backends/terminal/eight_backgrounds.h"

#include "pc/charset/cp437.h"
#include "backends/terminal/sgr_colour.h"

namespace torveld::platform::terminal {

namespace {

using charset::full_block_code;
using charset::lower_half_block_code;
using charset::upper_half_block_code;
constexpr std::uint8_t bright_bit = 8;
constexpr std::uint8_t left_half_block_code = 0xDD;
constexpr std::uint8_t right_half_block_code = 0xDE;

bool is_bright(Rgb colour) { return (nearest_pc_colour(colour) & bright_bit) != 0; }

}  // namespace

void fit_to_eight_backgrounds(CellGrid& grid) {
    const std::string_view upper_half = charset::cp437_to_utf8(upper_half_block_code);
    const std::string_view left_half = charset::cp437_to_utf8(left_half_block_code);
    for (TerminalCell& cell : grid.cells) {
        CellStyle& style = cell.style;
        if (style.terminal_default || !is_bright(style.background)) continue;
        if (cell.glyph == " ") {
            cell.glyph = charset::cp437_to_utf8(full_block_code);
            // A full block is painted in the foreground, so the bright colour has to move there.
            style.foreground = style.background;
        } else if (cell.glyph == upper_half && !is_bright(style.foreground)) {
            // Colour 1 above 12 becomes a lower half of 12 on 1, the same picture. Two bright
            // halves would only trade places, so they are left.
            cell.glyph = charset::cp437_to_utf8(lower_half_block_code);
            std::swap(style.foreground, style.background);
        } else if (cell.glyph == left_half && !is_bright(style.foreground)) {
            cell.glyph = charset::cp437_to_utf8(right_half_block_code);
            std::swap(style.foreground, style.background);
        }
    }
}

}  // namespace torveld::platform::terminal
