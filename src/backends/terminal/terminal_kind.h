// Which terminals the show can draw on: every one that places the cursor
// anywhere on the screen (the ANSI and xterm family, the Linux console,
// screen and tmux), which is every TERM except those that name a terminal
// without cursor addressing:
//   - TERM unset or empty;
//   - "dumb" and the names beginning "dumb-" (Emacs's dumb-emacs-ansi);
//   - terminfo's generic types of no known terminal, which have no cursor
//     addressing either: unknown, lpr, printer, glasstty, vanilla, dialup,
//     arpanet, network, ethernet, plugboard, patch, switch, bot.
// Such a terminal is refused before anything is written to it.
#pragma once

#include <string>
#include <string_view>

namespace torveld::platform::terminal {

bool can_address_cursor(std::string_view term);

// Why the show cannot run on such a terminal, for the user.
std::string cursor_addressing_refusal(std::string_view term);

}  // namespace torveld::platform::terminal
