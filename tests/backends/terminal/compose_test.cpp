// What the terminal shows for a text-mode frame, cell by cell, where a
// picture goes on a larger terminal, and the note for a terminal that is too
// small.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "pc/vga/colours.h"
#include "backends/terminal/compose.h"
#include "services/screen.h"
#include "test_support.h"

namespace torveld::platform::terminal {
namespace {

// Text is printed into a Screen, its frame goes to compose_screen with a terminal size, and the
// cells that come back are compared with glyphs and styles worked out by hand. The fixture's tests
// share one prepared page and differ in the size they ask for and the cells they look at. The
// table tests check the placing arithmetic through picture_area and shown_area, then compose at
// extreme sizes to see that the grid stays bounded. Screen positions count from 1 and grid
// positions from 0, so locate(4, 11) is read back as grid.at(3, 10).
Rgb standard(int pc) { return vga::to_rgb(vga::standard_colours[static_cast<std::size_t>(pc)]); }

// The text of one terminal row.
std::string row_text(const CellGrid& grid, int row) {
    std::string text;
    for (int column = 0; column < grid.columns; ++column) text += grid.at(row, column).glyph;
    return text;
}

class TextModeCompose : public ::testing::Test {
protected:
    // The tests rely on these exact positions and colours. Clearing comes after the first
    // set_color so that the blanks take 11 on 1, and it must come before the printing, which it
    // would wipe out. Rows 24 and 25 hold different text so that a test can tell which of them is
    // the last one shown.
    TextModeCompose() {
        screen.set_color(11, 1);
        screen.clear_screen();
        screen.locate(4, 11);
        screen.set_color(14, 4);
        screen.print_text("Iron", false);
        screen.locate(19, 11);
        screen.set_color(31, 12);
        screen.print_text("BONUS!", false);
        screen.locate(24, 1);
        screen.set_color(7, 0);
        screen.print_text("\xb1\xfb", false);
        screen.locate(25, 1);
        screen.print_text("last", false);
    }
    [[nodiscard]] const Frame& frame() const { return screen.state().contents; }

    // Must stay declared before the screen, which is constructed from it: members are built in the
    // order of declaration.
    test::RecordingFailure failure;
    Screen screen{failure};
};

TEST_F(TextModeCompose, CellsKeepTheirCharactersAndColours) {
    const CellGrid grid = compose_screen(frame(), 80, 25);
    ASSERT_EQ(grid.columns, 80);
    ASSERT_EQ(grid.rows, 25);
    const TerminalCell& i = grid.at(3, 10);
    EXPECT_EQ(i.glyph, "I");
    EXPECT_EQ(i.style, (CellStyle{standard(14), standard(4), false, false}));
    // Blanks of the cleared screen: light cyan on blue.
    EXPECT_EQ(grid.at(0, 0), (TerminalCell{" ", {standard(11), standard(1), false, false}}));
    EXPECT_EQ(row_text(grid, 24).substr(0, 4), "last");
    // Bytes B1 and FB of code page 437 are the shade and the root sign; the space after them is a
    // blank cell of the same row.
    EXPECT_TRUE(row_text(grid, 23).starts_with("▒√ "));
}

TEST_F(TextModeCompose, ForegroundsFrom16BlinkAndBackgroundsAbove7ShowAsTheirLowerHalf) {
    const CellGrid grid = compose_screen(frame(), 80, 25);
    const TerminalCell& b = grid.at(18, 10);
    EXPECT_EQ(b.glyph, "B");
    // The text was printed with 31 on 12: 31 is 16 + 15, so colour 15 with blinking set, and 12 is
    // 8 + 4, so background 4.
    EXPECT_EQ(b.style, (CellStyle{standard(15), standard(4), true, false}));
}

TEST_F(TextModeCompose, TwentyFourRowsLeaveOutTheLastRow) {
    const CellGrid grid = compose_screen(frame(), 80, 24);
    ASSERT_EQ(grid.rows, 24);
    EXPECT_EQ(grid.at(3, 10).glyph, "I");
    // Row 24 of the page still ends the grid, so row 25 with "last" is cut off and nothing scrolls
    // up to make room for it.
    EXPECT_TRUE(row_text(grid, 23).starts_with("▒√ "));
}

TEST_F(TextModeCompose, ALargerTerminalShowsTheScreenCentred) {
    const CellGrid grid = compose_screen(frame(), 100, 31);
    // The margins are (100 - 80) / 2 = 10 columns and (31 - 25) / 2 = 3 rows, added here to the
    // letter's own place (3, 10).
    EXPECT_EQ(grid.at(3 + 3, 10 + 10).glyph, "I");
    EXPECT_EQ(grid.at(0, 0), TerminalCell{});  // the margin in the terminal's own colours
    EXPECT_EQ(grid.at(3, 9), TerminalCell{});
    // The page's top-left cell, right beside the margin cell checked above: together they pin the
    // left edge to column 10.
    EXPECT_EQ(grid.at(3, 10).style.background, standard(1));
}

TEST(Compose, ATerminalTooSmallShowsTheNote) {
    const Frame frame;
    // One column too few, one row too few, and both at once.
    for (const auto& [columns, rows] : {std::pair{79, 25}, std::pair{80, 23}, std::pair{40, 10}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        const CellGrid grid = compose_screen(frame, columns, rows);
        ASSERT_EQ(grid.columns, columns);
        ASSERT_EQ(grid.rows, rows);
        // The note is two lines, centred as a pair: 25 rows put its first line in row 11, 10 rows
        // in row 4.
        const int top = (rows - 2) / 2;
        EXPECT_NE(row_text(grid, top).find("Terminal too small"), std::string::npos);
        EXPECT_NE(row_text(grid, top + 1).find("80 x 24"), std::string::npos);
        EXPECT_EQ(grid.at(top, 0), TerminalCell{});
    }
    // Too narrow even for the note: cut, never past the edge.
    const CellGrid tiny = compose_too_small_note(5, 1);
    EXPECT_EQ(row_text(tiny, 0), "Termi");
    // A terminal of no size gives an empty grid, not a failure.
    EXPECT_EQ(compose_too_small_note(0, 0).cells.size(), 0u);
}

// The expected area is written as left, top, columns, rows: {0, 10, 80, 30} starts ten rows down.
struct AreaCase {
    const char* name;
    int columns;
    int rows;
    scaling::Size cell_px;  // 0 x 0: the terminal did not tell
    PictureArea area;
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class PictureAreaOfCells : public ::testing::TestWithParam<AreaCase> {};

// The largest 4:3 the cells hold, in cells of the shape the terminal told
// (1:2 where it did not), never fewer columns than the text's 80.
TEST_P(PictureAreaOfCells, IsTheLargestFourByThreeThatFits) {
    const AreaCase& c = GetParam();
    EXPECT_EQ(picture_area(80, c.columns, c.rows, c.cell_px), c.area);
}

// With 1:2 cells a 4:3 picture needs 8/3 columns for each row: 37 rows ask for 98.67, taken as 98,
// which leaves one column on each side of 100. At 80 x 24 the ratio would give 64 columns, so the
// minimum of 80 decides instead. Told cells change the result: 80 rows of 10 x 10 pixels are 800
// pixels high and 1066 wide, hence 106 columns.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureAreaOfCells,
    ::testing::ValuesIn(std::vector<AreaCase>{
        {"at_80x24_every_column_and_row", 80, 24, {}, {0, 0, 80, 24}},
        {"at_80x25", 80, 25, {}, {0, 0, 80, 25}},
        {"at_80x30_exact", 80, 30, {}, {0, 0, 80, 30}},
        {"at_80x50_centred_down", 80, 50, {}, {0, 10, 80, 30}},
        {"at_100x37", 100, 37, {}, {1, 0, 98, 37}},
        {"at_100x40_all_columns", 100, 40, {}, {0, 1, 100, 38}},
        {"at_200x50", 200, 50, {}, {33, 0, 133, 50}},
        {"at_160x60_exact", 160, 60, {}, {0, 0, 160, 60}},
        {"at_250x80", 250, 80, {}, {18, 0, 213, 80}},
        {"at_100x37_cells_10x22", 100, 37, {10, 22}, {0, 1, 100, 34}},
        {"at_250x80_cells_9x20", 250, 80, {9, 20}, {6, 0, 237, 80}},
        {"at_250x80_square_cells", 250, 80, {10, 10}, {72, 0, 106, 80}},
    }),
    [](const ::testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torveld::platform::terminal

namespace torveld::platform::terminal {
namespace {

struct HugeCase {
    const char* name;
    int columns;
    int rows;
    ShownArea area;
};

void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }

class HugeTerminal : public ::testing::TestWithParam<HugeCase> {};

// Sizes that overflowed an int or took gigabytes: only the cells the show
// draws in are made, in the terminal's middle.
TEST_P(HugeTerminal, OnlyTheCellsTheShowUsesAreMadeInItsMiddle) {
    const HugeCase& c = GetParam();
    EXPECT_EQ(shown_area(c.columns, c.rows), c.area);
    test::RecordingFailure failure;
    Screen screen(failure);
    // Mode 0 goes through the text composition and mode 12 through the graphics one; both must
    // respect the same limits.
    for (const int mode : {0, 12}) {
        screen.set_screen_mode(mode);
        screen.print_text("x", false);
        const CellGrid grid = compose_screen(screen.state().contents, c.columns, c.rows);
        EXPECT_LE(grid.columns, max_shown_columns);
        EXPECT_LE(grid.rows, max_shown_rows);
        EXPECT_EQ(grid.cells.size(), static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows));
        // 65535 x 10 is too short and gets the note, so for it just the upper limits and the cell
        // count are checked.
        if (terminal_fits(c.columns, c.rows)) {
            EXPECT_EQ(grid.columns, c.area.columns) << "mode " << mode;
            EXPECT_EQ(grid.rows, c.area.rows) << "mode " << mode;
            EXPECT_EQ(grid.top, c.area.top) << "mode " << mode;
            EXPECT_EQ(grid.left, c.area.left) << "mode " << mode;
        }
    }
    const CellGrid blank = blank_screen(c.columns, c.rows);
    EXPECT_EQ(blank.columns * blank.rows, c.area.columns * c.area.rows);
}

// The area is again left, top, columns, rows. For 65535 x 65535 the left is (65535 - 640) / 2 =
// 32447 and the top (65535 - 240) / 2 = 32647, both rounded down.
INSTANTIATE_TEST_SUITE_P(
    Cases, HugeTerminal,
    ::testing::ValuesIn(std::vector<HugeCase>{
        {"common", 100, 37, {0, 0, 100, 37}},
        {"the largest shown whole", 640, 240, {0, 0, 640, 240}},
        {"65535 x 65535", 65535, 65535, {32447, 32647, 640, 240}},
        {"30000 x 24", 30000, 24, {14680, 0, 640, 24}},
        {"10000 x 10000", 10000, 10000, {4680, 4880, 640, 240}},
        // Too short for the show: the note, in a bounded grid.
        {"65535 x 10", 65535, 10, {32447, 0, 640, 10}},
    }),
    [](const ::testing::TestParamInfo<HugeCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "30000 x 24"
        // becomes "30000_x_24". The names must still differ from each other after this.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast matters because isalnum is undefined for a negative char.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// Eight cells for each of 80 text columns make 640, and 640 columns of 1:2 cells need 240 rows. Of
// 250 rows the ten left over are split, five above.
TEST(PictureArea, HalfBlocksAreAtMostEightCellsATextColumn) {
    EXPECT_EQ(picture_area(80, 640, 240), (PictureArea{0, 0, 640, 240}));
    EXPECT_EQ(picture_area(80, 640, 250), (PictureArea{0, 5, 640, 240}));
}

}  // namespace
}  // namespace torveld::platform::terminal
