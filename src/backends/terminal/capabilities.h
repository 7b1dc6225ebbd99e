// What the terminal can show beyond characters, learnt by asking it at start:
// whether it draws sixel pictures or kitty graphics, how large its cells are
// in pixels, and how many sixel colours and how large a sixel picture it takes.
//
// The questions go out together and end with the primary device attributes
// (DA1), which every terminal of the VT100 family answers; answers arrive in
// the order asked, so once DA1's answer is in, every answer to them is in.
// Only a terminal whose DA1 lists sixels is then asked the sixel questions,
// which others cannot parse (kitty logs an error for each), again ended by
// DA1. A terminal that answers nothing is given up after query_timeout_ms.
// The answers reach the back end through the key parser (KeySequenceParser's
// reports), never the show as keys.
#pragma once

#include <string>
#include <string_view>

#include "scaling/picture_geometry.h"

namespace torveld::platform::terminal {

// How the graphics modes are shown: `automatic` picks the best the terminal
// has (kitty graphics, else sixel, else half blocks).
enum class GraphicsChoice { automatic, kitty, sixel, blocks };

enum class PictureProtocol { blocks, kitty, sixel };

// The kitty graphics query (a one-pixel picture that is only checked, never
// kept), the text area's and a cell's size in pixels (CSI 14 t, CSI 16 t),
// and DA1 last.
inline constexpr std::string_view capability_query =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[14t\x1b[16t"
    "\x1b[c";

// For a terminal whose DA1 lists sixels: the number of its colour registers
// and its largest sixel picture (XTSMGRAPHICS), and DA1 again.
inline constexpr std::string_view sixel_query =
    "\x1b[?1;1;0S"
    "\x1b[?2;1;0S"
    "\x1b[c";

inline constexpr int query_timeout_ms = 200;

struct TerminalCapabilities {
    bool answered = false;  // every answer to the questions asked came
    bool sixel = false;     // DA1 lists 4
    // The sixel questions were asked: the next DA1 ends their answers.
    bool sixel_asked = false;
    // The sixel colour registers (XTSMGRAPHICS); 0 where the terminal did not tell.
    int sixel_registers = 0;
    bool kitty = false;     // the kitty query was answered OK
    // In pixels; 0 x 0 where the terminal did not tell.
    scaling::Size cell;       // one character cell (CSI 16 t)
    scaling::Size area;       // the text area (CSI 14 t)
    scaling::Size sixel_max;  // the largest sixel picture (XTSMGRAPHICS)
};

// Takes in one answer (a whole control sequence or string, as the key parser
// hands it out); answers to other questions are ignored. Returns the
// questions the answer calls for, which the caller sends at once (the sixel
// questions after a DA1 that lists sixels), or an empty view.
std::string_view take_answer(std::string_view answer, TerminalCapabilities& capabilities);

// Whether the show runs inside tmux or screen, which pass no pictures on by
// default: from TMUX, STY and TERM (null where unset).
bool inside_multiplexer(const char* tmux, const char* sty, const char* term);

// Whether the terminal must be asked at all: not for half blocks, chosen or
// picked because of a multiplexer.
bool needs_query(GraphicsChoice choice, bool multiplexer);

PictureProtocol pick_protocol(GraphicsChoice choice, const TerminalCapabilities& capabilities, bool multiplexer);

// What to tell the user when a kind of picture was chosen that the terminal's
// answers say it cannot show (its pages would stay blank); empty when they
// do not say so, or said nothing.
std::string forced_choice_warning(GraphicsChoice choice, const TerminalCapabilities& capabilities, bool multiplexer);

}  // namespace torveld::platform::terminal
