// What the terminal shows for a frame of the graphics modes: half blocks, the
// colour that covers most of each, and intact printed text as characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/vga/colours.h"
#include "backends/terminal/compose.h"
#include "backends/terminal/compose_graphics.h"
#include "services/screen.h"
#include "test_support.h"

namespace torveld::platform::terminal {
namespace {

constexpr std::string_view upper_half = "▀";

Rgb standard(int pc) { return vga::to_rgb(vga::standard_colours[static_cast<std::size_t>(pc)]); }

// The text of one terminal row.
std::string row_text(const CellGrid& grid, int row) {
    std::string text;
    for (int column = 0; column < grid.columns; ++column) text += grid.at(row, column).glyph;
    return text;
}

class GraphicsCompose : public ::testing::Test {
protected:
    GraphicsCompose() { screen.set_screen_mode(12); }
    void fill(int x0, int y0, int x1, int y1, std::uint8_t colour) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) screen.mutable_state().put_pixel(x, y, colour);
        }
        screen.mutable_state().changed();
    }
    [[nodiscard]] const Frame& frame() const { return screen.state().contents; }

    test::RecordingFailure failure;
    Screen screen{failure};
};

TEST_F(GraphicsCompose, PixelsBecomeHalfBlocksAtEightByEightPerHalf) {
    // At 80 x 30 each half block is 8 x 8 pixels of mode 12.
    fill(0, 0, 8, 8, 4);    // upper half of cell (0, 0) red
    fill(8, 8, 16, 16, 1);  // lower half of cell (0, 1) blue
    fill(16, 0, 24, 16, 14);  // both halves of cell (0, 2) yellow
    const CellGrid grid = compose_screen(frame(), 80, 30);
    EXPECT_EQ(grid.at(0, 0), (TerminalCell{upper_half, {standard(4), standard(0), false, false}}));
    EXPECT_EQ(grid.at(0, 1), (TerminalCell{upper_half, {standard(0), standard(1), false, false}}));
    EXPECT_EQ(grid.at(0, 2), (TerminalCell{" ", {standard(14), standard(14), false, false}}));
    EXPECT_EQ(grid.at(1, 0), (TerminalCell{" ", {standard(0), standard(0), false, false}}));
}

// A one-pixel line keeps the quarters it crosses, in its own colour, where
// the colour that covers most of a cell would drop it.
TEST_F(GraphicsCompose, AOnePixelLineKeepsTheQuartersItCrosses) {
    fill(0, 0, 640, 480, 2);
    fill(0, 3, 640, 4, 10);    // across the upper halves of row 0
    fill(13, 16, 14, 32, 10);  // down the right half of cell (1, 1)
    const CellGrid grid = compose_screen(frame(), 80, 30);
    for (int column = 0; column < 80; ++column) {
        ASSERT_EQ(grid.at(0, column), (TerminalCell{upper_half, {standard(10), standard(2), false, false}})) << column;
    }
    EXPECT_EQ(grid.at(1, 1), (TerminalCell{"▌", {standard(2), standard(10), false, false}}));
    EXPECT_EQ(grid.at(1, 2), (TerminalCell{" ", {standard(2), standard(2), false, false}}));
}

TEST_F(GraphicsCompose, HalfBlocksAroundAReportOnAScaledPageHoldOnlyTheSixteenColours) {
    // A report printed over the picture of mode 9 (14-pixel text rows that
    // no terminal row matches), shown at 132 x 43: neither the text cells'
    // blank band nor the picture mixes into a colour of its own.
    screen.set_screen_mode(9);
    fill(0, 0, 640, 350, 2);
    fill(0, 175, 640, 350, 9);
    screen.set_color(15);
    screen.locate(15, 1);
    screen.print_text("File not found in module TORVELD  at address 8A41:002B", false);
    screen.locate(16, 1);
    screen.print_text("Hit any key to return to system", false);
    std::array<Rgb, 16> colours{};
    for (std::uint8_t i = 0; i < 16; ++i) colours[i] = standard(i);
    for (const auto& [columns, rows] : {std::pair{132, 43}, std::pair{80, 24}, std::pair{100, 37}}) {
        const CellGrid grid = compose_screen(frame(), columns, rows);
        for (const TerminalCell& cell : grid.cells) {
            if (cell.style.terminal_default) continue;
            EXPECT_NE(std::find(colours.begin(), colours.end(), cell.style.foreground), colours.end());
            ASSERT_NE(std::find(colours.begin(), colours.end(), cell.style.background), colours.end())
                << columns << " x " << rows;
        }
    }
}

TEST_F(GraphicsCompose, TheWholeScreenIsSampledAtEverySize) {
    // Mode 9 too: the bottom-right pixel reaches the bottom-right cell.
    screen.set_screen_mode(9);
    fill(632, 336, 640, 350, 12);
    // 640 x 240 and 400 x 200: more half cells than the screen has pixels.
    for (const auto& [columns, rows] : {std::pair{80, 24}, std::pair{80, 25}, std::pair{120, 40}, std::pair{160, 60},
                                        std::pair{400, 200}, std::pair{640, 240}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        const CellGrid grid = compose_screen(frame(), columns, rows);
        const PictureArea area = picture_area(80, columns, rows);
        const TerminalCell& corner = grid.at(area.top + area.rows - 1, area.left + area.columns - 1);
        EXPECT_NE(corner.style.background, standard(0));
        EXPECT_EQ(grid.at(area.top, area.left).style.foreground, standard(0));
    }
}

TEST_F(GraphicsCompose, IntactPrintedTextShowsAsCharacters) {
    fill(0, 0, 640, 480, 2);  // a green picture to print over
    screen.set_color(14);
    screen.locate(3, 14);
    screen.print_text("abc", false);
    const CellGrid grid = compose_screen(frame(), 80, 30);
    const CellStyle text_style{standard(14), standard(0), false, false};
    EXPECT_EQ(grid.at(2, 13), (TerminalCell{"a", text_style}));
    EXPECT_EQ(grid.at(2, 14), (TerminalCell{"b", text_style}));
    EXPECT_EQ(grid.at(2, 15), (TerminalCell{"c", text_style}));
    EXPECT_EQ(grid.at(2, 16).style.background, standard(2));
}

TEST_F(GraphicsCompose, TextDrawnOverIsShownAsPixels) {
    screen.set_color(14);
    screen.locate(3, 14);
    screen.print_text("abc", false);
    // A red pixel inside the "b" cell: it no longer holds the glyph alone.
    fill(8 * 14 + 3, 16 * 2 + 15, 8 * 14 + 4, 16 * 2 + 16, 4);
    EXPECT_FALSE(cell_holds_glyph(frame(), 3, 15, 'b', 14));
    EXPECT_TRUE(cell_holds_glyph(frame(), 3, 14, 'a', 14));
    const CellGrid grid = compose_screen(frame(), 80, 30);
    EXPECT_EQ(grid.at(2, 13).glyph, "a");
    EXPECT_NE(grid.at(2, 14).glyph, "b");
    EXPECT_EQ(grid.at(2, 15).glyph, "c");
}

TEST_F(GraphicsCompose, TextOnFewerRowsGoesToTheCellThatHoldsItsMiddle) {
    screen.set_color(15);
    screen.locate(3, 1);
    screen.print_text("row three", false);
    screen.locate(30, 1);
    screen.print_text("row thirty", false);
    // 480 pixels on 25 rows: 19.2 pixels a row. Row 3's middle (y 39) is in
    // terminal row 2, row 30's (y 471) in terminal row 24.
    const CellGrid grid = compose_screen(frame(), 80, 25);
    EXPECT_EQ(row_text(grid, 2).substr(0, 9), "row three");
    EXPECT_EQ(row_text(grid, 24).substr(0, 10), "row thirty");
}

// Text on a picture larger than the screen's text is still text: its
// letters side by side, its lines one under the other, and the rest of the
// cells its text cells cover blanks of colour 0.
TEST_F(GraphicsCompose, TextOnAScaledPictureKeepsItsLettersAndLinesTogether) {
    fill(0, 0, 640, 480, 2);
    screen.set_color(15);
    screen.locate(1, 1);
    screen.print_text("ok", false);
    screen.locate(2, 1);
    screen.print_text("go", false);
    // At 160 x 60 a text cell takes 2 x 2 terminal cells.
    const CellGrid grid = compose_screen(frame(), 160, 60);
    const TerminalCell blank{" ", {standard(0), standard(0), false, false}};
    EXPECT_EQ(row_text(grid, 0).substr(0, 4), "ok  ");
    EXPECT_EQ(row_text(grid, 1).substr(0, 4), "go  ");
    EXPECT_EQ(grid.at(0, 2), blank);
    EXPECT_EQ(grid.at(2, 0), blank);
    EXPECT_EQ(grid.at(3, 3), blank);
    EXPECT_EQ(grid.at(0, 4).style.background, standard(2));
    EXPECT_EQ(grid.at(4, 0).style.background, standard(2));
}

}  // namespace
}  // namespace torveld::platform::terminal

namespace torveld::platform::terminal {
namespace {

class GraphicsText : public GraphicsCompose {};

// Where a text row meets two terminal rows (16-pixel rows on 37 terminal
// rows of 13), the cells around the characters show the band behind the
// text, never bits of its glyphs: thin lines are kept, glyphs are not lines.
TEST_F(GraphicsText, LeavesNoFragmentsOfItsGlyphsAroundIt) {
    fill(0, 0, 640, 480, 2);
    screen.set_color(14);
    screen.locate(5, 10);
    screen.print_text("User Comments on the Map", false);
    const CellGrid grid = compose_screen(frame(), 100, 37);
    int characters = 0;
    for (const TerminalCell& cell : grid.cells) {
        if (cell.glyph.size() == 1 && cell.glyph != " ") {
            ++characters;
            continue;
        }
        // A blank shows its background alone.
        if (cell.glyph != " ") {
            ASSERT_NE(cell.style.foreground, standard(14)) << "a block of the text's colour";
        }
        ASSERT_NE(cell.style.background, standard(14)) << "a block of the text's colour";
    }
    EXPECT_EQ(characters, 20);  // the text less its four spaces
}

}  // namespace
}  // namespace torveld::platform::terminal
