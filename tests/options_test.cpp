// The command line.
#include <gtest/gtest.h>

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
    using platform::terminal::GraphicsChoice;
    EXPECT_EQ(parse_options({}).options.graphics, GraphicsChoice::automatic);
    const std::vector<std::pair<std::string, GraphicsChoice>> good{
        {"--graphics=auto", GraphicsChoice::automatic},
        {"--graphics=kitty", GraphicsChoice::kitty},
        {"--graphics=sixel", GraphicsChoice::sixel},
        {"--graphics=blocks", GraphicsChoice::blocks},
    };
    for (const auto& [argument, choice] : good) {
        const ParseResult r = parse_options({argument});
        EXPECT_TRUE(r.error.empty()) << argument;
        EXPECT_EQ(r.options.graphics, choice) << argument;
    }
    for (const std::string bad : {"--graphics=", "--graphics", "--graphics=Sixel", "--graphics=png"}) {
        EXPECT_FALSE(parse_options({bad}).error.empty()) << bad;
    }
}

}  // namespace
}  // namespace torveld::app
