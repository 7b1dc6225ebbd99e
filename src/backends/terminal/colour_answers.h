// How many colours the terminal takes, learnt by asking it rather than only
// from COLORTERM and TERM, which ssh, sudo and many desktops do not pass on
// or set to a name of eight colours.
//
// Two ways of asking, each answered by a different family of terminals:
//   - DECRQSS of the SGR state after a direct colour background was set: a
//     terminal that keeps 24-bit colours reports the colour back as it was
//     set (1, 2, 3), one that maps it to a palette reports the palette index;
//   - XTGETTCAP of the terminfo capability `colors` (how many), answered
//     from the terminal's own entry; `RGB` and `Tc` (direct colour) are
//     taken too where a terminal tells them.
// The questions are strings (DCS) that a terminal which does not know them
// reads to their end and drops; the answers are strings too, which the key
// parser hands out whole as answers, never as keys.
#pragma once

#include <string_view>

#include "backends/terminal/sgr_colour.h"

namespace torveld::platform::terminal {

// A background of 1, 2, 3 set and asked back, the attributes reset, then
// `colors` asked. `RGB` and `Tc` are read where a terminal tells them but not
// asked: kitty, which answers the first question, logs each as a parse error.
inline constexpr std::string_view colour_query =
    "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"
    "\x1bP+q636F6C6F7273\x1b\\";

// The cell's size in pixels (CSI 16 t), asked beside the colours where no
// other question is (text cells chosen), for the picture's shape.
inline constexpr std::string_view cell_size_query = "\x1b[16t";

struct ColourAnswers {
    bool direct = false;  // the direct colour came back, or RGB or Tc is set
    int colours = 0;      // the terminfo `colors`; 0 where not told
    friend bool operator==(const ColourAnswers&, const ColourAnswers&) = default;
};

// Takes in one answer, as the key parser hands it out; answers to other
// questions are left alone.
void take_colour_answer(std::string_view answer, ColourAnswers& answers);

// The depth to use, from the one the environment gives and the answers: 24
// bits where the terminal said it takes them, the 256-colour palette where
// it said it has 256 colours or more, else the environment's (the Linux
// console keeps its own whatever is said).
ColourDepth answered_colour_depth(ColourDepth from_environment, const ColourAnswers& answers);

}  // namespace torveld::platform::terminal
