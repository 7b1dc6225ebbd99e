// What the terminal says it can do, and what the show then picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/capabilities.h"

namespace torveld::platform::terminal {
namespace {

struct AnswerCase {
    const char* name;
    std::vector<std::string> answers;
    TerminalCapabilities expected;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

bool operator==(const TerminalCapabilities& a, const TerminalCapabilities& b) {
    return a.answered == b.answered && a.sixel == b.sixel && a.sixel_asked == b.sixel_asked &&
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
         with([](auto& c) { c.sixel = c.sixel_asked = true; })},
        {"vt340_xterm_and_its_sixel_answers",
         {"\x1b[?63;1;2;3;4;6;9;15;16;22;28;29c", "\x1b[?1;0;256S", "\x1b[?2;0;1000;800S", "\x1b[?63;1;4c"},
         with([](auto& c) {
             c.answered = c.sixel = c.sixel_asked = true;
             c.sixel_registers = 256;
             c.sixel_max = {1000, 800};
         })},
        {"sixel_registers_failure", {"\x1b[?1;3;0S"}, {}},
        {"a_later_device_attributes_answer_changes_nothing", {"\x1b[?62;22c", "\x1b[?63;4c"},
         with([](auto& c) { c.answered = true; })},
        {"vt220_no_sixel", {"\x1b[?62;1;2;6;9;15;22c"}, with([](auto& c) { c.answered = true; })},
        // The class number 4 (a VT132) is not the sixel feature.
        {"class_four_is_not_sixel", {"\x1b[?4;6c"}, with([](auto& c) { c.answered = true; })},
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

// What each answer calls for: the sixel questions once, after the first
// device attributes answer, and only when it lists sixels.
TEST(TakeAnswer, AsksTheSixelQuestionsOnlyAfterADeviceAttributesAnswerThatListsThem) {
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        std::vector<std::string> asked;  // one for each answer
    };
    const std::string sixels(sixel_query);
    const Case cases[] = {
        {"kitty", {"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;c"}, {"", ""}},
        {"vt220", {"\x1b[?62;1;2;6;9;15;22c"}, {""}},
        {"vt340", {"\x1b[4;480;640t", "\x1b[?63;1;2;4;6c", "\x1b[?1;0;16S", "\x1b[?63;1;2;4;6c"},
         {"", sixels, "", ""}},
        {"vt340_answering_twice", {"\x1b[?63;4c", "\x1b[?63;4c", "\x1b[?63;4c"}, {sixels, "", ""}},
    };
    for (const Case& c : cases) {
        TerminalCapabilities capabilities;
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            EXPECT_EQ(std::string(take_answer(c.answers[i], capabilities)), c.asked[i]) << c.name << " answer " << i;
        }
        EXPECT_TRUE(capabilities.answered) << c.name;
    }
}

TEST(Multiplexer, IsToldByTmuxStyAndTerm) {
    EXPECT_TRUE(inside_multiplexer("/tmp/tmux-0/default,1,0", nullptr, "xterm"));
    EXPECT_TRUE(inside_multiplexer(nullptr, "123.pts-0", "xterm"));
    EXPECT_TRUE(inside_multiplexer(nullptr, nullptr, "screen-256color"));
    EXPECT_TRUE(inside_multiplexer(nullptr, nullptr, "tmux-256color"));
    EXPECT_FALSE(inside_multiplexer("", "", "xterm-kitty"));
    EXPECT_FALSE(inside_multiplexer(nullptr, nullptr, nullptr));
}

TEST(PickProtocol, AutomaticTakesTheBestAndHalfBlocksInsideAMultiplexer) {
    TerminalCapabilities both;
    both.kitty = both.sixel = true;
    TerminalCapabilities sixel_only;
    sixel_only.sixel = true;
    const TerminalCapabilities none;
    EXPECT_EQ(pick_protocol(GraphicsChoice::automatic, both, false), PictureProtocol::kitty);
    EXPECT_EQ(pick_protocol(GraphicsChoice::automatic, sixel_only, false), PictureProtocol::sixel);
    EXPECT_EQ(pick_protocol(GraphicsChoice::automatic, none, false), PictureProtocol::blocks);
    EXPECT_EQ(pick_protocol(GraphicsChoice::automatic, both, true), PictureProtocol::blocks);
    EXPECT_EQ(pick_protocol(GraphicsChoice::sixel, both, true), PictureProtocol::sixel);
    EXPECT_EQ(pick_protocol(GraphicsChoice::kitty, none, false), PictureProtocol::kitty);
    EXPECT_EQ(pick_protocol(GraphicsChoice::blocks, both, false), PictureProtocol::blocks);
    EXPECT_FALSE(needs_query(GraphicsChoice::automatic, true));
    EXPECT_FALSE(needs_query(GraphicsChoice::blocks, false));
    EXPECT_TRUE(needs_query(GraphicsChoice::automatic, false));
    EXPECT_TRUE(needs_query(GraphicsChoice::sixel, true));
}

}  // namespace
}  // namespace torveld::platform::terminal
