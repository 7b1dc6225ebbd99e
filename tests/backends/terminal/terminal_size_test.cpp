// The terminal's size where its size record says 0 x 0: from its answers to
// the size questions, else from COLUMNS and LINES.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/terminal/terminal_size.h"

namespace torveld::platform::terminal {
namespace {

// One answer from a terminal and the size it must give. An empty `size` means the answer has to be
// refused, not that the terminal is 0 x 0.
struct AnswerCase {
    const char* name;
    std::string answer;
    std::optional<TextSize> size;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AnswerCase; without it a failing case is logged by its contents instead of its name.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class SizeAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(SizeAnswers, TellTheSizeOrNothing) {
    EXPECT_EQ(size_from_answer(GetParam().answer), GetParam().size);
}

// The answers put rows before columns while TextSize takes columns first: ESC[8;25;80t must give
// {80, 25}. The case names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeAnswers,
    ::testing::ValuesIn(std::vector<AnswerCase>{
        {"text_area_in_characters", "\x1b[8;25;80t", TextSize{80, 25}},
        {"large_text_area", "\x1b[8;100;300t", TextSize{300, 100}},
        {"cursor_at_the_far_corner", "\x1b[24;80R", TextSize{80, 24}},
        {"text_area_in_pixels_is_no_size", "\x1b[4;400;640t", std::nullopt},
        {"cell_size_is_no_size", "\x1b[6;16;8t", std::nullopt},
        {"zero_rows", "\x1b[8;0;80t", std::nullopt},
        {"past_the_largest", "\x1b[8;25;10000t", std::nullopt},
        {"empty_parameter", "\x1b[8;;80t", std::nullopt},
        {"private_report", "\x1b[?24;80R", std::nullopt},
        {"one_number", "\x1b[24R", std::nullopt},
        {"device_attributes", "\x1b[?62;4c", std::nullopt},
        {"a_string", "\x1b_Gi=31;OK\x1b\\", std::nullopt},
    }),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// The two variables as text; a null pointer stands for one that is unset, which is a separate case
// from one set to an empty string.
struct EnvironmentCase {
    const char* name;
    const char* columns;
    const char* lines;
    std::optional<TextSize> size;
};
void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

class SizeEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(SizeEnvironment, TellsTheSizeOnlyWhenBothAreWholeCounts) {
    const EnvironmentCase& c = GetParam();
    EXPECT_EQ(size_from_environment(c.columns, c.lines), c.size);
}

// In each refused case the other variable is a good count, so the refusal can only come from the
// bad one. The value in "huge" does not fit in 64 bits, so it must be noticed as too large and not
// wrapped into some number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeEnvironment,
    ::testing::ValuesIn(std::vector<EnvironmentCase>{
        {"both_set", "132", "43", TextSize{132, 43}},
        {"columns_unset", nullptr, "25", std::nullopt},
        {"lines_unset", "80", nullptr, std::nullopt},
        {"empty", "", "25", std::nullopt},
        {"zero", "0", "25", std::nullopt},
        {"negative", "-80", "25", std::nullopt},
        {"plus_sign", "+80", "25", std::nullopt},
        {"trailing_blank", "80 ", "25", std::nullopt},
        {"not_a_number", "eighty", "25", std::nullopt},
        {"huge", "80", "99999999999999999999", std::nullopt},
    }),
    [](const ::testing::TestParamInfo<EnvironmentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torveld::platform::terminal
