// Turns a frame into the cells a terminal of a given size shows.
//
// Text mode shows its 80 x 25 cells one to one, centred; on a terminal of 24
// rows the last row (which the pages leave blank) is not shown. The graphics
// modes show their pixels as upper-half blocks, two pixel rows per cell,
// each half the colour that covers most of its box of screen pixels; where a text cell still
// holds exactly the glyph that was printed into it, the character itself is
// shown instead, so text stays readable. A terminal smaller than 80 x 24
// shows a short note instead of the frame.
#pragma once

#include "platform/frame.h"
#include "backends/terminal/cell_grid.h"

namespace torveld::platform::terminal {

inline constexpr int min_columns = 80;
inline constexpr int min_rows = 24;

// Whether a terminal of this size can show the pages.
constexpr bool terminal_fits(int columns, int rows) { return columns >= min_columns && rows >= min_rows; }

// The most cells the show draws in: half blocks shown larger than one cell
// a screen pixel across and half a cell down (eight cells a text column,
// 8 x 30 rows for the 4:3 screen) show nothing more. A larger terminal
// keeps the rest blank, and no grid of its size is ever made.
inline constexpr int max_block_scale = 8;
inline constexpr int max_shown_columns = max_block_scale * 80;
inline constexpr int max_shown_rows = max_block_scale * 30;

// The part of a terminal the show draws in, in cells from 0: all of it, or
// max_shown_columns x max_shown_rows cells in its middle.
struct ShownArea {
    int left = 0;
    int top = 0;
    int columns = 0;
    int rows = 0;
    friend bool operator==(const ShownArea&, const ShownArea&) = default;
};

ShownArea shown_area(int terminal_columns, int terminal_rows);

// The blank cells of the shown area, placed on the terminal.
CellGrid blank_screen(int terminal_columns, int terminal_rows);

// Where a picture goes on the terminal, in cells from 0.
struct PictureArea {
    int left = 0;
    int top = 0;
    int columns = 0;
    int rows = 0;
    friend bool operator==(const PictureArea&, const PictureArea&) = default;
};

// The cells a graphics screen with text_columns text columns takes on a
// terminal: text columns map one to one (or two, three... up to
// max_block_scale to one where the terminal has room for a whole multiple),
// and the height keeps the 4:3 shape of the PC's screen as far as the
// terminal's rows allow. Centred.
PictureArea picture_area(int text_columns, int terminal_columns, int terminal_rows);

// The shown area of the terminal for a frame, or the note when the terminal
// is too small; the grid is placed on the terminal (its top and left).
CellGrid compose_screen(const Frame& frame, int terminal_columns, int terminal_rows);

CellGrid compose_text_mode(const Frame& frame, int terminal_columns, int terminal_rows);
CellGrid compose_too_small_note(int terminal_columns, int terminal_rows);

}  // namespace torveld::platform::terminal
