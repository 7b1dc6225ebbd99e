// The cells of a grid in the terminal's character set, and the shapes of
// cells the set can draw.
#include <gtest/gtest.h>

#include "pc/charset/cp437.h"
#include "backends/terminal/grid_charset.h"

namespace torveld::platform::terminal {
namespace {

// Grids of UTF-8 glyphs are re-encoded in place by encode_grid, and cell_shapes tells what a set
// can draw. Latin-1 has no half block, so red over blue becomes a space with red as both colours,
// while byte 82 of code page 437, an e with an acute accent, becomes E9 in its old style.
TEST(GridCharset, WithoutHalfBlocksAHalfBlockIsABlankInItsUpperColour) {
    const Rgb red{170, 0, 0};
    const Rgb blue{0, 0, 170};
    CellGrid grid(3, 1);
    grid.at(0, 0) = {charset::cp437_to_utf8(0xDF), {red, blue, false, false}};
    grid.at(0, 1) = {charset::cp437_to_utf8(0x82), {red, blue, false, false}};
    tty::TerminalCharset latin1("ISO-8859-1");
    encode_grid(latin1, grid);
    EXPECT_EQ(grid.at(0, 0), (TerminalCell{" ", {red, red, false, false}}));
    EXPECT_EQ(grid.at(0, 1), (TerminalCell{"\xE9", {red, blue, false, false}}));
    EXPECT_EQ(grid.at(0, 2), TerminalCell{});

    // Code page 437 has the half block, so the cell keeps both colours and its glyph becomes the
    // single byte DF.
    CellGrid kept(1, 1);
    kept.at(0, 0) = {charset::cp437_to_utf8(0xDF), {red, blue, false, false}};
    tty::TerminalCharset cp437("IBM437");
    encode_grid(cp437, kept);
    EXPECT_EQ(kept.at(0, 0), (TerminalCell{"\xDF", {red, blue, false, false}}));
}

TEST(GridCharset, TheCellsShapesAreThoseTheSetCanDraw) {
    struct Case {
        const char* codeset;
        CellShapes shapes;
    };
    // ANSI_X3.4-1968 is a name for plain ASCII, which has no block characters either.
    for (const Case& c : {Case{"UTF-8", CellShapes::quadrants}, Case{"IBM437", CellShapes::halves},
                          Case{"ISO-8859-1", CellShapes::upper_half}, Case{"ANSI_X3.4-1968", CellShapes::upper_half}}) {
        EXPECT_EQ(cell_shapes(tty::TerminalCharset(c.codeset)), c.shapes) << c.codeset;
    }
}

}  // namespace
}  // namespace torveld::platform::terminal
