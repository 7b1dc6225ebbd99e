// What every display shares: the blink clock and the split of a long wait.
#include <gtest/gtest.h>

#include <chrono>

#include "pc/vga/blink_clock.h"
#include "platform/long_wait.h"

namespace torveld {

using namespace vga;
using namespace platform;

namespace {

TEST(BlinkClock, SixteenFramesShownSixteenHiddenAtSeventyHertz) {
    // A phase lasts 16000 / 70 = 228.57 ms.
    EXPECT_TRUE(blink_visible(0));
    EXPECT_TRUE(blink_visible(228));
    EXPECT_FALSE(blink_visible(229));
    EXPECT_FALSE(blink_visible(457));
    EXPECT_TRUE(blink_visible(458));
    EXPECT_EQ(blink_phase(16'000), 70u);  // 70 phases in 16 seconds: 2.19 blinks a second
    EXPECT_EQ(ms_to_next_blink(0), 229u);
    EXPECT_EQ(ms_to_next_blink(228), 1u);
    EXPECT_EQ(ms_to_next_blink(229), 229u);  // the next turn is at 458 ms
    for (std::uint64_t ms = 0; ms < 5'000; ms += 37) {
        const std::uint64_t turn = ms + ms_to_next_blink(ms);
        EXPECT_EQ(blink_phase(turn), blink_phase(ms) + 1) << ms;
        EXPECT_EQ(blink_phase(turn - 1), blink_phase(ms)) << ms;
    }
}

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
}  // namespace torveld
