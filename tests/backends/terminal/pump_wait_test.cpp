// The waits the terminal's pump asks the kernel for: a long one split so
// that, run late by as much as the kernel may, it still ends on its deadline;
// a held sequence cutting a wait short; no deadline waiting without limit.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "backends/terminal/pump_wait.h"

namespace torveld::platform::terminal {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

struct PassCase {
    const char* name;
    std::optional<PumpDuration> left;
    std::optional<PumpDuration> held_left;
    std::optional<PumpDuration> wait;
};

// Cases by name in the test log.
void PrintTo(const PassCase& c, std::ostream* out) { *out << c.name; }

class PumpPassWait : public ::testing::TestWithParam<PassCase> {};

TEST_P(PumpPassWait, IsTheFirstPartOfTheTimeLeftOrTheHeldSequencesRest) {
    const PassCase& c = GetParam();
    EXPECT_EQ(pump_pass_wait(c.left, c.held_left), c.wait);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PumpPassWait,
    ::testing::ValuesIn(std::vector<PassCase>{
        // 99 s less a five-hundredth and 1 ms: the notice page's pause.
        {"the_notice_pause_ends_199_ms_early", seconds(99), std::nullopt, milliseconds(98'801)},
        {"five_seconds_end_11_ms_early", seconds(5), std::nullopt, milliseconds(4'989)},
        {"the_rest_of_199_ms_is_split_again", milliseconds(199), std::nullopt, microseconds(197'602)},
        {"a_rest_under_50_ms_is_waited_whole", milliseconds(49), std::nullopt, milliseconds(49)},
        {"a_deadline_passed_waits_nothing", -milliseconds(3), std::nullopt, PumpDuration::zero()},
        {"no_deadline_waits_without_limit", std::nullopt, std::nullopt, std::nullopt},
        {"a_held_sequence_cuts_a_long_wait_short", seconds(99), milliseconds(30), milliseconds(30)},
        {"a_held_sequence_ends_a_wait_without_limit", std::nullopt, milliseconds(30), milliseconds(30)},
        {"a_held_sequence_longer_than_the_first_part_does_not_lengthen_it", seconds(5), seconds(10),
         milliseconds(4'989)},
        {"a_held_sequence_already_due_waits_nothing", seconds(99), -milliseconds(1), PumpDuration::zero()},
    }),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// Each part run as late as the kernel lets a poll run (a thousandth of its
// length, and its 50 us of timer slack), pass after pass until the deadline:
// the wait ends on it, however long it is.
TEST(PumpPassWaits, RunLateByAllTheKernelAllowsStillEndOnTheDeadline) {
    for (const PumpDuration whole : {PumpDuration(seconds(99)), PumpDuration(seconds(5)), PumpDuration(milliseconds(1'000)),
                                     PumpDuration(milliseconds(60)), PumpDuration(milliseconds(10))}) {
        SCOPED_TRACE(std::to_string(std::chrono::duration_cast<milliseconds>(whole).count()) + " ms");
        PumpDuration left = whole;
        int passes = 0;
        while (left > PumpDuration::zero()) {
            const std::optional<PumpDuration> wait = pump_pass_wait(left, std::nullopt);
            ASSERT_TRUE(wait.has_value());
            ASSERT_GT(*wait, PumpDuration::zero());
            left -= *wait + *wait / 1000 + microseconds(50);
            ASSERT_LE(++passes, 4) << "the wait is cut into too many parts";
        }
        EXPECT_LT(-left, microseconds(100)) << "the wait ended " << nanoseconds(-left).count() << " ns late";
    }
}

}  // namespace
}  // namespace torveld::platform::terminal
