// The blink clock every display shares: sixteen frames shown, sixteen hidden,
// at seventy frames a second.
#include <gtest/gtest.h>

#include <cstdint>

#include "pc/vga/blink_clock.h"

namespace torveld::vga {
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

}  // namespace
}  // namespace torveld::vga
