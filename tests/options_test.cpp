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

}  // namespace
}  // namespace torveld::app
