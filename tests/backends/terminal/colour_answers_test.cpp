// How many colours the show uses: the terminal's answers to its colour
// questions with TERM and COLORTERM, and the answers read as answers, never
// keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/terminal/colour_answers.h"
#include "tty/key_parser.h"

namespace torveld::platform::terminal {
namespace {

struct DepthCase {
    const char* name;
    const char* term;
    const char* colorterm;
    std::vector<std::string> answers;
    ColourDepth expected;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class AnsweredDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(AnsweredDepth, IsTheMostTheTerminalTakes) {
    const DepthCase& c = GetParam();
    ColourAnswers answers;
    for (const std::string& a : c.answers) take_colour_answer(a, answers);
    EXPECT_EQ(answered_colour_depth(detect_colour_depth(c.colorterm, c.term), answers), c.expected);
}

// xterm's answers to a direct background set and asked back, with colons.
const std::string xterm_direct = "\x1bP1$r0;48:2::1:2:3m\x1b\\";
// A terminal of 256 colours that maps the direct colour to its palette.
const std::string mapped_to_palette = "\x1bP1$r0;48;5;16m\x1b\\";
const std::string not_understood = "\x1bP0$r\x1b\\";
const std::string has_rgb = "\x1bP1+r524742=382F382F38\x1b\\";  // RGB=8/8/8
const std::string has_tc = "\x1bP1+r5463\x1b\\";
const std::string colors_256 = "\x1bP1+r636F6C6F7273=323536\x1b\\";  // colors=256
const std::string colors_8 = "\x1bP1+r636F6C6F7273=38\x1b\\";
const std::string unknown_capability = "\x1bP0+r524742\x1b\\";

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsweredDepth,
    ::testing::ValuesIn(std::vector<DepthCase>{
        {"xterm_plain_answers_direct", "xterm", "", {xterm_direct, colors_8}, ColourDepth::true_colour},
        {"semicolon_form", "xterm", "", {"\x1bP1$r0;48;2;1;2;3m\x1b\\"}, ColourDepth::true_colour},
        {"colon_form_with_a_colour_space", "xterm", "", {"\x1bP1$r0;48:2:0:1:2:3m\x1b\\"},
         ColourDepth::true_colour},
        {"ended_by_bel", "xterm", "", {"\x1bP1$r0;48:2::1:2:3m\a"}, ColourDepth::true_colour},
        {"rgb_capability", "xterm", "", {not_understood, has_rgb}, ColourDepth::true_colour},
        {"tc_capability", "screen", "", {has_tc}, ColourDepth::true_colour},
        {"palette_only_256", "xterm", "", {mapped_to_palette, colors_256}, ColourDepth::palette_256},
        {"a_palette_of_256_told_stays_256", "xterm-256color", "", {mapped_to_palette}, ColourDepth::palette_256},
        {"eight_colours_told_keeps_sixteen", "xterm", "", {not_understood, unknown_capability, colors_8},
         ColourDepth::sixteen},
        {"no_answer_keeps_term", "xterm", "", {}, ColourDepth::sixteen},
        {"no_answer_keeps_colorterm", "xterm", "truecolor", {}, ColourDepth::true_colour},
        {"no_answer_keeps_256color", "xterm-256color", "", {}, ColourDepth::palette_256},
        // A colour other than the one set, or one inside another number.
        {"another_colour_is_no_proof", "xterm", "", {"\x1bP1$r0;48:2::1:2:30m\x1b\\"}, ColourDepth::sixteen},
        {"a_failed_request_is_no_proof", "xterm", "", {"\x1bP0$r0;48:2::1:2:3m\x1b\\"}, ColourDepth::sixteen},
        {"other_answers_are_left_alone", "xterm", "", {"\x1b[?62;22c", "\x1bP>|xterm(379)\x1b\\"},
         ColourDepth::sixteen},
        {"the_linux_console_keeps_its_own", "linux", "", {xterm_direct, has_rgb}, ColourDepth::linux_console},
    }),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

// The answers to the colour questions reach the back end as answers: no key
// press, each string whole.
TEST(ColourAnswersFromTheTerminal, AreAnswersNeverKeys) {
    for (const std::string& answer : {xterm_direct, has_rgb, colors_256, not_understood, unknown_capability}) {
        tty::KeySequenceParser parser;
        std::vector<KeyPress> keys;
        std::vector<std::string> reports;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(answer.data());
        parser.feed({bytes, answer.size()}, keys, &reports);
        EXPECT_TRUE(keys.empty()) << answer.substr(1);
        EXPECT_EQ(reports, std::vector<std::string>{answer}) << answer.substr(1);
    }
}

}  // namespace
}  // namespace torveld::platform::terminal
