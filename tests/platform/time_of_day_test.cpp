// The clock's reading in hundredths and microseconds of the day, and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/time_of_day.h"

namespace torveld::platform {
namespace {

TEST(TimeOfDay, ReadingsAndTheirCountsSinceMidnight) {
    struct Case {
        TimeOfDay time;
        std::int64_t hundredths;
    };
    const std::vector<Case> cases{
        {{0, 0, 0, 0, 0}, 0},
        {{0, 0, 1, 0, 0}, 100},
        {{0, 1, 0, 0, 0}, 6'000},
        {{1, 0, 0, 0, 0}, 360'000},
        {{12, 34, 56, 78, 0}, 4'529'678},
        {{23, 59, 59, 99, 0}, hundredths_per_day - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hundredths_of_day(c.time), c.hundredths) << c.hundredths;
        EXPECT_EQ(time_of_day_at(c.hundredths), c.time) << c.hundredths;
    }
}

TEST(TimeOfDay, MicrosecondsKeepThePartWithinTheHundredth) {
    const TimeOfDay t{12, 34, 56, 78, 9'999};
    EXPECT_EQ(us_of_day(t), 4'529'678 * us_per_hundredth + 9'999);
    EXPECT_EQ(time_of_day_at_us(us_of_day(t)), t);
}

TEST(TimeOfDay, CountsPastMidnightGoRoundTheClock) {
    EXPECT_EQ(time_of_day_at(hundredths_per_day), (TimeOfDay{0, 0, 0, 0, 0}));
    EXPECT_EQ(time_of_day_at(hundredths_per_day + 101), (TimeOfDay{0, 0, 1, 1, 0}));
    EXPECT_EQ(time_of_day_at(-1), (TimeOfDay{23, 59, 59, 99, 0}));
    EXPECT_EQ(time_of_day_at_us(-1), (TimeOfDay{23, 59, 59, 99, 9'999}));
}

}  // namespace
}  // namespace torveld::platform
