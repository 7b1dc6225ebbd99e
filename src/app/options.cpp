#include "app/options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "pc/charset/printable_text.h"
#include "scaling/picture_geometry.h"
#include "recording/recording_files.h"

namespace torveld::app {

namespace {

// One accepted value of an option that takes a word.
template <typename Value>
struct Choice {
    std::string_view word;
    Value value;
};

constexpr std::array<Choice<DisplayKind>, 3> display_choices{
    {{"window", DisplayKind::window}, {"terminal", DisplayKind::terminal}, {"headless", DisplayKind::headless}}};
constexpr std::array<Choice<bool>, 2> aspect_choices{{{"on", true}, {"off", false}}};
constexpr std::array<Choice<GraphicsKind>, 4> graphics_choices{
    {{"auto", GraphicsKind::automatic},
     {"kitty", GraphicsKind::kitty},
     {"sixel", GraphicsKind::sixel},
     {"blocks", GraphicsKind::blocks}}};

// "a, b or c": the words of a choice, for a message.
template <typename Value, std::size_t count>
std::string list_words(const std::array<Choice<Value>, count>& choices) {
    std::string words;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) words += i + 1 == count ? " or " : ", ";
        words += choices[i].word;
    }
    return words;
}

// Sets value to the choice named by text; otherwise the message that says
// what may be chosen.
template <typename Value, std::size_t count>
std::string choose(std::string_view option, std::string_view text, const std::array<Choice<Value>, count>& choices,
                   Value& value) {
    for (const Choice<Value>& c : choices) {
        if (c.word == text) {
            value = c.value;
            return {};
        }
    }
    return "unknown " + std::string(option) + " " + quote_argument(text) + " (choose " + list_words(choices) + ")";
}

// A whole number in min..max written with digits alone.
bool parse_number(std::string_view text, int min, int max, int& number) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    number = 0;
    for (const char c : text) number = number * 10 + (c - '0');
    return number >= min && number <= max;
}

// What an option does with its value (empty for an option without one);
// returns an error message, or nothing when the value is good.
using ApplyOption = std::string (*)(std::string_view value, Options& options);

struct OptionRow {
    const char* name;  // the long name, without "--"
    int has_arg;       // no_argument or required_argument
    char short_name;   // 0: none
    ApplyOption apply;
};

// Every option of the command line: adding one is adding a row.
const std::array option_rows{
    OptionRow{"display", required_argument, 0,
              [](std::string_view v, Options& o) { return choose("display", v, display_choices, o.display); }},
    OptionRow{"record", required_argument, 0,
              [](std::string_view v, Options& o) -> std::string {
                  if (v.empty()) return "--record needs a directory";
                  o.record_dir = std::string(v);
                  return {};
              }},
    OptionRow{"aspect", required_argument, 0,
              [](std::string_view v, Options& o) { return choose("aspect", v, aspect_choices, o.keep_aspect); }},
    OptionRow{"graphics", required_argument, 0,
              [](std::string_view v, Options& o) { return choose("graphics", v, graphics_choices, o.graphics); }},
    OptionRow{"scale", required_argument, 0,
              [](std::string_view v, Options& o) -> std::string {
                  if (parse_number(v, scaling::min_scale, scaling::max_scale, o.scale)) return {};
                  return "bad scale " + quote_argument(v) + " (choose a whole number from 1 to 8)";
              }},
    OptionRow{"help", no_argument, 'h',
              [](std::string_view, Options& o) -> std::string {
                  o.help = true;
                  return {};
              }},
    OptionRow{"version", no_argument, 0,
              [](std::string_view, Options& o) -> std::string {
                  o.version = true;
                  return {};
              }},
};

// getopt_long's value for row i: above every byte, so never a short option.
constexpr int row_value_base = 256;

// The message for an argument getopt_long refused: a missing value (the row
// in missing_value_of), or an option that is unknown, ambiguous ("--d" or
// "--d=x" where two names start so), or given a value it does not take.
std::string why_refused(std::string_view argument, int missing_value_of) {
    if (missing_value_of >= 0) {
        const OptionRow& row = option_rows[static_cast<std::size_t>(missing_value_of)];
        if (std::string_view(row.name) == "record") return "--record needs a directory";
        return "--" + std::string(row.name) + " needs a value";
    }
    if (!argument.starts_with("--")) return "unknown option " + quote_argument(argument);
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    int matches = 0;
    const OptionRow* match = nullptr;
    for (const OptionRow& row : option_rows) {
        if (std::string_view(row.name).starts_with(name)) {
            ++matches;
            match = &row;
            // An exact name is chosen over longer ones that start with it.
            if (std::string_view(row.name) == name) {
                matches = 1;
                break;
            }
        }
    }
    if (matches > 1) return "ambiguous option " + quote_argument(argument);
    if (matches == 1 && match->has_arg == no_argument) return "--" + std::string(match->name) + " takes no value";
    return "unknown option " + quote_argument(argument);
}

// Whether a value getopt_long took is the whole next word and starts like an
// option ("--record --display=headless"): the option's value was most likely
// left out. A value after '=' ("--record=--x") is the user's on purpose, and
// "-" alone is no option.
bool looks_like_option_word(const char* value, const char* word) {
    return value == word && value[0] == '-' && value[1] != '\0';
}

std::string value_like_option(const OptionRow& row, std::string_view value) {
    const std::string option = "--" + std::string(row.name);
    return option + " needs a value, and " + quote_argument(value) + " looks like an option (for a value that starts " +
           "with '-', write " + option + "=" + charset::printable_text(value) + ")";
}

}  // namespace

std::string quote_argument(std::string_view text) { return "'" + charset::printable_text(text) + "'"; }

ParseResult parse_options(const std::vector<std::string>& arguments) {
    std::array<option, option_rows.size() + 1> long_options{};
    std::string short_options = ":";  // ':' first: a missing value is told apart, and getopt prints nothing
    for (std::size_t i = 0; i < option_rows.size(); ++i) {
        const OptionRow& row = option_rows[i];
        long_options[i] = option{row.name, row.has_arg, nullptr, row_value_base + static_cast<int>(i)};
        if (row.short_name != 0) {
            short_options += row.short_name;
            if (row.has_arg == required_argument) short_options += ':';
        }
    }
    // getopt_long permutes its argv: it works on a copy, with a program name first.
    std::vector<std::string> copies{"torveld"};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : copies) argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copies.size());

    ParseResult result;
    // getopt keeps its place in globals: 0 starts a new scan from scratch.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int found = getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
        if (found == -1) break;
        int row = -1;
        if (found >= row_value_base) {
            row = found - row_value_base;
        } else {
            for (std::size_t i = 0; i < option_rows.size(); ++i) {
                if (option_rows[i].short_name != 0 && option_rows[i].short_name == found) row = static_cast<int>(i);
            }
        }
        if (found == '?' || found == ':' || row < 0) {
            // For a short option getopt names the letter; otherwise the word is the one before optind.
            const bool short_refused = optopt > 0 && optopt < row_value_base;
            const std::string argument = short_refused ? std::string{'-', static_cast<char>(optopt)}
                                                       : std::string(argv[static_cast<std::size_t>(optind) - 1]);
            const int missing = found == ':' && optopt >= row_value_base ? optopt - row_value_base : -1;
            result.error = why_refused(argument, missing);
            return result;
        }
        const OptionRow& r = option_rows[static_cast<std::size_t>(row)];
        if (optarg != nullptr && looks_like_option_word(optarg, argv[static_cast<std::size_t>(optind) - 1])) {
            result.error = value_like_option(r, optarg);
            return result;
        }
        result.error = r.apply(optarg != nullptr ? std::string_view(optarg) : std::string_view(), result.options);
        if (!result.error.empty()) return result;
    }
    if (optind < argc) {
        result.error = "unexpected argument " + quote_argument(argv[static_cast<std::size_t>(optind)]);
    }
    return result;
}

namespace {

// The files of a recording as --help lists them, one a line under --record.
std::string recording_files_help() {
    std::string text;
    for (const recording::RecordingFile& file : recording::recording_files) {
        std::string line = "                    " + std::string(file.name);
        line.resize(std::max<std::size_t>(line.size() + 2, 36), ' ');
        text += line + std::string(file.holds) + '\n';
    }
    return text;
}

}  // namespace

std::string usage_text() {
    return "Usage: torveld [OPTION]...\n"
           "Runs the torveld show: the notice page, the map with its flags and comments,\n"
           "and the screenshot page.\n"
           "\n"
           "  --display=KIND  where to show it: window, terminal or headless\n"
           "                  (default: a window where a display server is reachable,\n"
           "                  else the terminal); headless shows and prints nothing\n"
           "                  and ends in well under a second\n"
           "  --record=DIR    also write the show into the folder DIR:\n" +
           recording_files_help() +
           "  --aspect=on|off in the window, show every mode as 4:3 like a monitor\n"
           "                  (on, the default) or with square pixels (off)\n"
           "  --scale=N       in the window, at least N window pixels per screen pixel\n"
           "                  on every page, 1 to 8 (default: the largest window that\n"
           "                  fits the desktop)\n"
           "  --graphics=KIND in the terminal, how the map and the screenshot page are\n"
           "                  shown: kitty (the kitty graphics protocol), sixel,\n"
           "                  blocks (half-block characters), or auto, the default:\n"
           "                  the best the terminal says it has (half blocks inside\n"
           "                  tmux or screen and on the Linux console)\n"
           "  -h, --help      show this help and exit\n"
           "  --version       show the version and exit\n"
           "\n"
           "A value may also follow its option as the next word (--record DIR), and\n"
           "any unambiguous start of an option's name will do (--disp=headless).\n"
           "\n"
           "Leaving early: each key (Ctrl+C too) ends the current pause and skips to\n"
           "the next step. Closing the window ends the show; from another shell,\n"
           "kill PID ends it too, the terminal given back first (status 143).\n"
           "\n"
           "In the window, Alt+Enter toggles full screen and Ctrl+F5 saves the screen\n"
           "as torveld-YYYYMMDD-HHMMSS.png in the current folder.\n"
           "\n"
           "Exit status: 0 after the whole show, 255 after a failure report,\n"
           "2 for a bad command line, when no display can be used or when the\n"
           "recording cannot be written, 130 when the window was closed before the end,\n"
           "1 for an unexpected internal error or when this help cannot be written,\n"
           "128+N when ended by signal N (the terminal is given back first).\n";
}

}  // namespace torveld::app
