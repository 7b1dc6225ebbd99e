// What the terminal can show beyond characters, learnt by asking it at start:
// what it is, whether it draws sixel pictures or kitty graphics, how large
// its cells are in pixels, and how many sixel colours and how large a sixel
// picture it takes.
//
// The questions go out in rounds, each ended by the primary device
// attributes (DA1), which every terminal of the VT100 family answers;
// answers arrive in the order asked, so once a round's DA1 answer is in,
// every answer of that round is in. The first round asks only what any
// terminal or multiplexer reads and drops when it does not know it (control
// sequences): what the terminal is (XTVERSION) and its text area's and cell's
// size in pixels. The answers then decide the rest (follow_up_questions):
// the sixel questions only where DA1 lists sixels, the kitty query only where
// the terminal names itself as one that understands it (a multiplexer that
// does not would show it as a title). Inside tmux the outer terminal is asked
// the same rounds through tmux's passthrough; it answers only where
// `allow-passthrough` is on, and the pictures then go the same way. A
// terminal that answers nothing is given up after query_timeout_ms. The
// answers reach the back end through the key parser (KeySequenceParser's
// reports), never the show as keys.
#pragma once

#include <string>
#include <string_view>

#include "backends/terminal/graphics_choice.h"
#include "scaling/picture_geometry.h"

namespace torveld::platform::terminal {

// The first round: XTVERSION, the text area's and a cell's size in pixels
// (CSI 14 t, CSI 16 t), and DA1 last.
inline constexpr std::string_view first_questions =
    "\x1b[>0q"
    "\x1b[14t\x1b[16t"
    "\x1b[c";
// The kitty graphics query: a one-pixel picture that is only checked, never kept.
inline constexpr std::string_view kitty_query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// For a terminal whose DA1 lists sixels: the number of its colour registers
// and its largest sixel picture (XTSMGRAPHICS).
inline constexpr std::string_view sixel_questions =
    "\x1b[?1;1;0S"
    "\x1b[?2;1;0S";
inline constexpr std::string_view device_attributes_query = "\x1b[c";

inline constexpr int query_timeout_ms = 200;

enum class Multiplexer { none, tmux, screen };

// What the environment says before anything is asked.
struct TerminalHints {
    Multiplexer multiplexer = Multiplexer::none;  // from TMUX, STY and TERM
    bool kitty_term = false;                      // TERM=xterm-kitty
    // --graphics=kitty: the kitty query is asked of any terminal that is no
    // multiplexer, to tell whether the choice can be shown.
    bool kitty_chosen = false;
};

// From TMUX, STY and TERM (null where unset) and the choice on the command line.
TerminalHints terminal_hints(const char* tmux, const char* sty, const char* term, GraphicsChoice choice);

struct TerminalCapabilities {
    TerminalHints hints;
    enum class Round { first, follow_up, outer_first, outer_follow_up, done };
    Round round = Round::first;
    bool answered = false;  // every round asked was answered
    // What the terminal named itself (XTVERSION), e.g. "XTerm(379)" or
    // "tmux 3.3a"; empty where it did not.
    std::string version;
    // The multiplexer the show runs in, from the hints and the answers.
    Multiplexer multiplexer = Multiplexer::none;
    // Inside tmux, the terminal outside answered through its passthrough:
    // the answers below are that terminal's, and pictures go to it.
    bool passthrough = false;
    bool kitty_asked = false;  // the kitty query was sent
    // The answers of the terminal the pictures go to.
    bool sixel = false;     // DA1 lists 4
    // The sixel colour registers (XTSMGRAPHICS); 0 where the terminal did not tell.
    int sixel_registers = 0;
    bool kitty = false;     // the kitty query was answered OK
    // In pixels; 0 x 0 where the terminal did not tell.
    scaling::Size cell;       // one character cell (CSI 16 t)
    scaling::Size area;       // the text area (CSI 14 t)
    scaling::Size sixel_max;  // the largest sixel picture (XTSMGRAPHICS)
};

// The questions of the first round, the hints kept for the answers.
std::string first_round(TerminalCapabilities& capabilities, const TerminalHints& hints);

// Takes in one answer (a whole control sequence or string, as the key parser
// hands it out); answers to other questions are ignored. Returns the
// questions the answer calls for, which the caller sends at once (the next
// round after a DA1), or an empty string.
std::string take_answer(std::string_view answer, TerminalCapabilities& capabilities);

// The questions asked of a terminal once its first round is in, DA1 last;
// empty when there are none. Every question that a terminal which does not
// know it might show (a string: DCS, APC) belongs here, asked only where the
// first round's answers say it is understood.
std::string follow_up_questions(const TerminalCapabilities& capabilities);

// `bytes` wrapped for tmux's passthrough: one DCS "tmux;" string, each ESC
// in them doubled.
std::string tmux_passthrough(std::string_view bytes);

// Whether the terminal must be asked at all: not for text cells chosen.
bool needs_query(GraphicsChoice choice);

// What the graphics pages are shown as (kitty, sixel or blocks): a kind
// chosen, unless the answers rule it out; else the best the answers allow.
GraphicsChoice pick_protocol(GraphicsChoice choice, const TerminalCapabilities& capabilities);

// What to tell the user when a kind of picture was chosen that the answers
// rule out (it is then drawn in text cells); empty when they do not.
std::string forced_choice_warning(GraphicsChoice choice, const TerminalCapabilities& capabilities);

}  // namespace torveld::platform::terminal
