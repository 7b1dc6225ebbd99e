#include "terminal_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace torveld::test {
namespace {

struct AnswerCase {
    const char* name;
    AnswerKind kind;
    std::string output;
    std::string answer;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnsweringTerminalTest : public testing::TestWithParam<AnswerCase> {};

// The questions as the show writes them, answered the way each kind of
// terminal answers; what is not a question gets no answer.
TEST_P(AnsweringTerminalTest, AnswersWhatTheKindOfTerminalAnswers) {
    TerminalAnswers answers(GetParam().kind);
    EXPECT_EQ(answers.take_output(GetParam().output), GetParam().answer);
}

const std::string kitty_query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";

INSTANTIATE_TEST_SUITE_P(
    Kinds, AnsweringTerminalTest,
    testing::Values(
        AnswerCase{"none_answers_nothing", AnswerKind::none, kitty_query + "\x1b[14t\x1b[16t\x1b[c", ""},
        AnswerCase{"sixel_sizes_then_da1", AnswerKind::sixel, kitty_query + "\x1b[14t\x1b[16t\x1b[c",
                   "\x1b[4;500;800t\x1b[6;20;10t\x1b[?63;1;2;4;6;9;15;22c"},
        AnswerCase{"sixel_registers_and_largest_picture", AnswerKind::sixel, "\x1b[?1;1;0S\x1b[?2;1;0S\x1b[c",
                   "\x1b[?1;0;256S\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;22c"},
        AnswerCase{"text_ignores_sixel_questions", AnswerKind::text, "\x1b[?1;1;0S\x1b[c", "\x1b[?62;22c"},
        AnswerCase{"kitty_answers_its_query_by_number", AnswerKind::kitty, kitty_query + "\x1b[c",
                   "\x1b_Gi=31;OK\x1b\\\x1b[?62;c"},
        AnswerCase{"kitty_ignores_a_picture_that_is_no_query", AnswerKind::kitty, "\x1b_Ga=T,f=24;AAAA\x1b\\", ""},
        AnswerCase{"xtversion", AnswerKind::sixel, "\x1b[>0q", "\x1bP>|XTerm(379)\x1b\\"},
        AnswerCase{"text_and_colours_are_no_questions", AnswerKind::sixel, "ab\x1b[31mcd\x1b[2J\x1b[H", ""}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// A question cut between two writes is answered once, when it is whole.
TEST(AnsweringTerminal, QuestionCutBetweenWritesIsAnsweredWhenWhole) {
    TerminalAnswers answers(AnswerKind::kitty);
    EXPECT_EQ(answers.take_output("text\x1b_Gi=7,a=q;AA"), "");
    EXPECT_EQ(answers.take_output("AA\x1b"), "");
    EXPECT_EQ(answers.take_output("\\\x1b["), "\x1b_Gi=7;OK\x1b\\");
    EXPECT_EQ(answers.take_output("c"), "\x1b[?62;c");
    EXPECT_EQ(answers.take_output("\x1b[c"), "\x1b[?62;c");
}

}  // namespace
}  // namespace torveld::test
