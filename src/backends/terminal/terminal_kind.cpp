/*
 * Decides from the TERM name alone whether the cursor can be placed, and words the refusal for
 * names that fail; no terminfo entry is read.
 */
#include "backends/terminal/terminal_kind.h"

#include <algorithm>
#include <array>

#include "pc/charset/printable_text.h"

namespace torveld::platform::terminal {

namespace {

constexpr std::array<std::string_view, 14> without_cursor_addressing{
    "dumb",    "unknown", "lpr",       "printer", "glasstty", "vanilla", "dialup",
    "arpanet", "network", "ethernet",  "plugboard", "patch",  "switch",  "bot",
};

}  // namespace

// Names are compared whole and by case, so "dumb" is caught by the table and "dumb-emacs-ansi" by
// the prefix, while a name not listed is accepted.
bool can_address_cursor(std::string_view term) {
    if (term.empty() || term.starts_with("dumb-")) return false;
    return std::find(without_cursor_addressing.begin(), without_cursor_addressing.end(), term) ==
           without_cursor_addressing.end();
}

// Does not test the name itself: call it once can_address_cursor has returned false.
std::string cursor_addressing_refusal(std::string_view term) {
    const std::string which = term.empty() ? "TERM is not set, so the terminal may not be able to place the cursor"
                                           : "the terminal type '" + charset::printable_text(term) + "' cannot place the cursor";
    return which + "; the show needs one that can (TERM=xterm, linux, ...), or --display=headless";
}

}  // namespace torveld::platform::terminal
