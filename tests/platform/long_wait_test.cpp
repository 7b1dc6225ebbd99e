// The split of a long wait that every display shares: a first part that ends
// ahead of the slack a sleep may overrun by, and a short rest waited exactly.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/long_wait.h"

namespace torveld::platform {
namespace {

TEST(LongWait, TheFirstPartEndsAheadOfTheSlackAndLeavesAShortRest) {
    EXPECT_EQ(first_wait_ms(0), 0);
    EXPECT_EQ(first_wait_ms(49), 49);
    EXPECT_EQ(first_wait_ms(5'000), 4'989);
    for (int wait_ms = exact_wait_below_ms; wait_ms <= 600'000; wait_ms += 7) {
        const int rest_ms = wait_ms - first_wait_ms(wait_ms);
        // The slack is at most a thousandth of the first part.
        ASSERT_GT(rest_ms * 1000, first_wait_ms(wait_ms)) << wait_ms;
        ASSERT_LE(rest_ms, wait_ms / 500 + 1) << wait_ms;
    }
}

TEST(LongWait, AWaitInNanosecondsSplitsTheSameWay) {
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    EXPECT_EQ(first_wait(nanoseconds(49'999'999)), nanoseconds(49'999'999));
    EXPECT_EQ(first_wait(nanoseconds(milliseconds(5'000))), nanoseconds(milliseconds(4'989)));
    EXPECT_EQ(first_wait(nanoseconds(5'000'000'001)), nanoseconds(4'989'000'001));
}

}  // namespace
}  // namespace torveld::platform
