// A picture's cell in two colours and a shape of quarters: thin lines and
// small marks kept, a cell of one colour exact, the shapes limited to the
// characters the terminal has.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "backends/terminal/cell_chooser.h"

namespace torveld::platform::terminal {
namespace {

// A cell's pixels as rows of hex digits (one colour each), split into its
// four quarters at the middle of each axis.
QuarterCounts counts_of(const std::vector<std::string>& rows) {
    QuarterCounts counts{};
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.front().size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int colour = std::stoi(std::string(1, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]), nullptr, 16);
            const int quarter = (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
            ++counts[static_cast<std::size_t>(quarter)][static_cast<std::size_t>(colour)];
        }
    }
    return counts;
}

struct ChoiceCase {
    const char* name;
    std::vector<std::string> pixels;
    CellShapes shapes;
    CellChoice expected;  // mask, foreground, background
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ChooseCell : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseCell, KeepsWhatTheCellShows) {
    EXPECT_EQ(choose_cell(counts_of(GetParam().pixels), GetParam().shapes), GetParam().expected);
}

// An 8 x 8 cell, as a 640-pixel map shows at 80 columns and 60 rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseCell,
    ::testing::ValuesIn(std::vector<ChoiceCase>{
        {"one_colour_is_exact",
         {"22222222", "22222222", "22222222", "22222222", "22222222", "22222222", "22222222", "22222222"},
         CellShapes::quadrants, {0, 2, 2}},
        {"halves_of_two_colours",
         {"44444444", "44444444", "44444444", "44444444", "11111111", "11111111", "11111111", "11111111"},
         CellShapes::quadrants, {0b0011, 4, 1}},
        // A one-pixel light green line across a green field: 8 of 64
        // pixels, which a choice by majority drops.
        {"thin_horizontal_line_kept",
         {"22222222", "aaaaaaaa", "22222222", "22222222", "22222222", "22222222", "22222222", "22222222"},
         CellShapes::quadrants, {0b0011, 10, 2}},
        {"thin_vertical_line_kept_as_a_side_half",
         {"222222a2", "222222a2", "222222a2", "222222a2", "222222a2", "222222a2", "222222a2", "222222a2"},
         CellShapes::halves, {0b1010, 10, 2}},
        // Without side halves a vertical line shows as a dash in its cells.
        {"thin_vertical_line_with_upper_halves_only_is_a_dash",
         {"222222a2", "222222a2", "222222a2", "222222a2", "222222a2", "222222a2", "222222a2", "222222a2"},
         CellShapes::upper_half, {0b0011, 10, 2}},
        // A line that turns a corner: the quarters it passes through.
        {"corner_of_a_line_in_three_quarters",
         {"22222222", "22222222", "22222222", "2222aaaa", "2222a222", "2222a222", "2222a222", "2222a222"},
         CellShapes::quadrants, {0b1010, 10, 2}},
        // A flag's mark of one pixel in a corner keeps its quarter.
        {"a_single_pixel_mark_keeps_its_quarter",
         {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "0000000c", "00000000"},
         CellShapes::quadrants, {0b1000, 12, 0}},
        {"diagonal_quarters",
         {"44440000", "44440000", "44440000", "44440000", "00004444", "00004444", "00004444", "00004444"},
         CellShapes::quadrants, {0b1001, 4, 0}},
        // Of three colours, the pair that loses least: the line and the
        // field it crosses most of.
        {"a_line_on_a_shore_keeps_the_line",
         {"11111111", "11111111", "11111111", "aaaaaaaa", "22222222", "22222222", "22222222", "22222222"},
         CellShapes::quadrants, {0b0011, 10, 2}},
    }),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(ChooseCell, OnlyTheShapesAllowedAreChosen) {
    const QuarterCounts checker = counts_of({"44440000", "44440000", "00004444", "00004444"});
    for (const CellShapes shapes : {CellShapes::quadrants, CellShapes::halves, CellShapes::upper_half}) {
        const CellChoice c = choose_cell(checker, shapes);
        EXPECT_TRUE(shape_allowed(c.mask, shapes)) << static_cast<int>(c.mask);
        EXPECT_NE(c.mask, 0b1111);
    }
}

struct GlyphCase {
    std::uint8_t mask;
    std::string_view glyph;
    bool swapped;
};

// Each shape and its inverse are one character; the three-quarter shapes
// and the lower and right halves are drawn swapped.
TEST(ShapeGlyph, EveryMaskHasOneCharacterAndReadsBackAsItsMask) {
    const GlyphCase cases[] = {
        {0b0000, " ", false}, {0b0001, "▘", false}, {0b0010, "▝", false}, {0b0011, "▀", false},
        {0b0100, "▖", false}, {0b0101, "▌", false}, {0b0110, "▞", false}, {0b0111, "▗", true},
        {0b1000, "▗", false}, {0b1001, "▚", false}, {0b1010, "▌", true},  {0b1011, "▖", true},
        {0b1100, "▀", true},  {0b1101, "▝", true},  {0b1110, "▘", true},  {0b1111, " ", true},
    };
    for (const GlyphCase& c : cases) {
        const ShapeGlyph g = shape_glyph(c.mask);
        EXPECT_EQ(g.glyph, c.glyph) << static_cast<int>(c.mask);
        EXPECT_EQ(g.swapped, c.swapped) << static_cast<int>(c.mask);
        const int drawn = quarter_mask(g.glyph);
        EXPECT_EQ(g.swapped ? 0b1111 & ~drawn : drawn, c.mask);
    }
    EXPECT_EQ(quarter_mask("x"), -1);
}

}  // namespace
}  // namespace torveld::platform::terminal
