// The words the show prints, as a reader reads them. The screen notes where
// each character goes; when a wait begins, the display reads off the screen
// what is new since the last wait, as it stands then, in Unicode, for an
// observer (the recorder, the web page) to give as text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/frame.h"

namespace torveld {

// One line of text as it stands on the screen: the characters of a stretch
// of one text row in UTF-8, without the blanks and the frame (shades, blocks,
// box lines) at its ends.
struct TextLine {
    int row = 1;
    int column = 1;  // of its first character
    std::string text;
    friend bool operator==(const TextLine&, const TextLine&) = default;
};

// What the screen holds as text when a wait begins.
struct ShownText {
    // The screen was cleared since the text was last told: the lines told
    // before are gone from it.
    bool new_page = false;
    // Each run of characters printed since then, read as it stands now, in
    // the order the runs were begun. A run is a stretch of one row written in
    // one go or by prints that continue or cover each other.
    std::vector<TextLine> new_lines;
    // Every row that holds text, top to bottom, as it stands.
    std::vector<TextLine> page;
};

// The text of row `row` from `first_column` to `last_column` of the frame as
// it stands, in Unicode by the code page's one table: the cells' characters
// in text mode, the characters printed into the cells in the graphics modes
// (a cell nothing was printed into is a blank). Empty when the stretch holds
// only blanks and frame.
TextLine read_text_line(const platform::Frame& frame, int row, int first_column, int last_column);

// The stretches of the screen that characters were printed into since the
// text was last told. Screen keeps one and tells it of every character it
// puts, every scroll and every clearing.
class TextRecord {
public:
    // Takes, once, the room for as many runs as the largest screen can hold,
    // so that noting a character never allocates: a failure's report is
    // printed when memory may have run out.
    TextRecord();

    void character_put(int row, int column);
    // Rows 2 to bottom_row moved up one row; what was in row 1 is gone.
    void scrolled(int bottom_row);
    // The whole screen is blank.
    void cleared();

    // What the frame holds as text now (ShownText); from then on, only what is
    // printed later is new.
    ShownText take(const platform::Frame& frame);
    // The same fresh start, for a run that nobody watches: nothing is read.
    void forget();

private:
    struct Run {
        int row;
        int first_column;
        int last_column;
    };
    // Joins into `runs_[index]` every later run of its row that it now
    // touches or covers.
    void merge_into(std::size_t index);

    // Runs of one row neither touch nor overlap, so a row of 80 cells holds
    // at most 40 of them; this is room for 80 x 30 runs.
    static constexpr std::size_t max_runs = 80 * 30;
    std::vector<Run> runs_;
    // The screen a run starts on is a new page.
    bool cleared_ = true;
};

}  // namespace torveld
