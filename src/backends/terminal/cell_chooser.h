// A picture's cell in two colours and a shape: which of the cell's four
// quarters show the foreground, and which colours the two are.
//
// A cell covers a box of the picture's pixels, often of several colours; a
// terminal shows two. The choice keeps thin lines: a colour's lost pixels
// weigh more the fewer of them the cell holds (each counts 1 / n^1.5 for a
// colour of n pixels), so a one-pixel line across a field (a few pixels of a
// hundred) keeps the quarters it crosses, where a choice by majority would
// lose it, and of a line on a shore between two fields the line is kept.
// Among the pairs of colours present and the shapes the terminal has, the
// choice is the one of the smallest weighted loss; on a tie, the fewest
// pixels lost. A cell of one colour is that colour, exactly.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "backends/terminal/compose.h"

namespace torveld::platform::terminal {

// Quarters in the order upper left, upper right, lower left, lower right;
// bit q of a mask is quarter q.
inline constexpr int quarter_count = 4;

// How many pixels of each of the sixteen colours each quarter holds.
using QuarterCounts = std::array<std::array<int, 16>, quarter_count>;

struct CellChoice {
    std::uint8_t mask = 0;  // the quarters in the foreground
    std::uint8_t foreground = 0;
    std::uint8_t background = 0;
    friend bool operator==(const CellChoice&, const CellChoice&) = default;
};

// The best choice for a cell among the shapes given. The mask returned is
// one shapes allows and never 15 (all foreground is written as 0 with the
// colours alike).
CellChoice choose_cell(const QuarterCounts& counts, CellShapes shapes);

// The character that draws a mask in the foreground over the background, and
// whether the colours must be swapped for it (each shape and its inverse are
// one character: the upper half block draws the lower half swapped).
struct ShapeGlyph {
    std::string_view glyph;
    bool swapped = false;
};
ShapeGlyph shape_glyph(std::uint8_t mask);

// The quarters a character draws in its foreground: the mask shape_glyph
// gives it; -1 for a character that is no block.
int quarter_mask(std::string_view glyph);

// Whether shapes allows a mask.
bool shape_allowed(std::uint8_t mask, CellShapes shapes);

}  // namespace torveld::platform::terminal
