// The clock of the services: the timer's seconds since midnight in single
// precision, and the wait until a time has elapsed.
#include <gtest/gtest.h>

#include "backends/headless/headless_platform.h"
#include "services/clock.h"

namespace torveld {
namespace {

TEST(Clock, WaitUntilElapsedEndsJustAfterTheBoundary) {
    struct Case {
        platform::TimeOfDay now;
        float start_s;
        float duration_s;
        int wait_ms;
        std::int64_t wait_us;
    };
    const Case cases[] = {
        {{12, 0, 0, 0, 0}, 43200.0f, 1.0f, 1000, 1'000'000},
        {{12, 0, 0, 0, 2500}, 43200.0f, 1.0f, 998, 997'500},  // 997.5 ms rounded up
        {{12, 0, 0, 99, 9000}, 43200.0f, 1.0f, 1, 1000},       // the next reading ends it
        {{12, 0, 0, 99, 9999}, 43200.0f, 1.0f, 1, 1},
        {{12, 0, 1, 0, 4000}, 43200.0f, 1.0f, 0, 0},           // already over
        {{23, 59, 0, 9, 0}, seconds_since_midnight({23, 59, 0, 9}), 0.1f, 110, 110'000},
        {{0, 0, 0, 40, 0}, seconds_since_midnight({23, 59, 59, 90}), 0.5f, 0, 0},  // past midnight
        {{0, 0, 0, 30, 0}, seconds_since_midnight({23, 59, 59, 90}), 0.5f, 100, 100'000},
    };
    for (const Case& c : cases) {
        class At : public platform::HeadlessPlatform {
        public:
            explicit At(platform::TimeOfDay t) : t_(t) {}
            platform::TimeOfDay time_of_day() override { return t_; }
            platform::TimeOfDay t_;
        } platform(c.now);
        Clock clock(platform);
        EXPECT_EQ(clock.ms_until_elapsed(c.start_s, c.duration_s), c.wait_ms)
            << c.now.hours << ":" << c.now.minutes << ":" << c.now.seconds << "." << c.now.hundredths << " +"
            << c.now.within_hundredth_us << " us";
        EXPECT_EQ(clock.us_until_elapsed(c.start_s, c.duration_s), c.wait_us)
            << c.now.hours << ":" << c.now.minutes << ":" << c.now.seconds << "." << c.now.hundredths << " +"
            << c.now.within_hundredth_us << " us";
    }
}

TEST(Clock, TimerSecondsIsTheNearestSingleToTheHundredths) {
    EXPECT_EQ(seconds_since_midnight({23, 59, 59, 99}), 86399.9921875f);
    EXPECT_EQ(seconds_since_midnight({0, 0, 0, 0}), 0.0f);
    EXPECT_EQ(seconds_since_midnight({12, 0, 0, 50}), 43200.5f);
    EXPECT_EQ(seconds_since_midnight({0, 0, 0, 1}), 0.01f);
}

}  // namespace
}  // namespace torveld
