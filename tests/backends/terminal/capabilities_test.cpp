// What the terminal says it can do, and what the show then picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/terminal/capabilities.h"
#include "backends/terminal/colour_answers.h"

namespace torveld::platform::terminal {
namespace {

struct AnswerCase {
    const char* name;
    std::vector<std::string> answers;
    TerminalCapabilities expected;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

bool operator==(const TerminalCapabilities& a, const TerminalCapabilities& b) {
    return a.answered == b.answered && a.sixel == b.sixel && a.version == b.version &&
           a.sixel_registers == b.sixel_registers && a.kitty == b.kitty && a.cell == b.cell && a.area == b.area &&
           a.sixel_max == b.sixel_max;
}

class TakeAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(TakeAnswer, LearnsWhatTheAnswersSay) {
    TerminalCapabilities c;
    for (const std::string& a : GetParam().answers) take_answer(a, c);
    EXPECT_TRUE(c == GetParam().expected);
}

TerminalCapabilities with(auto change) {
    TerminalCapabilities c;
    change(c);
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeAnswer,
    ::testing::ValuesIn(std::vector<AnswerCase>{
        // Sixels listed: the sixel questions follow, and their DA1 ends the answers.
        {"vt340_xterm", {"\x1b[?63;1;2;3;4;6;9;15;16;22;28;29c"},
         with([](auto& c) { c.sixel = true;
             c.round = TerminalCapabilities::Round::follow_up; })},
        {"vt340_xterm_and_its_sixel_answers",
         {"\x1b[?63;1;2;3;4;6;9;15;16;22;28;29c", "\x1b[?1;0;256S", "\x1b[?2;0;1000;800S", "\x1b[?63;1;4c"},
         with([](auto& c) {
             c.answered = c.sixel = true;
             c.round = TerminalCapabilities::Round::follow_up;
             c.sixel_registers = 256;
             c.sixel_max = {1000, 800};
         })},
        {"sixel_registers_failure", {"\x1b[?1;3;0S"}, {}},
        {"a_later_device_attributes_answer_changes_nothing", {"\x1b[?62;22c", "\x1b[?63;4c"},
         with([](auto& c) { c.answered = true; })},
        // The colours' round follows, ended by the second DA1.
        {"vt220_no_sixel", {"\x1b[?62;1;2;6;9;15;22c", "\x1b[?62c"}, with([](auto& c) { c.answered = true; })},
        // The class number 4 (a VT132) is not the sixel feature.
        {"class_four_is_not_sixel", {"\x1b[?4;6c", "\x1b[?4;6c"}, with([](auto& c) { c.answered = true; })},
        {"kitty_ok", {"\x1b_Gi=31;OK\x1b\\"}, with([](auto& c) { c.kitty = true; })},
        {"kitty_error", {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\"}, {}},
        {"other_id", {"\x1b_Gi=7;OK\x1b\\"}, {}},
        {"sizes", {"\x1b[4;600;800t", "\x1b[6;15;10t"},
         with([](auto& c) {
             c.area = {800, 600};
             c.cell = {10, 15};
         })},
        {"sixel_geometry", {"\x1b[?2;0;1000;1000S"},
         with([](auto& c) { c.sixel_max = {1000, 1000}; })},
        {"sixel_geometry_failure", {"\x1b[?2;3;0S"}, {}},
        {"zero_sizes_ignored", {"\x1b[6;0;0t"}, {}},
        {"garbage_ignored", {"\x1b[?6x;4c", "\x1b[", "\x1b_G", "\x1b[1;2R"}, {}},
    }),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// A conversation with a terminal: where the show runs (its environment and
// the choice on the command line), each answer the terminal gives and the
// questions it calls for, and what the graphics pages are then shown as.
struct Exchange {
    std::string answer;
    std::string asked;  // what the show sends at once
};
struct Conversation {
    const char* name;
    const char* tmux;  // TMUX, STY, TERM; null where unset
    const char* sty;
    const char* term;
    GraphicsChoice choice;
    std::vector<Exchange> exchanges;
    GraphicsChoice shown;
    bool warned;  // a chosen kind is ruled out, and the user told so
};
void PrintTo(const Conversation& c, std::ostream* os) { *os << c.name; }

const std::string da1_sixel = "\x1b[?63;1;2;4;6;9;15;16;22;28c";
const std::string da1_plain = "\x1b[?62;1;2;6;9;15;22c";
const std::string da1_multiplexer = "\x1b[?1;2c";
// The round after the first: the colours (of a terminal that is no
// multiplexer), then what DA1 and XTVERSION allow, DA1 last.
const std::string colours(colour_query);
const std::string da1_query(device_attributes_query);
const std::string plain_round = colours + da1_query;
const std::string sixel_round = colours + std::string(sixel_questions) + da1_query;
const std::string kitty_round = colours + std::string(kitty_query) + da1_query;
// Of the terminal outside tmux: no colours.
const std::string outer_sixel_round = std::string(sixel_questions) + da1_query;
const std::string outer_kitty_round = std::string(kitty_query) + da1_query;
const std::string kitty_ok = "\x1b_Gi=31;OK\x1b\\";
std::string version(const std::string& name) { return "\x1bP>|" + name + "\x1b\\"; }

class Detection : public ::testing::TestWithParam<Conversation> {};

TEST_P(Detection, AsksOnlyWhatTheAnswersAllowAndPicksFromThem) {
    const Conversation& c = GetParam();
    TerminalCapabilities capabilities;
    const std::string first = first_round(capabilities, terminal_hints(c.tmux, c.sty, c.term, c.choice));
    // Nothing a terminal or multiplexer could show is asked first: control
    // sequences only, DA1 last.
    EXPECT_EQ(first, std::string(first_questions));
    EXPECT_EQ(first.find("\x1b_"), std::string::npos);
    EXPECT_EQ(first.find("\x1bP"), std::string::npos);
    for (std::size_t i = 0; i < c.exchanges.size(); ++i) {
        EXPECT_EQ(take_answer(c.exchanges[i].answer, capabilities), c.exchanges[i].asked) << "answer " << i;
    }
    EXPECT_EQ(pick_protocol(c.choice, capabilities), c.shown);
    EXPECT_EQ(!forced_choice_warning(c.choice, capabilities).empty(), c.warned)
        << forced_choice_warning(c.choice, capabilities);
}

const GraphicsChoice automatic = GraphicsChoice::automatic;
const GraphicsChoice kitty = GraphicsChoice::kitty;
const GraphicsChoice sixel = GraphicsChoice::sixel;
const GraphicsChoice blocks = GraphicsChoice::blocks;

INSTANTIATE_TEST_SUITE_P(
    Cases, Detection,
    ::testing::ValuesIn(std::vector<Conversation>{
        {"xterm_vt340", nullptr, nullptr, "xterm", automatic,
         {{version("XTerm(379)"), ""}, {da1_sixel, sixel_round}, {"\x1b[?1;0;256S", ""}, {da1_sixel, ""}},
         sixel, false},
        {"xterm_plain", nullptr, nullptr, "xterm", automatic,
         {{version("XTerm(379)"), ""}, {da1_plain, plain_round}, {da1_plain, ""}}, blocks, false},
        {"kitty", nullptr, nullptr, "xterm-kitty", automatic,
         {{version("kitty(0.26.5)"), ""}, {da1_plain, kitty_round}, {kitty_ok, ""}, {da1_plain, ""}}, kitty, false},
        // An old kitty that names itself only in TERM.
        {"kitty_by_term", nullptr, nullptr, "xterm-kitty", automatic,
         {{da1_plain, kitty_round}, {kitty_ok, ""}, {da1_plain, ""}}, kitty, false},
        {"mlterm", nullptr, nullptr, "xterm", automatic,
         {{version("mlterm(3.9.3)"), ""}, {"\x1b[?63;1;2;3;4;7;29c", sixel_round}, {da1_sixel, ""}}, sixel, false},
        // A terminal that names nothing is never sent the kitty query: it may be
        // a multiplexer that would show it as a title.
        {"unknown_multiplexer", nullptr, nullptr, "xterm-256color", automatic,
         {{da1_multiplexer, plain_round}, {da1_multiplexer, ""}}, blocks, false},
        {"kitty_with_sixel_forced", nullptr, nullptr, "xterm-kitty", sixel,
         {{version("kitty(0.26.5)"), ""}, {da1_plain, kitty_round}, {kitty_ok, ""}, {da1_plain, ""}}, blocks, true},
        {"xterm_with_kitty_forced", nullptr, nullptr, "xterm", kitty,
         {{version("XTerm(379)"), ""}, {da1_sixel, colours + std::string(sixel_questions) + std::string(kitty_query) + da1_query},
          {da1_sixel, ""}},
         blocks, true},
        {"silent_terminal_keeps_a_forced_choice", nullptr, nullptr, "xterm", sixel, {}, sixel, false},
        {"blocks_chosen", nullptr, nullptr, "xterm", blocks, {{da1_sixel, sixel_round}}, blocks, false},
        {"tmux_without_passthrough", "/tmp/tmux-0/default,1,0", nullptr, "tmux-256color", automatic,
         {{version("tmux 3.3a"), ""}, {da1_multiplexer, tmux_passthrough(first_questions)}}, blocks, false},
        {"tmux_told_of_only_by_its_answer", nullptr, nullptr, "xterm", sixel,
         {{version("tmux 3.3a"), ""}, {da1_multiplexer, tmux_passthrough(first_questions)}}, blocks, true},
        {"tmux_passthrough_to_vt340", "/tmp/tmux-0/default,1,0", nullptr, "tmux-256color", automatic,
         {{version("tmux 3.3a"), ""},
          {da1_multiplexer, tmux_passthrough(first_questions)},
          {version("XTerm(379)"), ""},
          {"\x1b[6;20;10t", ""},
          {da1_sixel, tmux_passthrough(outer_sixel_round)},
          {da1_sixel, ""}},
         sixel, false},
        {"tmux_passthrough_to_kitty", "/tmp/tmux-0/default,1,0", nullptr, "tmux-256color", automatic,
         {{version("tmux 3.3a"), ""},
          {da1_multiplexer, tmux_passthrough(first_questions)},
          {version("kitty(0.26.5)"), ""},
          {da1_plain, tmux_passthrough(outer_kitty_round)},
          {kitty_ok, ""},
          {da1_plain, ""}},
         kitty, false},
        // GNU screen answers no XTVERSION and passes nothing on: asked nothing more.
        {"screen", nullptr, "1234.pts-0.host", "screen", automatic, {{da1_sixel, ""}}, blocks, false},
        {"screen_with_sixel_forced", nullptr, "1234.pts-0.host", "screen", sixel, {{da1_sixel, ""}}, blocks, true},
        // TMUX left in the environment of a terminal started from tmux: the
        // terminal names itself.
        {"tmux_variable_in_xterm", "/tmp/tmux-0/default,1,0", nullptr, "xterm", automatic,
         {{version("XTerm(379)"), ""}, {da1_sixel, sixel_round}, {da1_sixel, ""}}, sixel, false},
    }),
    [](const ::testing::TestParamInfo<Conversation>& info) { return std::string(info.param.name); });

TEST(TmuxPassthrough, WrapsTheBytesWithEveryEscapeDoubled) {
    EXPECT_EQ(tmux_passthrough("\x1b[c"), "\x1bPtmux;\x1b\x1b[c\x1b\\");
    EXPECT_EQ(tmux_passthrough("ab"), "\x1bPtmux;ab\x1b\\");
}

TEST(Hints, AreToldByTmuxStyAndTerm) {
    EXPECT_EQ(terminal_hints("/tmp/tmux-0/default,1,0", nullptr, "xterm", automatic).multiplexer, Multiplexer::tmux);
    EXPECT_EQ(terminal_hints(nullptr, "123.pts-0", "xterm", automatic).multiplexer, Multiplexer::screen);
    EXPECT_EQ(terminal_hints(nullptr, nullptr, "screen-256color", automatic).multiplexer, Multiplexer::screen);
    EXPECT_EQ(terminal_hints(nullptr, nullptr, "tmux-256color", automatic).multiplexer, Multiplexer::tmux);
    EXPECT_EQ(terminal_hints("", "", "xterm-kitty", automatic).multiplexer, Multiplexer::none);
    EXPECT_TRUE(terminal_hints("", "", "xterm-kitty", automatic).kitty_term);
    EXPECT_EQ(terminal_hints(nullptr, nullptr, nullptr, automatic).multiplexer, Multiplexer::none);
    EXPECT_FALSE(needs_query(blocks));
    EXPECT_TRUE(needs_query(automatic));
}

}  // namespace
}  // namespace torveld::platform::terminal
