// Which terminal types the show draws on: every one with cursor addressing,
// none without.
#include <gtest/gtest.h>

#include "backends/terminal/terminal_kind.h"

namespace torveld::platform::terminal {
namespace {

TEST(TerminalKind, TerminalsWithCursorAddressing) {
    // The name "dumbbell" begins with "dumb" yet must be accepted, so a bare prefix match on the
    // refused names would fail here.
    for (const char* term : {"xterm", "xterm-256color", "xterm-kitty", "screen", "screen-256color", "tmux-256color",
                             "linux", "vt100", "vt220", "rxvt-unicode", "foot", "alacritty", "ansi", "dumbbell"}) {
        EXPECT_TRUE(can_address_cursor(term)) << term;
    }
}

TEST(TerminalKind, TerminalsWithout) {
    // The suffixed "dumb-emacs-ansi" must be refused although it contains "ansi", which is
    // accepted on its own above.
    for (const char* term : {"", "dumb", "dumb-emacs-ansi", "unknown", "lpr", "printer", "glasstty", "vanilla",
                             "dialup", "arpanet", "network", "ethernet", "plugboard", "patch", "switch", "bot"}) {
        EXPECT_FALSE(can_address_cursor(term)) << term;
    }
}

TEST(TerminalKind, TheRefusalNamesTheTypeWithoutItsControlBytes) {
    EXPECT_EQ(cursor_addressing_refusal("dumb"),
              "the terminal type 'dumb' cannot place the cursor; the show needs one that can (TERM=xterm, linux, "
              "...), or --display=headless");
    // An empty type gets a sentence of its own, about TERM, rather than a pair of empty quotes.
    EXPECT_EQ(cursor_addressing_refusal(""),
              "TERM is not set, so the terminal may not be able to place the cursor; the show needs one that can "
              "(TERM=xterm, linux, ...), or --display=headless");
    // Bytes outside printable ASCII come out as three octal digits: 0x1b as \033, 0x07 as \007,
    // 0xff as \377. The backslash is doubled, so a literal one stays distinct from an escape.
    const std::string message = cursor_addressing_refusal("x\x1b]2;owned\x07\\\xff");
    EXPECT_NE(message.find("'x\\033]2;owned\\007\\\\\\377'"), std::string::npos) << message;
}

}  // namespace
}  // namespace torveld::platform::terminal
