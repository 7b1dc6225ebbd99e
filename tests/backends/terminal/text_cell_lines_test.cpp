// The map in text cells, as a terminal without pictures shows it: the share
// of its fine light green lines (the frame, the borders, the rivers) kept in
// place at common grid sizes, and its printed texts legible as terminal text
// at a large grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cell_readback.h"
#include "backends/terminal/compose.h"
#include "presentation/presentation.h"
#include "services/colour_numbers.h"
#include "test_support.h"

namespace torveld::platform::terminal {
namespace {

const Frame& map_with_flags() {
    static const Frame frame = [] {
        test::HeadlessRun run;
        draw_map_picture(run.services);
        draw_flag_markers(run.services);
        return run.services.screen.state().contents;
    }();
    return frame;
}

struct GridCase {
    const char* name;
    int columns;
    int rows;
    CellShapes shapes;
    double least_kept;  // the share of light green pixels shown in place
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class MapLinesInCells : public ::testing::TestWithParam<GridCase> {};

TEST_P(MapLinesInCells, KeepMostOfTheLightGreenLinesInPlace) {
    const GridCase& c = GetParam();
    CellDrawing drawing;
    drawing.shapes = c.shapes;
    const CellGrid grid = compose_screen(map_with_flags(), c.columns, c.rows, drawing);
    const PictureArea area = picture_area(80, c.columns, c.rows);
    const double kept = test::share_kept_in_place(map_with_flags(), colour::light_green, grid, area);
    EXPECT_GE(kept, c.least_kept) << "kept " << kept;
}

// The colour that covers most of each half block kept 2 % at 100 x 37;
// measured now: 80 %, 78 %, 80 %, 68 % with quadrants, 75 % with the four
// halves, 67 % with the upper half alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapLinesInCells,
    ::testing::ValuesIn(std::vector<GridCase>{
        {"quadrants_80x25", 80, 25, CellShapes::quadrants, 0.78},
        {"quadrants_100x37", 100, 37, CellShapes::quadrants, 0.75},
        {"quadrants_160x60", 160, 60, CellShapes::quadrants, 0.78},
        {"quadrants_250x80", 250, 80, CellShapes::quadrants, 0.65},
        {"halves_100x37", 100, 37, CellShapes::halves, 0.72},
        {"upper_halves_100x37", 100, 37, CellShapes::upper_half, 0.63},
    }),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torveld::platform::terminal

namespace torveld::platform::terminal {
namespace {

std::string row_text(const CellGrid& grid, int row) {
    std::string text;
    for (int column = 0; column < grid.columns; ++column) text += grid.at(row, column).glyph;
    return text;
}

// The cell where a text of one-byte characters starts in a row, in adjacent
// cells; -1 where it is not there whole.
int column_of(const CellGrid& grid, int row, std::string_view text) {
    for (int start = 0; start + static_cast<int>(text.size()) <= grid.columns; ++start) {
        bool all = true;
        for (std::size_t i = 0; i < text.size() && all; ++i) {
            all = grid.at(row, start + static_cast<int>(i)).glyph == text.substr(i, 1);
        }
        if (all) return start;
    }
    return -1;
}

// At 250 x 80 a text cell covers 2.7 x 2.7 cells: the comment's letters
// still stand side by side and its lines one under the other.
TEST(MapTextInCells, StaysLegibleTerminalTextAt250x80) {
    test::HeadlessRun run;
    draw_map_picture(run.services);
    Screen& screen = run.services.screen;
    screen.set_color(colour::yellow);
    const std::vector<std::string> lines = {"\"The best game of its kind", "I have played in years.\""};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        screen.locate(20 + static_cast<int>(i), 12);
        screen.print_text(lines[i], false);
    }
    const CellGrid grid = compose_screen(screen.state().contents, 250, 80);
    int first_row = -1;
    for (int row = 0; row < grid.rows && first_row < 0; ++row) {
        if (column_of(grid, row, lines[0]) >= 0) first_row = row;
    }
    ASSERT_GE(first_row, 0) << "the first line is not in any row as it was printed";
    ASSERT_LT(first_row + 1, grid.rows);
    EXPECT_EQ(column_of(grid, first_row, lines[0]), column_of(grid, first_row + 1, lines[1]))
        << "row " << first_row + 1 << ": " << row_text(grid, first_row + 1);
}

}  // namespace
}  // namespace torveld::platform::terminal
