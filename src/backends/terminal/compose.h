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

#include "scaling/picture_geometry.h"
#include "platform/frame.h"
#include "backends/terminal/cell_grid.h"

namespace torveld::platform::terminal {

inline constexpr int min_columns = 80;
inline constexpr int min_rows = 24;

// The shapes a picture's cell may take, from the characters the terminal
// shows: the quadrant blocks (U+2596-U+259F) beside the halves where the set
// has them; the upper and left half blocks of code page 437; the upper half
// block alone.
enum class CellShapes { quadrants, halves, upper_half };

// How the frames are drawn in cells.
struct CellDrawing {
    // Blinking characters are in their shown phase: the back end blinks them
    // itself, by drawing them as blanks in the other phase.
    bool blink_visible = true;
    CellShapes shapes = CellShapes::quadrants;
    // A cell's size in pixels, as the terminal tells it (CSI 16 t); 0 x 0
    // where it did not: a cell then counts as twice as high as it is wide.
    scaling::Size cell_px;
};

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
// terminal: the largest 4:3 picture the terminal's cells hold, with cells of
// the shape given (1:2 where unknown), but never fewer columns than the
// screen has text columns (so that every character keeps a cell; the
// picture is then flatter than 4:3 on a terminal of few rows), nor more
// than max_block_scale cells to a text column. Centred.
PictureArea picture_area(int text_columns, int terminal_columns, int terminal_rows, scaling::Size cell_px = {});

// The shown area of the terminal for a frame, or the note when the terminal
// is too small; the grid is placed on the terminal (its top and left).
CellGrid compose_screen(const Frame& frame, int terminal_columns, int terminal_rows, const CellDrawing& drawing = {});

CellGrid compose_text_mode(const Frame& frame, int terminal_columns, int terminal_rows, bool blink_visible = true);
CellGrid compose_too_small_note(int terminal_columns, int terminal_rows);

}  // namespace torveld::platform::terminal
