// Pictures on the Linux console's eight backgrounds: bright lower halves are
// turned into foregrounds wherever the cell allows.
#include <gtest/gtest.h>

#include "pc/charset/cp437.h"
#include "pc/vga/colours.h"
#include "backends/terminal/eight_backgrounds.h"

namespace torveld::platform::terminal {
namespace {

// Each case puts one cell into a grid, lets fit_to_eight_backgrounds change it in place and
// compares the result. Colours 0 to 7 can be backgrounds there and 8 to 15 cannot, so the cases
// pair dark and bright halves in each arrangement, with text and the terminal's own colours as
// cells that must come through unchanged.
Rgb standard(int pc) { return vga::to_rgb(vga::standard_colours[static_cast<std::size_t>(pc)]); }

TEST(EightBackgrounds, BrightBackgroundsBecomeForegrounds) {
    // In code page 437 these three bytes are the upper half, lower half and full block.
    const std::string_view upper = charset::cp437_to_utf8(0xDF);
    const std::string_view lower = charset::cp437_to_utf8(0xDC);
    const std::string_view full = charset::cp437_to_utf8(0xDB);
    struct Case {
        const char* name;
        TerminalCell in;
        TerminalCell out;
    };
    // Swapping the colours together with the half keeps the picture: 1 above 14 as an upper half
    // looks the same as 14 below 1 as a lower half. With 9 over 14 a swap would still leave a
    // bright background, and a letter has no mirrored glyph to swap to.
    const Case cases[] = {
        {"dark_over_bright_turns_round", {upper, {standard(1), standard(14), false, false}},
         {lower, {standard(14), standard(1), false, false}}},
        {"bright_blank_is_a_full_block", {" ", {standard(12), standard(12), false, false}},
         {full, {standard(12), standard(12), false, false}}},
        {"dark_below_stays", {upper, {standard(14), standard(1), false, false}},
         {upper, {standard(14), standard(1), false, false}}},
        {"both_bright_stays", {upper, {standard(9), standard(14), false, false}},
         {upper, {standard(9), standard(14), false, false}}},
        {"dark_blank_stays", {" ", {standard(4), standard(4), false, false}},
         {" ", {standard(4), standard(4), false, false}}},
        {"text_stays", {charset::cp437_to_utf8('A'), {standard(15), standard(9), false, false}},
         {charset::cp437_to_utf8('A'), {standard(15), standard(9), false, false}}},
        {"terminal_colours_stay", {" ", terminal_default_style}, {" ", terminal_default_style}},
    };
    for (const Case& c : cases) {
        CellGrid grid(1, 1);
        grid.at(0, 0) = c.in;
        fit_to_eight_backgrounds(grid);
        EXPECT_EQ(grid.at(0, 0), c.out) << c.name;
    }
}

}  // namespace
}  // namespace torveld::platform::terminal
