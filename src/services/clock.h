// The time of day.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace torveld {

// Seconds since midnight in single precision, from hundredths: the exact
// ((h * 60 + m) * 60 + s) * 100 + u divided by 100 and rounded once.
float seconds_since_midnight(const platform::TimeOfDay& time);

// The time from an earlier reading to a later one, formed in double without
// rounding to single. The clock restarts from 0 at midnight; a later reading
// past it still gives the time since the earlier one.
double seconds_between(float earlier_s, float later_s);

// How long to wait from the reading now, in microseconds, until the clock
// first reads at least duration_s past start_s (an earlier reading): 0 when
// it already does. The reading changes only at hundredth boundaries, so the
// wait ends on the boundary that brings the first such reading, not up to a
// hundredth later.
std::int64_t us_until_elapsed(const platform::TimeOfDay& now, float start_s, float duration_s);

// The same in whole milliseconds, rounded up.
int ms_until_elapsed(const platform::TimeOfDay& now, float start_s, float duration_s);

class Clock {
public:
    explicit Clock(platform::Platform& platform) : platform_(platform) {}

    // The time of day, 0 <= t < 86400; restarts from 0 at midnight.
    float timer_seconds() { return seconds_since_midnight(platform_.time_of_day()); }

    // One reading of the clock, with how far it is into its hundredth.
    platform::TimeOfDay time_of_day() { return platform_.time_of_day(); }

    // ms_until_elapsed() and us_until_elapsed() from a fresh reading.
    int ms_until_elapsed(float start_s, float duration_s) {
        return torveld::ms_until_elapsed(platform_.time_of_day(), start_s, duration_s);
    }
    std::int64_t us_until_elapsed(float start_s, float duration_s) {
        return torveld::us_until_elapsed(platform_.time_of_day(), start_s, duration_s);
    }

private:
    platform::Platform& platform_;
};

}  // namespace torveld
