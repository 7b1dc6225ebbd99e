// The control sequences the terminal back end sends (ECMA-48 and the xterm
// private modes that every common terminal understands).
#pragma once

#include <string>
#include <string_view>

namespace torveld::tty::codes {

inline constexpr std::string_view alternate_screen_on = "\x1b[?1049h";
inline constexpr std::string_view alternate_screen_off = "\x1b[?1049l";
inline constexpr std::string_view cursor_hidden = "\x1b[?25l";
inline constexpr std::string_view cursor_shown = "\x1b[?25h";
inline constexpr std::string_view autowrap_off = "\x1b[?7l";
inline constexpr std::string_view autowrap_on = "\x1b[?7h";
inline constexpr std::string_view synchronized_begin = "\x1b[?2026h";
inline constexpr std::string_view synchronized_end = "\x1b[?2026l";
inline constexpr std::string_view attributes_reset = "\x1b[0m";
inline constexpr std::string_view erase_screen = "\x1b[2J";
// CAN ends any control sequence a write cut short, so what follows is read
// from a clean state.
inline constexpr std::string_view cancel_sequence = "\x18";

// Taking the terminal over: the alternate screen, no cursor, no wrapping at
// the right margin (so writing the last column never scrolls).
inline constexpr std::string_view take_over = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";

// Moves the cursor to a cell, row and column from 0 (CUP counts from 1).
inline void append_cursor_move(std::string& out, int row, int column) {
    out += "\x1b[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(column + 1);
    out += 'H';
}

// Giving it back, in every mode we changed: usable from a signal handler.
// Every update is written whole, and ends the synchronized output it begins,
// so none is left to end here.
inline constexpr std::string_view give_back = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// What a write cut short by a signal may have left begun: a control
// sequence (CAN ends it) and a synchronized update.
inline constexpr std::string_view end_cut_write = "\x18\x1b[?2026l";

}  // namespace torveld::tty::codes
