#include "app/options.h"

#include <string_view>
#include <utility>

namespace torveld::app {

namespace {

bool take_value(std::string_view argument, std::string_view name, std::string& value) {
    if (!argument.starts_with(name) || argument.size() <= name.size() || argument[name.size()] != '=') return false;
    value = std::string(argument.substr(name.size() + 1));
    return true;
}

// A whole number in min..max written with digits alone.
bool parse_number(const std::string& text, int min, int max, int& number) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    number = std::stoi(text);
    return number >= min && number <= max;
}

bool parse_graphics(const std::string& text, platform::terminal::GraphicsChoice& choice) {
    using platform::terminal::GraphicsChoice;
    static constexpr std::pair<std::string_view, GraphicsChoice> names[] = {
        {"auto", GraphicsChoice::automatic},
        {"kitty", GraphicsChoice::kitty},
        {"sixel", GraphicsChoice::sixel},
        {"blocks", GraphicsChoice::blocks},
    };
    for (const auto& [name, value] : names) {
        if (text == name) {
            choice = value;
            return true;
        }
    }
    return false;
}

}  // namespace

ParseResult parse_options(const std::vector<std::string>& arguments) {
    ParseResult result;
    Options& o = result.options;
    for (const std::string& argument : arguments) {
        std::string value;
        if (argument == "--help" || argument == "-h") {
            o.help = true;
        } else if (argument == "--version") {
            o.version = true;
        } else if (take_value(argument, "--display", value)) {
            if (value == "window") {
                o.display = DisplayKind::window;
            } else if (value == "terminal") {
                o.display = DisplayKind::terminal;
            } else if (value == "headless") {
                o.display = DisplayKind::headless;
            } else {
                result.error = "unknown display '" + value + "' (choose window, terminal or headless)";
                return result;
            }
        } else if (take_value(argument, "--record", value)) {
            if (value.empty()) {
                result.error = "--record needs a directory";
                return result;
            }
            o.record_dir = value;
        } else if (take_value(argument, "--aspect", value)) {
            if (value != "on" && value != "off") {
                result.error = "unknown aspect '" + value + "' (choose on or off)";
                return result;
            }
            o.keep_aspect = value == "on";
        } else if (take_value(argument, "--graphics", value)) {
            if (!parse_graphics(value, o.graphics)) {
                result.error = "unknown graphics '" + value + "' (choose auto, kitty, sixel or blocks)";
                return result;
            }
        } else if (take_value(argument, "--scale", value)) {
            if (!parse_number(value, min_scale, max_scale, o.scale)) {
                result.error = "bad scale '" + value + "' (choose a whole number from 1 to 8)";
                return result;
            }
        } else {
            result.error = "unknown option '" + argument + "'";
            return result;
        }
    }
    return result;
}

std::string usage_text() {
    return "Usage: torveld [OPTION]...\n"
           "Runs the torveld show: the notice page, the map with its flags and comments,\n"
           "and the screenshot page. Any key ends the current pause.\n"
           "\n"
           "  --display=KIND  where to show it: window, terminal or headless\n"
           "                  (default: a window where a display server is reachable,\n"
           "                  else the terminal)\n"
           "  --record=DIR    also write each pause's screen as a PNG into DIR, with\n"
           "                  final.png and frames.txt (an ffmpeg concat timeline)\n"
           "  --aspect=on|off in the window, show every mode as 4:3 like a monitor\n"
           "                  (on, the default) or with square pixels (off)\n"
           "  --scale=N       in the window, start with N window rows per screen row,\n"
           "                  1 to 8 (default: the largest that fits the desktop)\n"
           "  --graphics=KIND in the terminal, how the map and the screenshot page are\n"
           "                  shown: kitty (the kitty graphics protocol), sixel,\n"
           "                  blocks (half-block characters), or auto, the default:\n"
           "                  the best the terminal says it has (half blocks inside\n"
           "                  tmux or screen)\n"
           "  --help          show this help and exit\n"
           "  --version       show the version and exit\n"
           "\n"
           "In the window, Alt+Enter toggles full screen and Ctrl+F5 saves the screen\n"
           "as torveld-YYYYMMDD-HHMMSS.png in the current folder.\n"
           "\n"
           "Exit status: 0 after the whole show, 255 after a failure report,\n"
           "2 for a bad command line, when no display can be used or when the\n"
           "recording cannot be written, 130 when the window was closed before the end,\n"
           "1 for an unexpected internal error.\n";
}

}  // namespace torveld::app
