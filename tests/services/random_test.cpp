// The 24-bit generator: its fixed start, exact values, the extremes and the
// full period.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "services/random.h"

namespace torveld {
namespace {

TEST(Random, FirstFiveCallsGiveTheseExactStatesAndValues) {
    struct Call {
        std::uint32_t state;
        float value;
    };
    const Call calls[] = {
        {11'837'123, 0.705547511577606201171875f}, {8'949'370, 0.53342401981353759765625f},
        {9'722'709, 0.579518616199493408203125f},  {4'858'052, 0.2895624637603759765625f},
        {5'065'847, 0.301948010921478271484375f},
    };
    Random random;
    EXPECT_EQ(random.state(), 327'680u);
    for (const Call& call : calls) {
        EXPECT_EQ(random.random_single(), call.value);
        EXPECT_EQ(random.state(), call.state);
    }
    EXPECT_EQ(calls[0].state, 0xB49EC3u);
}

TEST(Random, StateAfterTheFlagMarkersFiftyFourCalls) {
    Random random;
    for (int i = 0; i < 54; ++i) random.random_single();
    EXPECT_EQ(random.state(), 15'914'382u);
}

TEST(Random, ExtremesOfTheRange) {
    Random to_zero(13'497'921);
    EXPECT_EQ(to_zero.random_single(), 0.0f);
    EXPECT_EQ(to_zero.state(), 0u);

    Random to_largest(12'895'468);
    const float largest = to_largest.random_single();
    EXPECT_EQ(largest, 1.0f - 0x1p-24f);
    EXPECT_EQ(to_largest.state(), 16'777'215u);
    // Formed without rounding to single precision in between.
    EXPECT_EQ(std::floor(static_cast<double>(largest) * 15 + 2), 16.0);
    EXPECT_EQ(std::floor(static_cast<double>(largest) * 20 + 2), 21.0);

    Random from_zero(0);
    from_zero.random_single();
    EXPECT_EQ(from_zero.state(), 12'820'163u);
    Random from_top(16'777'215);
    from_top.random_single();
    EXPECT_EQ(from_top.state(), 12'999'366u);
}

TEST(Random, PeriodIsTheWholeStateRange) {
    Random random;
    std::uint32_t calls = 0;
    do {
        random.random_single();
        ++calls;
    } while (random.state() != Random::start_state && calls <= (1u << 24));
    EXPECT_EQ(calls, 16'777'216u);
}

}  // namespace
}  // namespace torveld
