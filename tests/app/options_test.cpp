// The command line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/options.h"

namespace torveld::app {
namespace {

struct OptionCase {
    std::vector<std::string> arguments;
    bool ok;
    DisplayKind display;
};

TEST(Options, ParsesTheDocumentedOptionsAndRefusesOthers) {
    const std::vector<OptionCase> cases{
        {{}, true, DisplayKind::automatic},
        {{"--display=headless"}, true, DisplayKind::headless},
        {{"--display=terminal"}, true, DisplayKind::terminal},
        {{"--display=window"}, true, DisplayKind::window},
        {{"--display=vga"}, false, DisplayKind::automatic},
        {{"--display"}, false, DisplayKind::automatic},
        {{"--bogus"}, false, DisplayKind::automatic},
        {{"extra"}, false, DisplayKind::automatic},
        {{"--record="}, false, DisplayKind::automatic},
    };
    for (const OptionCase& c : cases) {
        const ParseResult r = parse_options(c.arguments);
        EXPECT_EQ(r.error.empty(), c.ok) << (c.arguments.empty() ? "" : c.arguments[0]);
        if (c.ok) {
            EXPECT_EQ(r.options.display, c.display);
        }
    }
}

TEST(Options, RecordHelpAndVersion) {
    const ParseResult r = parse_options({"--record=out/dir", "--help", "--version"});
    ASSERT_TRUE(r.error.empty());
    EXPECT_EQ(r.options.record_dir, "out/dir");
    EXPECT_TRUE(r.options.help);
    EXPECT_TRUE(r.options.version);
}

TEST(Options, AspectAndScaleOfTheWindow) {
    const ParseResult defaults = parse_options({});
    EXPECT_TRUE(defaults.options.keep_aspect);
    EXPECT_EQ(defaults.options.scale, 0);  // the largest that fits the desktop

    struct WindowCase {
        std::vector<std::string> arguments;
        bool ok;
        bool keep_aspect;
        int scale;
    };
    const std::vector<WindowCase> cases{
        {{"--aspect=off"}, true, false, 0},
        {{"--aspect=on"}, true, true, 0},
        {{"--aspect=off", "--aspect=on"}, true, true, 0},
        {{"--scale=1"}, true, true, 1},
        {{"--scale=8", "--aspect=off"}, true, false, 8},
        {{"--aspect=yes"}, false, true, 0},
        {{"--aspect="}, false, true, 0},
        {{"--aspect"}, false, true, 0},
        {{"--scale=0"}, false, true, 0},
        {{"--scale=9"}, false, true, 0},
        {{"--scale=-1"}, false, true, 0},
        {{"--scale=2x"}, false, true, 0},
        {{"--scale=1.5"}, false, true, 0},
        {{"--scale=100000000000"}, false, true, 0},
        {{"--scale="}, false, true, 0},
    };
    for (const WindowCase& c : cases) {
        const ParseResult r = parse_options(c.arguments);
        EXPECT_EQ(r.error.empty(), c.ok) << c.arguments.back();
        if (c.ok) {
            EXPECT_EQ(r.options.keep_aspect, c.keep_aspect) << c.arguments.back();
            EXPECT_EQ(r.options.scale, c.scale) << c.arguments.back();
        }
    }
}

TEST(Options, GraphicsOfTheTerminal) {
    EXPECT_EQ(parse_options({}).options.graphics, GraphicsKind::automatic);
    const std::vector<std::pair<std::string, GraphicsKind>> good{
        {"--graphics=auto", GraphicsKind::automatic},
        {"--graphics=kitty", GraphicsKind::kitty},
        {"--graphics=sixel", GraphicsKind::sixel},
        {"--graphics=blocks", GraphicsKind::blocks},
    };
    for (const auto& [argument, choice] : good) {
        const ParseResult r = parse_options({argument});
        EXPECT_TRUE(r.error.empty()) << argument;
        EXPECT_EQ(r.options.graphics, choice) << argument;
    }
    const std::vector<std::pair<std::string, std::string>> refused{
        {"--graphics", "--graphics needs a value"},
        {"--graphics=", "unknown graphics '' (choose auto, kitty, sixel or blocks)"},
        {"--graphics=Sixel", "unknown graphics 'Sixel' (choose auto, kitty, sixel or blocks)"},
        {"--graphics=png", "unknown graphics 'png' (choose auto, kitty, sixel or blocks)"},
        {"--graphics=kitty\x1b[2J", "unknown graphics 'kitty\\033[2J' (choose auto, kitty, sixel or blocks)"},
    };
    for (const auto& [argument, message] : refused) {
        const ParseResult r = parse_options({argument});
        EXPECT_EQ(r.error, message) << argument;
        EXPECT_EQ(r.options.graphics, GraphicsKind::automatic) << argument;
    }
}

TEST(Options, EveryGnuForm) {
    struct FormCase {
        std::vector<std::string> arguments;
        DisplayKind display;
        std::optional<std::string> record_dir;
        bool help;
    };
    const std::vector<FormCase> cases{
        {{"--record", "out"}, DisplayKind::automatic, "out", false},
        {{"--record=out"}, DisplayKind::automatic, "out", false},
        // A value that starts like an option is taken after '=' only.
        {{"--record=--help"}, DisplayKind::automatic, "--help", false},
        {{"--record", "-"}, DisplayKind::automatic, "-", false},
        {{"--record", "./--display=headless"}, DisplayKind::automatic, "./--display=headless", false},
        {{"--disp=headless"}, DisplayKind::headless, std::nullopt, false},
        {{"--d", "terminal"}, DisplayKind::terminal, std::nullopt, false},
        {{"--rec", "x", "--he"}, DisplayKind::automatic, "x", true},
        {{"-h"}, DisplayKind::automatic, std::nullopt, true},
        {{"--"}, DisplayKind::automatic, std::nullopt, false},
        {{"--display=headless", "--"}, DisplayKind::headless, std::nullopt, false},
    };
    for (const FormCase& c : cases) {
        const ParseResult r = parse_options(c.arguments);
        const std::string first = c.arguments[0];
        ASSERT_TRUE(r.error.empty()) << first << ": " << r.error;
        EXPECT_EQ(r.options.display, c.display) << first;
        EXPECT_EQ(r.options.record_dir, c.record_dir) << first;
        EXPECT_EQ(r.options.help, c.help) << first;
    }
}

TEST(Options, BadArgumentsAreNamedWithTheirControlBytesEscaped) {
    struct RefusedCase {
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::vector<RefusedCase> cases{
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"-hx"}, "unknown option '-x'"},
        {{"--", "--help"}, "unexpected argument '--help'"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--display"}, "--display needs a value"},
        {{"--record"}, "--record needs a directory"},
        {{"--record="}, "--record needs a directory"},
        // The next word looks like an option: the value was left out.
        {{"--record", "--display=headless"},
         "--record needs a value, and '--display=headless' looks like an option (for a value that starts with '-', "
         "write --record=--display=headless)"},
        {{"--rec", "-h"},
         "--record needs a value, and '-h' looks like an option (for a value that starts with '-', write --record=-h)"},
        {{"--display", "--record=x"},
         "--display needs a value, and '--record=x' looks like an option (for a value that starts with '-', write "
         "--display=--record=x)"},
        {{"--scale", "-1"},
         "--scale needs a value, and '-1' looks like an option (for a value that starts with '-', write --scale=-1)"},
        {{"--record", "-\x1b[31m"},
         "--record needs a value, and '-\\033[31m' looks like an option (for a value that starts with '-', write "
         "--record=-\\033[31m)"},
        {{"--display=vga"}, "unknown display 'vga' (choose window, terminal or headless)"},
        {{"--aspect=yes"}, "unknown aspect 'yes' (choose on or off)"},
        {{"--scale=9"}, "bad scale '9' (choose a whole number from 1 to 8)"},
        {{"--display=\033]0;pwned\a"}, "unknown display '\\033]0;pwned\\007' (choose window, terminal or headless)"},
        {{"--display=\x1b[2J\x7f"}, "unknown display '\\033[2J\\177' (choose window, terminal or headless)"},
        {{"--\x1b[31mred"}, "unknown option '--\\033[31mred'"},
        {{"caf\xc3\xa9\xe9\xc2\x9b"}, "unexpected argument 'caf\xc3\xa9\\351\\302\\233'"},
        {{"back\\slash"}, "unexpected argument 'back\\\\slash'"},
    };
    for (const RefusedCase& c : cases) {
        const ParseResult r = parse_options(c.arguments);
        EXPECT_EQ(r.error, c.error) << c.arguments[0];
    }
}

TEST(Options, AmbiguousPrefixIsRefused) {
    // No two of today's options share a first letter past "--", so the
    // ambiguity shows with the empty prefix of a value: "--=x" names none.
    EXPECT_EQ(parse_options({"--=x"}).error, "ambiguous option '--=x'");
}

}  // namespace
}  // namespace torveld::app
