// The command line of torveld.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/capabilities.h"

namespace torveld::app {

enum class DisplayKind { automatic, window, terminal, headless };

struct Options {
    DisplayKind display = DisplayKind::automatic;
    std::optional<std::string> record_dir;  // --record=DIR
    bool keep_aspect = true;                // --aspect=on|off: every mode as 4:3, or square pixels
    int scale = 0;                          // --scale=N, 1-8; 0: the largest that fits the desktop
    // --graphics=auto|kitty|sixel|blocks: how the terminal shows the graphics pages.
    platform::terminal::GraphicsChoice graphics = platform::terminal::GraphicsChoice::automatic;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult parse_options(const std::vector<std::string>& arguments);

std::string usage_text();

// Exit statuses besides those of the show itself (0 and 255).
inline constexpr int exit_status_usage = 2;        // a bad command line
inline constexpr int exit_status_environment = 2;  // no usable display: terminal too small, no display server
inline constexpr int exit_status_internal = 1;     // an unexpected internal failure
inline constexpr int exit_status_stopped = 130;    // stopped by the user before the end: the window was closed

inline constexpr int min_scale = 1;
inline constexpr int max_scale = 8;

}  // namespace torveld::app
