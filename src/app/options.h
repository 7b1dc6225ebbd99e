// The command line of torveld.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/terminal/graphics_choice.h"

namespace torveld::app {

enum class DisplayKind { automatic, window, terminal, headless };

// How a terminal shows the graphics pages: as its answers allow, or one kind
// forced.
using GraphicsKind = platform::terminal::GraphicsChoice;

struct Options {
    DisplayKind display = DisplayKind::automatic;
    std::optional<std::string> record_dir;  // --record=DIR
    bool keep_aspect = true;                // --aspect=on|off: every mode as 4:3, or square pixels
    int scale = 0;                          // --scale=N, 1-8; 0: the largest that fits the desktop
    // --graphics=auto|kitty|sixel|blocks: how the terminal shows the graphics pages.
    GraphicsKind graphics = GraphicsKind::automatic;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

// Parses the arguments after the program's name with getopt_long, so every
// GNU form works: "--record DIR" and "--record=DIR", unambiguous prefixes of
// the long names, "-h", "--" to end the options. The first bad argument ends
// the parse with a message naming it; the program takes no operands. May be
// called any number of times.
ParseResult parse_options(const std::vector<std::string>& arguments);

// text in single quotes for a message: every byte a terminal could take for
// a control (C0 and C1 controls, DEL, bytes that are not UTF-8) is written as
// a backslash and three octal digits (ESC as \033), and a backslash doubled.
std::string quote_argument(std::string_view text);

std::string usage_text();



}  // namespace torveld::app
